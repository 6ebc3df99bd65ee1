// The Dreamcast edition's files from a GD-ROM image (tools/make_gdi) as the game loads them: a
// sound bank that exists only as its .kat, a version-6 level model and a front-end bitmap, all
// through the file module; the bank loaded into sound memory and played as the sound-effect
// code does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "media/data/data_folder.h"
#include "media/data/extract.h"
#include "game/engine/movie/movie.h"
#include "media/dreamcast/dreamcast.h"
#include "media/fileio/file_module.h"
#include "media/spu/libspu.h"
#include "media/spu/spu_state.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "tests/runtime/bios/test_jumps.h"
#include "tests/support/psx_test_memory.h"
#include "tests/support/run_program.h"
#include "tools/make_dc_model/dc_model_writer.h"
#include "tools/make_kat/kat_writer.h"

namespace {

constexpr u32 kBank = 0x80300000;
constexpr u32 kModel = 0x80340000;
constexpr u32 kPicture = 0x80380000;

void no_movie() {}

std::string bytes(const std::vector<u8>& v) { return std::string(v.begin(), v.end()); }
u16 le16(u32 address) { return psx_ref<u16>(address); }

std::string bmp(u32 width, u32 height) {
  std::string b(100, '\x11');
  b[0] = 'B';
  b[1] = 'M';
  std::memcpy(&b[18], &width, 4);
  std::memcpy(&b[22], &height, 4);
  return b;
}

TEST(DreamcastData, BankModelAndBitmapFromAGdRomImage) {
  const std::string dir = test_temp_dir("dc");
  const std::string src = dir + HOST_SEP + "src", data = dir + HOST_SEP + "Data";
  make_directories(src.c_str());
  // skate2.vab exists only as its .kat: a looping 441 Hz square at 22050 Hz as sound 0, a
  // one-shot tone as program 2, tone 1.
  KatSampleSpec square;
  square.id = 0;
  square.loop = true;
  square.samples = kat_square(50, 22050, 12000);
  square.loop_end = static_cast<u32>(square.samples.size());
  KatSampleSpec once;
  once.id = 2001;
  once.bits = 8;
  once.samples = kat_square(20, 2000, 0x4000);
  ASSERT_TRUE(write_file(src + HOST_SEP + "SKATE2.KAT", bytes(kat_build({square, once}))));
  DcModelSpec level;
  level.texture_ids = {0xD0000001, 0xD0000002};
  std::vector<u16> picture(32 * 32);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = pvr_argb1555(int(i % 32) * 8, int(i / 32) * 8, 128, true);
  DcTextureRecordSpec twiddled;
  twiddled.width = twiddled.height = 32;
  twiddled.data_format = 1;
  twiddled.data = pvr_twiddled(32, 32, picture, false);
  DcTextureRecordSpec vq = twiddled;
  vq.id_index = 1;
  vq.data_format = 3;
  vq.data = pvr_vq(32, picture, false);
  level.textures = {twiddled, vq};
  const DcModelFile model = dc_model_build(level);
  ASSERT_TRUE(write_file(src + HOST_SEP + "SKWARE.PSX", bytes(model.bytes)));
  ASSERT_TRUE(write_file(src + HOST_SEP + "TITLE_H.BMP", bmp(640, 480)));
  // Two models every Dreamcast disc of the game has.
  ASSERT_TRUE(write_file(src + HOST_SEP + "SKMEDALS.PSX", bytes(dc_model_build({}).bytes)));
  ASSERT_TRUE(write_file(src + HOST_SEP + "DASK.PSX", bytes(dc_model_build({}).bytes)));
  ProgramRun gdi = run_program({tool_program("make_gdi"), src, dir + HOST_SEP + "gdi"});
  ASSERT_EQ(gdi.exit_code, 0) << gdi.output;

  setenv("ZEPT_DISC", (dir + HOST_SEP + "gdi" + HOST_SEP + "disc.gdi").c_str(), 1);
  setenv("ZEPT_DATA_DIR", data.c_str(), 1);
  setenv("ZEPT_HEADLESS", "1", 1);
  data_folder_forget();
  prepare_game_data();
  ASSERT_TRUE(data_is_dreamcast());
  EXPECT_EQ(psx_ram_end, 0x80800000u);

  // The file module as the game calls it.
  jump_to(at::GameFMV_StopFMV.address, &no_movie);  // the in-game movie's stop, which a load calls
  GPREManager = 0;
  FileIO_Init();
  trace_enabled = 1;
  testing::internal::CaptureStderr();
  const int reserved = FileIO_Open("\\SOUNDS\\SKATE2.VAB;1");
  psx_test_clear(kBank, static_cast<u32>(reserved) + 64);
  FileIO_Load(psx_ptr(kBank));
  FileIO_Sync();
  const int model_reserved = FileIO_Open("SKWARE.PSX");
  FileIO_Load(psx_ptr(kModel));
  FileIO_Open("TITLE_H.BMP");
  FileIO_Load(psx_ptr(kPicture));
  const std::string log = testing::internal::GetCapturedStderr();
  trace_enabled = 0;
  EXPECT_NE(log.find("FileIO_Open(\\SOUNDS\\SKATE2.VAB;1) -> \\SOUNDS\\SKATE2.VAB;1 (from its .kat), 4224 bytes"),
            std::string::npos)
      << log;

  // The bank: programs 0 to 2 (2592 + 3 x 512 + 3 x 32 bytes), sound 0 and program 2 tone 1.
  ASSERT_EQ(psx_ref<u32>(kBank + 12), 4224u);
  const u32 programs = le16(kBank + 18);
  ASSERT_EQ(programs, 3u);
  EXPECT_EQ(le16(kBank + 2080 + 22), 2);
  EXPECT_EQ(le16(kBank + 2080 + 1024 + 32 + 22), 3);
  EXPECT_EQ(le16(kBank + 2080 + 16), 0xA9FF) << "sound 0 loops";
  EXPECT_EQ(le16(kBank + 2080 + 1024 + 32 + 16), 0x80FF);

  // Loaded as the sound-effect code loads a bank: the bodies to sound memory, the header kept.
  spu_state_reset();
  const u32 h = 2592 + 512 * programs;
  const u32 body = (psx_ref<u32>(kBank + 12) + 63 - h) & ~63u;
  const s32 address = SpuMalloc(static_cast<s32>(body));
  ASSERT_GE(address, 0);
  SpuSetTransferStartAddr(static_cast<u32>(address));
  SpuRead(psx_ptr<const u8>(kBank + h), body);
  // Played as a sound of program 0, tone 0 at note 60.
  const u32 tone = kBank + 2080;
  u32 sum = 0;
  for (u32 k = 0; k < le16(tone + 22); ++k) sum += le16(kBank + 2080 + 512 * programs + 2 * k);
  SpuVoiceAttr a{};
  a.voice = 1;
  a.mask = 0x60093;
  a.volume_left = a.volume_right = 0x3FFF;
  a.pitch = SsPitchFromNote(60, 0, psx_ref<u8>(tone + 4), psx_ref<u8>(tone + 5));
  a.start_address = static_cast<u32>(address) + 8 * sum;
  a.adsr1 = le16(tone + 16);
  a.adsr2 = le16(tone + 18);
  SpuNSetVoiceAttr(0, &a);
  SpuSetKey(1, 1);
  ASSERT_NE(spu.voices[0].pcm, nullptr) << "the voice plays host PCM";
  EXPECT_EQ(std::vector<s16>(spu.voices[0].pcm->data, spu.voices[0].pcm->data + spu.voices[0].pcm->count),
            square.samples);
  std::vector<s16> out(2 * 44100);
  spu_mix(reinterpret_cast<u8*>(out.data()), 44100 * 4);
  int changes = 0;
  for (std::size_t i = 2 * 4410 + 2; i < out.size(); i += 2) changes += (out[i] < 0) != (out[i - 2] < 0);
  EXPECT_NEAR(changes / 0.9, 832.5, 3) << "441 Hz played a semitone down";
  spu_state_reset();

  // The level model: converted on open, its textures registered.
  u32 converted_size = 0;
  u8* converted = dc_convert_model(model.bytes.data(), static_cast<u32>(model.bytes.size()), &converted_size);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(model_reserved, static_cast<int>((converted_size + 2047) & ~2047u));
  EXPECT_EQ(std::memcmp(psx_ptr(kModel), converted, converted_size), 0);
  std::free(converted);
  for (u32 id : level.texture_ids) {
    const int number = dc_texture_find(id);
    ASSERT_GT(number, 0) << id;
    int w = 0, hh = 0;
    u8* rgba = nullptr;
    ASSERT_TRUE(dc_texture_decode(number, &w, &hh, &rgba));
    u8 corner[4];
    dc_pixel_to_rgba(corner, picture[31 * 32 + 31], 0);
    EXPECT_EQ(std::memcmp(rgba + 4 * (31 * 32 + 31), corner, 4), 0) << id;
    std::free(rgba);
  }

  // The front-end bitmap carries its layout size.
  int w = 0, hh = 0;
  ASSERT_TRUE(bmp_layout_size(psx_ptr<const u8>(kPicture), BMP_LAYOUT_HEADER_BYTES, &w, &hh));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(hh, 480);
  unsetenv("ZEPT_DISC");
  unsetenv("ZEPT_DATA_DIR");
}

}  // namespace
