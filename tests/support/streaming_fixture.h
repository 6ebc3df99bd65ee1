// The world the level-streaming tests run in: the game heap, the bindings (calls go through
// PS1 addresses), an empty video memory with the packer and the palettes set up as at a
// restart, an empty region table, a Data folder for region files, and a stand-in at the world
// renderer's fix-up of a region, as far as the loader relies on it (items linked, part count).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "gpu/command/gpu.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tools/make_psx_region/psx_region.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace streaming_test {

inline constexpr u32 heap0_start = 0x80100000, heap1_start = 0x80100010, heap1_end = 0x801F0000;
inline constexpr u32 stop_fmv_address = 0x800233d0;
inline constexpr u32 parse_psx_address = 0x800821f8;  // the world renderer's M3dInit_ParsePSX

// A PS1 address answered by a native function (for callees that tests stand in for).
inline void jump(u32 address, void* target) { bindings_redirect(address, target); }
inline void no_movie() {}

// What the loader relies on of the world renderer's fix-up: the items chained in file order
// with their region slot, and the part count (models without a coarser model).
inline void fake_parse_psx(s32 region) {
  SpoolRegion& r = SpoolRegions[region];
  PsxFileHeader* h = psx_ptr<PsxFileHeader>(r.data);
  Item* items = psx_ptr<Item>(r.data + sizeof(PsxFileHeader));
  for (u32 i = 0; i < h->item_count; ++i) {
    items[i].region = u8(region);
    items[i].next = i + 1 < h->item_count ? psx_addr(&items[i + 1]) : 0;
  }
  u32 models = psx_ref<u32>(r.models - 4), parts = 0;
  for (u32 i = 0; i < models; ++i) parts += psx_ptr<SModel>(psx_ref<u32>(r.models + 4 * i))->lod_next == -1;
  r.part_count = u16(parts);
  r.small_parts = 1;
}

class StreamingTest : public testing::Test {
 protected:
  void SetUp() override {
    static const bool bound = (bindings_install(), true);
    (void)bound;
    psx_test_clear(heap0_start, heap1_end - heap0_start);
    HeapTable[0] = {heap0_start, heap0_start + 0x10};
    HeapTable[1] = {heap1_start, heap1_end};
    MemSerial = 0;
    Mem_Init();
    gpu_reset();
    jump(stop_fmv_address, reinterpret_cast<void*>(&no_movie));
    jump(parse_psx_address, reinterpret_cast<void*>(&fake_parse_psx));
    PackOptionA = PackOptionB = 0;
    Pack_Init();
    Pal_Init();
    Spool_Init();
    GPREManager = 0;
    FileIO_Init();
  }
  void TearDown() override {
    use_world_fix_up();
    if (!data_dir_.empty()) {
      unsetenv("ZEPT_DATA_DIR");
      data_folder_forget();
    }
  }

  // A Data folder holding the given files (base name + ".PSX" and so on).
  void use_data_files(const std::vector<std::pair<std::string, std::string>>& files) {
    if (data_dir_.empty()) data_dir_ = test_temp_dir("Data");
    for (const auto& [name, bytes] : files) write_file(data_dir_ + "/" + name, bytes);
    setenv("ZEPT_DATA_DIR", data_dir_.c_str(), 1);
    setenv("ZEPT_HEADLESS", "1", 1);
    data_folder_forget();
    data_set_dreamcast(false);
    data_index_build();
  }
  void use_region_files(const std::vector<psx_region::LevelFile>& files) {
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& f : files) named.emplace_back(f.name + ".PSX", psx_region::write_region(f.region));
    use_data_files(named);
  }

  // The region's file loaded and prepared through the loader.
  s32 load(const char* name, s32 type = 0, s32 keep = 0) {
    s32 region = Spool_PSX(name, type, keep);
    Spool_Sync();
    return region;
  }

  static u16 vram(s32 x, s32 y) { return gpu_vram()[y * 1024 + x]; }
  static u32 heap_free() { return Mem_GetFree(1); }

  std::string data_dir_;
  // The world renderer's own fix-up of a prepared region, in place of the stand-in.
  static void use_world_fix_up() { jump(parse_psx_address, bindings_find(parse_psx_address)); }
};

}  // namespace streaming_test
