// Sound effects: the VAB banks in sound memory, numbered plays through the sound processor
// emulation (pitch, start address, the mixed square wave's period), volumes, positions, pitch
// changes, pausing, the per-blank voice processing, and the plays and banks that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/play/replay/replay.h"
#include "media/spu/spu.h"
#include "media/spu/spu_state.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/regex_matcher.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"
#include "tools/make_vab/vab_writer.h"

namespace {

std::vector<std::string> replayed;
void note_replay(s32 sound, s32 volume, s32) { replayed.push_back(std::to_string(sound) + "/" + std::to_string(volume)); }

class Sound : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    game_image_seed("sound");
    spu_state_reset();
    psx_test_redirect(at::Video_SFXPlay.address, &note_replay);
    replayed.clear();
    SFX_InitAtStart();
    SFX_ResetVoices();
    SFX_ClearPause();
    CurViewport = 0;
    std::memset(&SCameras[0], 0, sizeof(SCamera));  // the listener at the origin
    use_data_files({{"SKATE2.VAB", vab_game_bank("SKATE2.VAB")}, {"LEV1.VAB", vab_game_bank("LEV1.VAB")}});
  }
  void TearDown() override {
    bindings_write_jumps();
    StreamingTest::TearDown();
  }
  static void load_banks() {
    SFX_LoadMainBank("skate2.vab");
    SFX_LoadLevelBank("lev1");
  }
  static const VabHeader* bank(u32 b) { return psx_ptr<const VabHeader>(SfxBankHeader[b]); }
  // The voice's attributes as the sound processor holds them.
  static const SpuVoice& voice(u32 v) { return spu.voices[v]; }
  // Mixed output, interleaved left and right.
  static std::vector<s16> mix(int frames) {
    std::vector<s16> out(2 * static_cast<std::size_t>(frames) + 16);
    spu_mix(reinterpret_cast<u8*>(out.data()), frames * 4);
    out.resize(2 * static_cast<std::size_t>(frames));
    return out;
  }
  // The distances between the left channel's sign changes after the first `skip` frames.
  static std::vector<int> half_periods(const std::vector<s16>& out, int skip) {
    std::vector<int> halves;
    int last = -1;
    for (std::size_t f = static_cast<std::size_t>(skip) + 1; f < out.size() / 2; ++f)
      if ((out[2 * f] > 0) != (out[2 * (f - 1)] > 0)) {
        if (last >= 0) halves.push_back(static_cast<int>(f) - last);
        last = static_cast<int>(f);
      }
    return halves;
  }
};

TEST_F(Sound, BanksKeepTheirHeadersOnTheHeapAndTheirBodiesInSoundMemory) {
  const std::string file = vab_game_bank("SKATE2.VAB");
  const u32 free_before = heap_free();
  load_banks();
  ASSERT_EQ(SfxBankLoaded[0], 1);
  ASSERT_EQ(SfxBankLoaded[1], 1);
  const VabHeader* h = bank(0);
  EXPECT_EQ(h->programs, 2);
  // The header alone stays on the heap: 2592 + 512 x 2 bytes.
  EXPECT_EQ(block_size(block_of(const_cast<VabHeader*>(h))), vab_header_bytes(2));
  EXPECT_EQ(vab_header_bytes(2), vab_body_offset(2));
  // Its size word became the bodies' place in sound memory, after the allocation start.
  EXPECT_EQ(h->size, SPU_ALLOC_START);
  const u32 bodies = static_cast<u32>(file.size()) - vab_body_offset(2);
  EXPECT_EQ(std::memcmp(spu.ram + h->size, file.data() + vab_body_offset(2), bodies), 0);
  // The level bank follows the main bank's bodies, rounded up to 64 bytes.
  EXPECT_EQ(bank(1)->size, SPU_ALLOC_START + ((bodies + 63) & ~63u));
  // The main bank resets sound-memory allocation: loaded again, it takes the same place.
  SFX_LoadMainBank("skate2.vab");
  EXPECT_EQ(bank(0)->size, SPU_ALLOC_START);
  EXPECT_LT(heap_free(), free_before);
}

