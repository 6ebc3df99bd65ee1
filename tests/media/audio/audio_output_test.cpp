// The audio output: the device through SDL's dummy driver, the pacer thread when there is no
// device, the audio dump and the start-up switches; each case runs the probe program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/audio/audio.h"
#include "tests/support/run_program.h"

namespace {

struct OutputCase {
  const char* what;
  std::vector<std::string> env;
  const char* log;  // a line the start must write
};

s16 through(s32 v) { return static_cast<s16>((v * 32767) >> 15); }

// Checks the dump: whole 512-frame buffers, silence first, then the probe's stream played at
// 44100 Hz (one frame late), then silence once it has run out: the last frame is still the
// interpolation's far end when the ring runs dry, and is not heard.
void expect_dump(const std::string& dump, int frames) {
  ASSERT_EQ(dump.size() % 2048, 0u) << "whole buffers";
  ASSERT_GE(dump.size(), static_cast<size_t>(frames) * 4);
  std::vector<s16> s(dump.size() / 2);
  std::memcpy(s.data(), dump.data(), dump.size());
  EXPECT_EQ(s[0], 0);
  EXPECT_EQ(s[1], 0);
  for (int k = 1; k < frames; ++k) {
    ASSERT_EQ(s[2 * k], through(static_cast<s16>((k - 1) * 3))) << "frame " << k;
    ASSERT_EQ(s[2 * k + 1], through(static_cast<s16>(-(k - 1) * 5))) << "frame " << k;
  }
  for (size_t k = static_cast<size_t>(frames); k < s.size() / 2; ++k) {
    ASSERT_EQ(s[2 * k], 0) << "after the stream, frame " << k;
  }
}

const char* const kOpened = "audio: 44100 Hz, 2 channels, 512-frame buffers";
const std::string probe = std::string(ZEPT_TOOLS_DIR) + "/audio_probe";

}  // namespace

TEST(AudioOutput, DeviceOrPacerAndTheDump) {
  const OutputCase cases[] = {
      {"ZEPT_AUDIO=0: the pacer", {"ZEPT_AUDIO=0", "SDL_AUDIODRIVER=dummy"}, "audio: off (ZEPT_AUDIO=0)"},
      {"a value beginning with 0", {"ZEPT_AUDIO=0ff", "SDL_AUDIODRIVER=dummy"}, "audio: off (ZEPT_AUDIO=0)"},
      {"the dummy device", {"ZEPT_AUDIO=1", "SDL_AUDIODRIVER=dummy"}, kOpened},
      {"unset: a device when there is one", {"ZEPT_AUDIO", "SDL_AUDIODRIVER=dummy"}, kOpened},
      {"no driver: the pacer", {"ZEPT_AUDIO", "SDL_AUDIODRIVER=no-such-driver"}, "audio: SDL audio init failed: "},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = test_temp_dir("audio_output");
    const std::string dump = dir + "/mix.raw";
    std::vector<std::string> env = c.env;
    env.push_back("ZEPT_AUDIO_DUMP=" + dump);
    env.push_back("ZEPT_TRACE_SPU");
    const ProgramRun run = run_program({probe, "9000"}, env);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find(c.log), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("spu: voice"), std::string::npos) << "no trace without ZEPT_TRACE_SPU";
    expect_dump(read_file(dump), 9000);
  }
}

TEST(AudioOutput, DumpThatCannotBeCreatedAndTheVoiceTrace) {
  const std::string dir = test_temp_dir("audio_output_trace");
  const std::string bad = dir + "/missing-folder/mix.raw";
  const ProgramRun run =
      run_program({probe, "45000", "voice"}, {"ZEPT_AUDIO=0", "ZEPT_AUDIO_DUMP=" + bad, "ZEPT_TRACE_SPU=1"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_NE(run.output.find("audio: cannot create " + bad), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("spu: key on voice 4: addr 01000 loop 00000 pitch 1000 vol 0/0 pcm -1"), std::string::npos)
      << run.output;
  // After 44100 mixed frames, one line per active voice.
  EXPECT_NE(run.output.find("spu: voice  4 env "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("loop 01000 start 01000"), std::string::npos) << run.output;
}

// Under ZEPT_DETERMINISTIC the mixer keeps the vblank clock's time: nothing is mixed while the
// program waits, then 735 frames a tick, whether a device or the pacer would play.
TEST(AudioOutput, DeterministicRunsMixOnTheTicks) {
  const struct {
    const char* what;
    const char* audio;
  } cases[] = {{"the dummy device", "ZEPT_AUDIO=1"}, {"no device", "ZEPT_AUDIO=0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dump = test_temp_dir("audio_output_ticks") + "/mix.raw";
    const ProgramRun run = run_program({probe, "9000", "ticks", "10"},
                                       {c.audio, "SDL_AUDIODRIVER=dummy", "ZEPT_DETERMINISTIC=1",
                                        "ZEPT_AUDIO_DUMP=" + dump});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("probe: 0 frames mixed before the ticks, 7350 after"), std::string::npos)
        << run.output;
    EXPECT_EQ(read_file(dump).size(), 7350u * 4);
  }
}

TEST(AudioOutput, PacerDeadlines) {
  const s64 f = 1000000, period = f * 512 / 44100;  // 11609 ticks
  const struct {
    s64 deadline, now, next;
  } cases[] = {
      {0, 0, period},                       // on time: one period on
      {0, 3 * period, period},              // behind: the next buffer is due at once
      {0, f / 4 + period, period},          // a quarter of a second behind is still caught up
      {0, f / 4 + period + 1, f / 4 + period + 1},  // more: the missed buffers are dropped
      {5000000, 6000000, 6000000},
  };
  for (const auto& c : cases) EXPECT_EQ(pacer_next_deadline(c.deadline, period, c.now, f), c.next) << c.now;
}
