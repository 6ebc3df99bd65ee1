// The file module as the game calls it: from the packs, from the Data folder, Dreamcast banks,
// models and pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/manifest.h"
#include "media/fileio/dreamcast_assets.h"
#include "media/fileio/file_module.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"

namespace {

constexpr u32 kDestination = 0x80100000;
constexpr u32 kPack = 0x80130000;
int stop_fmv_calls = 0;

void stop_fmv() { ++stop_fmv_calls; }
u32 fake_get_file(u32 manager, const char* name, u32 size_word) {
  if (manager != 0x80140000 || std::strcmp(name, "PACK.BMP") != 0) return 0;
  psx_ref<u32>(size_word) = 10;
  return kPack;
}

// A PS1 address that the game's code calls, answered by a test function.
void jump(u32 address, void* target) { bindings_redirect(address, target); }

std::string bmp(u32 width, u32 height) {
  std::string b(100, '\x11');
  b[0] = 'B';
  b[1] = 'M';
  std::memcpy(&b[18], &width, 4);
  std::memcpy(&b[22], &height, 4);
  return b;
}

std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 13 + 5);
  return s;
}

class FileModule : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_temp_dir("Data");
    make_directories((dir_ + "/Sounds").c_str());
    make_directories((dir_ + "/Textures").c_str());
    make_directories((dir_ + "/Models").c_str());
    write_file(dir_ + "/Sounds/SKATE2.VAB", pattern(5000));
    write_file(dir_ + "/Textures/title_h.bmp", bmp(640, 480));
    write_file(dir_ + "/Textures/main_h.bmp", bmp(640, 240));
    std::string ps1_model = pattern(100), dc_model = pattern(100);
    ps1_model[0] = 5, ps1_model[1] = 0;
    dc_model[0] = 6, dc_model[1] = 0;
    write_file(dir_ + "/Models/lev.psx", ps1_model);
    write_file(dir_ + "/Models/dc.psx", dc_model);
    setenv("ZEPT_DATA_DIR", dir_.c_str(), 1);
    setenv("ZEPT_HEADLESS", "1", 1);
    data_folder_forget();
    data_index_build();
    data_set_dreamcast(false);
    jump(0x800233d0, reinterpret_cast<void*>(&stop_fmv));
    jump(0x800663d8, reinterpret_cast<void*>(&fake_get_file));
    psx_test_clear(kDestination, 0x20000);
    GPREManager = 0;
    FileIO_Init();
  }
  void TearDown() override {
    data_set_dreamcast(false);
    fileio_kat_to_vab = nullptr;
    fileio_dc_is_model_v6 = nullptr;
    fileio_dc_convert_model = nullptr;
    fatal_error_stop = nullptr;
    unsetenv("ZEPT_DATA_DIR");
    data_folder_forget();
  }
  u8* destination() { return psx_ptr<u8>(kDestination); }
  std::string loaded(u32 size) { return std::string(psx_ptr<const char>(kDestination), size); }
  std::string dir_;
};

TEST_F(FileModule, DataFilesLoadWholeAndZeroFilledToSectors) {
  for (const char* name : {"\\SOUNDS\\SKATE2.VAB;1", "skate2.vab"}) {
    std::memset(destination(), 0xEE, 6144 + 16);
    int calls = stop_fmv_calls;
    ASSERT_EQ(FileIO_Open(name), 6144) << name;
    EXPECT_EQ(FileIO_Sectors, 3u);
    EXPECT_EQ(FileIO_Busy, 1u);
    EXPECT_EQ(FileIO_FileName, psx_addr(name));
    ASSERT_EQ(FileIO_Load(destination()), 6144);
    EXPECT_EQ(stop_fmv_calls, calls + 1);
    EXPECT_EQ(loaded(5000), pattern(5000));
    EXPECT_EQ(loaded(6144).substr(5000), std::string(1144, '\0'));
    EXPECT_EQ(destination()[6144], 0xEE);
    EXPECT_EQ(FileIO_BytesLoaded, 6144u);
    EXPECT_EQ(FileIO_Busy, 0u);
    EXPECT_EQ(FileIO_Destination, kDestination);
  }
  FileIO_LoadState = 5;
  EXPECT_EQ(FileIO_Continue(), 5);
  EXPECT_EQ(FileIO_ContinueResult, 5u);
  EXPECT_EQ(FileIO_Continue(), 0);
}

TEST_F(FileModule, PackFilesComeFirstWithTheirExactSize) {
  GPREManager = 0x80140000;
  std::memcpy(psx_ptr<char>(kPack), "0123456789ABCDEF", 16);
  std::memset(destination(), 0xEE, 32);
  ASSERT_EQ(FileIO_Open("PACK.BMP"), 10);
  EXPECT_EQ(FileIO_PackHit, 1u);
  EXPECT_EQ(FileIO_Load(destination()), static_cast<int>(kDestination));
  EXPECT_EQ(loaded(11), std::string("0123456789\xEE"));
  FileIO_Sync();
  EXPECT_EQ(FileIO_PackHit, 0u);
  // Not in a pack: the Data folder answers.
  EXPECT_EQ(FileIO_Open("SKATE2.VAB"), 6144);
  EXPECT_EQ(FileIO_PackHit, 0u);
}