TEST_F(Sound, APlaySetsItsVoiceAndTheMixedToneHasTheSamplesPeriod) {
  load_banks();
  struct Case {
    s32 sound;
    const char* bank;
    u32 sample;  // the tone's sample number
    u32 note;
  };
  // Sound 1 plays program 0 tone 1 of the main bank (sample 2); sound 4 the level bank's
  // sample 1 an octave up.
  for (const Case& c : {Case{1, "SKATE2.VAB", 2, 60}, Case{4, "LEV1.VAB", 1, 72}}) {
    SCOPED_TRACE(c.sound);
    spu_state_reset();
    SFX_ResetVoices();
    load_banks();
    const u32 handle = SFX_PlayX(c.sound, 0x4000, 0);
    ASSERT_EQ(handle, 1u);
    const VabHeader* h = bank(c.note == 72 ? 1 : 0);
    const u16* sizes = vab_sample_sizes(h);
    u32 before = 0;
    for (u32 s = 0; s < c.sample; ++s) before += sizes[s];
    EXPECT_EQ(voice(0).start, h->size + 8 * before);
    EXPECT_EQ(voice(0).pitch, SsPitchFromNote(static_cast<s16>(c.note), 0, 60, 0));
    EXPECT_EQ(SfxVoicePitch[0], voice(0).pitch);
    EXPECT_FALSE(voice(0).active) << "keyed on at the next vertical blank";
    SFX_ProcessingPerFrame();
    ASSERT_TRUE(voice(0).active);
    const std::vector<int> halves = half_periods(mix(2000), 10);
    ASSERT_GT(halves.size(), 20u);
    // A pitch of 4096 plays one sample per output frame.
    const int period = static_cast<int>(vab_game_bank_period(c.bank, c.sample)) * 4096 / voice(0).pitch;
    for (int half : halves) EXPECT_EQ(2 * half, period);
  }
}

TEST_F(Sound, VolumesFollowTheLevelTheBaseVolumeAndTheCaps) {
  load_banks();
  struct Case {
    s32 sound, volume, expected;
  };
  // Base 100 at 0x4000 gives the level itself; base 400 at 8192 gives 32760, kept to 0x3FFF.
  for (const Case& c : {Case{0, 0x4000, 16380}, Case{1, 8192, 0x3FFF}, Case{0, 0x7000, 16380}, Case{0, -0x4000, -16380}}) {
    SFX_ResetVoices();
    ASSERT_NE(SFX_PlayX(c.sound, c.volume, 0), 0u);
    EXPECT_EQ(voice(0).volume_left, c.expected) << c.sound << " at " << c.volume;
    EXPECT_EQ(voice(0).volume_right, c.expected);
  }
  EXPECT_EQ(SfxLastBaseVolume, 100);
  // Left and right apart; no replay record for them.
  SFX_ResetVoices();
  replayed.clear();
  SFX_PlayLR(0, 0x4000, 0x2000, 0);
  EXPECT_EQ(voice(0).volume_left, 16380);
  EXPECT_EQ(voice(0).volume_right, 8190);
  EXPECT_TRUE(replayed.empty());
  // A changed volume scales by the level, at most 0x3FFF in.
  SFX_ModifyVol(1, 0x7FFF, 0x1000);
  EXPECT_EQ(voice(0).volume_left, (0x3FFF * 16380) >> 14);
  EXPECT_EQ(voice(0).volume_right, (0x1000 * 16380) >> 14);
  // Positioned: at the listener both sides are full.
  SFX_ResetVoices();
  const CVector here{0, 0, 0};
  SFX_PlayPos(1, &here, 0);
  EXPECT_EQ(voice(0).volume_left, 400 * ((0xFFF * 16380) >> 14) / 100);  // 400% of the full level
  EXPECT_EQ(voice(0).volume_right, 16376);
}

TEST_F(Sound, EveryPlayTakesVoicesOfItsOwn) {
  load_banks();
  // Two plays within one blank, and an entry of two tones: distinct voices.
  EXPECT_EQ(SFX_PlayX(0, 0x4000, 0), 0x1u);
  EXPECT_EQ(SFX_PlayX(0, 0x4000, 0), 0x2u);
  EXPECT_EQ(SFX_PlayX(2, 0x4000, 0), 0xCu);
  EXPECT_EQ(voice(3).start, bank(0)->size);  // program 1 tone 1: sample 1
  EXPECT_GT(voice(2).start, voice(3).start);  // tone 0: sample 3
  EXPECT_EQ(SfxFree, SFX_ALL_VOICES & ~0xFu);
  EXPECT_EQ(SfxKeyOn, 0xFu);
  EXPECT_EQ(SfxPlaying, 0xFu);
  // Only one voice left for a two-tone entry: nothing plays and that voice stays free.
  SfxFree = 1u << 23;
  EXPECT_EQ(SFX_PlayX(2, 0x4000, 0), 0u);
  EXPECT_EQ(SfxFree, 1u << 23);
  SfxFree = 0;
  EXPECT_EQ(SFX_PlayX(0, 0x4000, 0), 0u);
  // Held sounds are not recorded for a replay; the others are, with their volume.
  SFX_ResetVoices();
  replayed.clear();
  SFX_PlayX(3, 0x4000, 0);
  SFX_PlayX(0, 0x5000, 0);
  EXPECT_EQ(replayed, (std::vector<std::string>{"0/16384"}));
  EXPECT_EQ(SfxHeld, 0x1u);
}

