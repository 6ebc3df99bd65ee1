// Sound banks: a VAB file (first byte even) or a Dreamcast .kat bank (first byte odd; read, and
// the VAB built from it) loaded by the game as its main bank, every program's tones played and
// the voices keyed on, processed and mixed. The file module serves the bank alone; any other
// file it is asked for ends the input.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/engine/sound/sound.h"
#include "media/dreamcast/dreamcast.h"
#include "media/fileio/file_module.h"
#include "media/spu/spu.h"
#include "media/spu/spu_state.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/psx_redirect.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x100000;
constexpr std::size_t kInputMax = 256 * 1024;
std::vector<u8> bank;

u32 whole_sectors(std::size_t size) { return static_cast<u32>((size + 2047) & ~std::size_t{2047}); }

int fuzz_open(const char* name) {
  if (std::strcmp(name, "FUZZ.VAB") != 0) fatal_error("the game asked for %s", name);
  return static_cast<int>(whole_sectors(bank.size()));
}
int fuzz_load(void* to) {
  if (!bank.empty()) std::memcpy(to, bank.data(), bank.size());  // an empty bank may have no data at all
  std::memset(static_cast<u8*>(to) + bank.size(), 0, whole_sectors(bank.size()) - bank.size());
  return static_cast<int>(whole_sectors(bank.size()));
}
void fuzz_sync() {}

// The VAB the file module would serve for a .kat: its samples named by numbers that no host
// sample has (registering them would grow the host's table with every input).
bool vab_of_kat(const u8* data, std::size_t size) {
  std::vector<KatTake> takes;
  if (!kat_read(data, static_cast<u32>(size), "FUZZ.kat", &takes)) return false;
  static u16 slots[VAB_PROGRAMS][VAB_TONES];
  std::memset(slots, 0, sizeof slots);
  for (std::size_t i = 0; i < takes.size(); ++i) slots[takes[i].program][takes[i].tone] = static_cast<u16>(i + 1);
  u32 built = 0;
  u8* vab = vab_build(slots, &built);
  if (!vab) return false;
  bank.assign(vab, vab + built);
  std::free(vab);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool bound = (bindings_install(), true);
  (void)bound;
  if (size < 1 || size > kInputMax) return 0;
  if (data[0] & 1) {
    if (!vab_of_kat(data + 1, size - 1)) return 0;
  } else {
    bank.assign(data + 1, data + size);
  }
  HeapTable[0] = {kHeap, kHeap + 0x10};
  HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
  Mem_Init();
  spu_state_reset();
  psx_test_redirect(at::FileIO_Open.address, &fuzz_open);
  psx_test_redirect(at::FileIO_Load.address, &fuzz_load);
  psx_test_redirect(at::FileIO_Sync.address, &fuzz_sync);
  fuzz_run([] {
    SFX_InitAtStart();
    SFX_ResetVoices();
    SFX_ClearPause();
    SFX_LoadMainBank("FUZZ.VAB");
    if (SfxBankLoaded[0] != 1) return;
    static s16 mixed[2 * 256];
    for (u32 program = 0; program < VAB_PROGRAM_RECORDS; ++program)
      for (u32 tones : {0x00FFu, 0xFF00u}) {
        if (!playSFX(tones | program << 16, 60, 0x3FFF, 0x3FFF, 0)) continue;
        SFX_ProcessingPerFrame();
        spu_mix(reinterpret_cast<u8*>(mixed), sizeof mixed);
        SFX_ResetVoices();
        SFX_ProcessingPerFrame();
      }
  });
  return 0;
}