TEST_F(FileModule, AMissingFileStopsTheGameWithWhatToDo) {
  EXPECT_EXIT(FileIO_Open("\\SOUNDS\\NOPE.VAB;1"), testing::ExitedWithCode(1),
              "The game asked for \\\\SOUNDS\\\\NOPE.VAB;1, which is not in the Data folder. Delete .*Manifest.txt to "
              "extract the game files from the disc again.");
  // The manifest by its path, with the host's separator: Data's beside the program, or the whole
  // path where ZEPT_DATA_DIR names the folder.
  std::string manifest = dir_ + "/Manifest.txt";
  for (char& c : manifest)
    if (c == '/' || c == '\\') c = HOST_SEP;
  const std::string advice = " to extract the game files from the disc again.";
  EXPECT_EQ(manifest_extract_again_advice(), "Delete " + manifest + advice);
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
  EXPECT_EQ(manifest_extract_again_advice(), std::string("Delete Data") + HOST_SEP + "Manifest.txt" + advice);
  // A name from a damaged table of the executable is shown without its control and high bytes.
  EXPECT_EXIT(FileIO_Open("B0sk\x03\x9b" "bd\x01.bmp"), testing::ExitedWithCode(1),
              "The game asked for B0sk\\?\\?bd\\?\\.bmp, which is not in the Data folder");
}

TEST_F(FileModule, DreamcastBanksModelsAndPictures) {
  data_set_dreamcast(true);
  // No .vab and no .kat: the soundless bank.
  ASSERT_EQ(FileIO_Open("\\SOUNDS\\MISSING.VAB;1"), 20480);
  ASSERT_EQ(FileIO_Load(destination()), 20480);
  const u8* v = destination();
  EXPECT_EQ(std::memcmp(v, "pBAV", 4), 0);
  EXPECT_EQ(v[4], 7);
  EXPECT_EQ(psx_ref<u32>(kDestination + 12), 19008u);
  EXPECT_EQ(psx_ref<u16>(kDestination + 18), 32);
  EXPECT_EQ(psx_ref<u16>(kDestination + 20), 512);
  EXPECT_EQ(v[32 + 16 * 31], 16);                                 // the last program's tones
  EXPECT_EQ(psx_ref<u16>(kDestination + 2080 + 512 * 31 + 32 * 15 + 18), 0x5FC0);
  EXPECT_EQ(psx_ref<u16>(kDestination + 2080 + 512 * 31 + 32 * 15 + 20), 31);
  EXPECT_EQ(psx_ref<u16>(kDestination + 2080 + 512 * 32 + 2), 4);
  EXPECT_EQ(v[18976 + 17], 1);
  EXPECT_EQ(v[18976 + 32], 0);

  // A bank built from its .kat.
  fileio_kat_to_vab = [](const char*, u32* size) -> u8* {
    *size = 3000;
    u8* bank = static_cast<u8*>(std::malloc(3000));
    std::memset(bank, 0x42, 3000);
    return bank;
  };
  ASSERT_EQ(FileIO_Open("KATBANK.VAB"), 4096);
  FileIO_Load(destination());
  EXPECT_EQ(loaded(3001), std::string(3000, '\x42') + '\0');

  // Version-6 models are converted; PS1 models load as they are.
  fileio_dc_is_model_v6 = [](const u8* d, u32 size) { return size >= 12 && d[0] == 6 && d[1] == 0; };
  fileio_dc_convert_model = [](const u8*, u32, u32* size) -> u8* {
    *size = 20;
    u8* out = static_cast<u8*>(std::malloc(20));
    std::memset(out, 0x66, 20);
    return out;
  };
  ASSERT_EQ(FileIO_Open("DC.PSX"), 2048);
  FileIO_Load(destination());
  EXPECT_EQ(loaded(21), std::string(20, '\x66') + '\0');
  ASSERT_EQ(FileIO_Open("LEV.PSX"), 2048);
  FileIO_Load(destination());
  EXPECT_EQ(loaded(100).substr(2), pattern(100).substr(2));

  // The ten 640-wide front-end pictures at their Dreamcast size get the layout marker.
  FileIO_Open("TITLE_H.BMP");
  FileIO_Load(destination());
  EXPECT_EQ(std::memcmp(v + 6, "PCLS", 4), 0);
  u32 layout[2];  // at 38 and 42: not word-aligned
  std::memcpy(layout, psx_ptr<u8>(kDestination + 38), sizeof layout);
  EXPECT_EQ(layout[0], 640u);
  EXPECT_EQ(layout[1], 480u);
  FileIO_Open("MAIN_H.BMP");
  FileIO_Load(destination());
  EXPECT_EQ(loaded(100), bmp(640, 240));
}

// A version-6 model that does not convert stops the game; where the stop unwinds instead (as
// in the fuzz targets), nothing of the file is left allocated (the sanitizer build's leak check
// sees it).
TEST_F(FileModule, AVersion6ModelThatDoesNotConvertStopsAndKeepsNothing) {
  data_set_dreamcast(true);
  fileio_dc_is_model_v6 = [](const u8* d, u32 size) { return size >= 12 && d[0] == 6 && d[1] == 0; };
  fileio_dc_convert_model = [](const u8*, u32, u32*) -> u8* { return nullptr; };
  fatal_error_stop = [](const char* message) { throw std::runtime_error(message); };
  std::string stopped;
  try {
    FileIO_Open("DC.PSX");
  } catch (const std::runtime_error& e) {
    stopped = e.what();
  }
  EXPECT_NE(stopped.find("dc.psx is damaged"), std::string::npos) << stopped;
}

}  // namespace