TEST_F(Sound, SoundsTheBanksDoNotHoldPlayNothing) {
  SFX_LoadMainBank("skate2.vab");  // no level bank, as in the front end
  for (s32 sound : {-1, 0xFFFF, 175, 1000, 4}) EXPECT_EQ(SFX_PlayX(sound, 0x4000, 0), 0u) << sound;
  EXPECT_EQ(SFX_PlayLR(175, 0x4000, 0x4000, 0), 0u);
  const CVector here{0, 0, 0};
  EXPECT_EQ(SFX_PlayPos(4, &here, 0), 0u);
  // A program past the bank's, and a sample number past the size table.
  SfxTable[5].word0 = 2u << 16 | 1;
  EXPECT_EQ(SFX_PlayX(5, 0x4000, 0), 0u);
  VabTone* tone = const_cast<VabTone*>(vab_tone(bank(0), 0, 0));
  tone->sample = 256;
  EXPECT_EQ(SFX_PlayX(0, 0x4000, 0), 0u);
  EXPECT_EQ(SfxFree, SFX_ALL_VOICES);
  EXPECT_EQ(SfxKeyOn, 0u);
}

TEST_F(Sound, PitchChangesAndPause) {
  load_banks();
  EXPECT_EQ(SFX_GetVoicePitch(0), 1000);
  const u32 handle = SFX_PlayX(0, 0x4000, 0);
  EXPECT_EQ(SFX_GetVoicePitch(handle), 4096);
  // A position change with a pitch shift: down by its share, up by at most a half.
  const CVector here{0, 0, 0};
  for (const auto& [shift, pitch] : {std::pair{-4096, 6144}, std::pair{-8192, 8192}, std::pair{-16384, 6144},
                                     std::pair{4096, 2048}, std::pair{0, 2048}}) {
    SFX_ModifyPos(handle, &here, shift);
    EXPECT_EQ(voice(0).pitch, pitch) << shift;
  }
  SFX_SetVoicePitch(handle, 3000);
  EXPECT_EQ(voice(0).pitch, 3000);
  SFX_Pause();
  EXPECT_EQ(voice(0).pitch, 0);
  EXPECT_TRUE(spu.ring.muted);
  EXPECT_EQ(SFX_GetVoicePitch(handle), 1000);
  SFX_SetVoicePitch(handle, 5000);  // not while paused
  SFX_Unpause();
  EXPECT_EQ(voice(0).pitch, 3000);
  EXPECT_FALSE(spu.ring.muted);
  SFX_Pause();
  SFX_ClearPause();  // nothing restored
  EXPECT_EQ(voice(0).pitch, 0);
  EXPECT_EQ(SFX_GetVoicePitch(handle), 0);
}

// The cap of a raised pitch applies only when the rise exceeds half as much again: a rise of
// exactly p + p / 2 is taken whole.
TEST_F(Sound, APitchRiseOfExactlyTheCapIsTakenWhole) {
  load_banks();
  const u32 handle = SFX_PlayX(0, 0x4000, 0);
  ASSERT_EQ(SFX_GetVoicePitch(handle), 4096);
  const CVector here{0, 0, 0};
  for (const auto& [shift, pitch] : {std::pair{-12288, 10240}, std::pair{-12290, 6144}}) {
    SFX_ModifyPos(handle, &here, shift);
    EXPECT_EQ(voice(0).pitch, pitch) << shift;
  }
}

// A voice keyed off but still releasing is not free: the next play takes another.
TEST_F(Sound, AVoiceStillReleasingIsNotHandedOut) {
  load_banks();
  const u32 a = SFX_PlayX(0, 0x4000, 0);
  SFX_ProcessingPerFrame();
  mix(16);
  SFX_Stop(a);
  SFX_ProcessingPerFrame();
  SFX_ProcessingPerFrame();
  ASSERT_EQ(voice(0).phase, SPU_RELEASE);
  ASSERT_NE(voice(0).level, 0);
  EXPECT_EQ(SfxFree & a, 0u);
  const u32 b = SFX_PlayX(0, 0x4000, 0);
  EXPECT_EQ(b, a << 1) << "the next voice";
}

TEST_F(Sound, TheBlankKeysVoicesAndFreesThemOnceSilent) {
  load_banks();
  const u32 a = SFX_PlayX(0, 0x4000, 0);
  SFX_ProcessingPerFrame();  // keyed on; started this blank, so not examined
  EXPECT_TRUE(voice(0).active);
  mix(16);  // the envelope rises
  EXPECT_EQ(SfxPlaying, a);
  EXPECT_EQ(SfxFree & a, 0u);
  SFX_Stop(a);
  EXPECT_EQ(SfxKeyOff, a);
  EXPECT_EQ(SfxPlaying, 0u);
  SFX_ProcessingPerFrame();  // keyed off: releasing, not free until silent
  EXPECT_EQ(voice(0).phase, SPU_RELEASE);
  spu.voices[0].level = 0;
  SFX_ProcessingPerFrame();
  EXPECT_EQ(SfxFree & a, a);
  // A playing voice found silent twice stops playing (and is free at the blank after).
  const u32 b = SFX_PlayX(0, 0x4000, 0);
  ASSERT_EQ(b, a);
  SFX_ProcessingPerFrame();
  mix(16);
  spu.voices[0].level = 0;
  SFX_ProcessingPerFrame();
  EXPECT_EQ(SfxSilentOnce & b, b);
  EXPECT_EQ(SfxPlaying & b, b);
  SFX_ProcessingPerFrame();
  EXPECT_EQ(SfxPlaying & b, 0u);
  SFX_ProcessingPerFrame();
  EXPECT_EQ(SfxFree & b, b);
  // Held voices are left alone.
  SFX_ResetVoices();
  const u32 held = SFX_PlayX(3, 0x4000, 0);
  SFX_ProcessingPerFrame();
  spu.voices[0].level = 0;
  for (int i = 0; i < 3; ++i) SFX_ProcessingPerFrame();
  EXPECT_EQ(SfxPlaying & held, held);
  EXPECT_EQ(SfxFree & held, 0u);
}

TEST_F(Sound, BanksThatCannotBeUsedAreLeftOut) {
  std::string damaged = vab_game_bank("SKATE2.VAB");
  damaged[18] = static_cast<char>(200);  // more programs than a bank has records for
  std::string short_file = vab_game_bank("SKATE2.VAB");
  short_file[12] = static_cast<char>(0xFF);  // a size word past the file
  short_file[13] = static_cast<char>(0xFF);
  short_file[14] = 1;
  use_data_files({{"DAMAGED.VAB", damaged}, {"SHORT.VAB", short_file}, {"TINY.VAB", "pBAV"}});
  const u32 free_before = heap_free();
  for (const char* name : {"damaged.vab", "short.vab", "tiny.vab"}) {
    testing::internal::CaptureStderr();
    SFX_LoadMainBank(name);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(std::string("sound: ") + name + " is damaged"), std::string::npos) << log;
    EXPECT_EQ(SfxBankLoaded[0], -1);
    EXPECT_EQ(SfxBankHeader[0], 0u);
    EXPECT_EQ(heap_free(), free_before);
  }
  EXPECT_EQ(SFX_PlayX(0, 0x4000, 0), 0u);
  // Sound memory without room: the bank is refused rather than written over the start.
  SFX_LoadMainBank("skate2.vab");
  const u32 before = spu.ram[SPU_ALLOC_START];
  SpuMalloc(static_cast<s32>(SPU_RAM_SIZE - spu.alloc - 16));
  testing::internal::CaptureStderr();
  SFX_LoadLevelBank("lev1");
  const std::string log = testing::internal::GetCapturedStderr();
  const u32 bodies = (static_cast<u32>(vab_game_bank("LEV1.VAB").size()) - vab_body_offset(1) + 63) & ~63u;
  EXPECT_NE(log.find("sound: lev1.VAB (" + std::to_string(bodies) + " bytes of samples) does not fit in sound memory"),
            std::string::npos)
      << log;
  EXPECT_EQ(SfxBankLoaded[1], -1);
  EXPECT_EQ(SfxBankHeader[1], 0u);
  EXPECT_EQ(spu.ram[SPU_ALLOC_START], before);
}

TEST_F(Sound, ReverbSettlesBeforeItsDepthIsSet) {
  SFX_SetReverbType(3);
  EXPECT_EQ(ReverbCountdown, 240);
  SFX_ReverbOff();
  EXPECT_EQ(ReverbCountdown, 0);
}

// The level bank's file name is built in 32 bytes, as the trigger file's: a level name of 27
// characters is the longest.
class SoundDeathTest : public Sound {};
TEST_F(SoundDeathTest, ALevelNameLongerThanTwentySevenCharactersIsRefused) {
  const std::string longest(27, 'L');
  use_data_files({{longest + ".VAB", vab_game_bank("LEV1.VAB")}});
  SFX_LoadMainBank("skate2.vab");
  SFX_LoadLevelBank(longest.c_str());
  EXPECT_EQ(SfxBankLoaded[1], 1);
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        SFX_LoadLevelBank((longest + "L").c_str());
      },
      testing::ExitedWithCode(1),
      contains_regex("The level name \"" + longest + "L\" is longer than 27 characters; its sound bank cannot be named."));
}

}  // namespace
