/*
 * Tests the vertical-blank clock in virtual time, with the fast switch and on the host's real
 * counter. System functions are called through their PS1 addresses, while vblank_pump and
 * vblank_tick are called directly, and the effects are read from the globals vblank_counter,
 * frame_number, vblank_clock and VblankCount. The fixture detaches the tick steps and resets the
 * clock before each test. A test then sets its environment switches before it first uses the
 * clock, because that is when the clock reads them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/clock/game_vblank_count.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/clock/vsync.h"
#include "runtime/core/frame_state.h"
#include "runtime/host/host.h"
#include "tests/runtime/bios/test_jumps.h"

namespace {

// The system functions as the game calls them: through their PS1 addresses.
s32 call_VSync(s32 n) { return psx_fn<s32(s32)>(0x8008eebc)(n); }
void call_Pause(s32 n) { psx_fn<void(s32)>(0x800478f4)(n); }
s32 call_VSyncCallback(u32 f) { return psx_fn<s32(u32)>(0x80096c14)(f); }

// A callback is registered as a PS1 address, not as a host pointer, so a test first aims this
// address at its function with jump_to and then passes it to call_VSyncCallback.
constexpr u32 kCallbackAddress = TEST_CODE_AREA;

std::vector<std::string> steps;
// Appends the step's name with both counters as they stand at that moment, for example "pads v1
// f0", so one comparison checks the order of the steps and also the point where each counter
// moves.
void record(const char* step) {
  steps.push_back(std::string(step) + " v" + std::to_string(vblank_counter) + " f" + std::to_string(frame_number));
}
void on_pads() { record("pads"); }
void on_cd() { record("cd"); }
void on_draw_done() { record("draw_done"); }
void on_present() { record("present"); }
void on_counters() { record("counters"); }
void on_events() { record("events"); }
void on_debug() { record("debug"); }

int callback_calls = 0;

// The tick hooks and the environment belong to the whole process, so the fixture saves the hooks,
// clears them for the test and puts them back afterwards.
class Clock : public testing::Test {
 protected:
  void SetUp() override {
    install_bindings_once();
    // The values go in by position, so this list must keep the member order of saved_.
    saved_ = {tick_pads, tick_cd_stream, tick_draw_done, tick_present, tick_report_counters, tick_poll_events,
              tick_debug_aids};
    // The other modules' steps (the window, the CD) stay out of these tests.
    tick_pads = nullptr, tick_cd_stream = nullptr, tick_draw_done = nullptr, tick_present = nullptr;
    tick_report_counters = nullptr, tick_poll_events = nullptr, tick_debug_aids = nullptr;
    unsetenv("ZEPT_DETERMINISTIC");
    unsetenv("ZEPT_FAST");
    unsetenv("ZEPT_TRACE_CULL");
    // Comes after the switches are unset, so that the clock reads them afresh at its next use and
    // settings from the surrounding shell have no effect.
    vblank_clock_reset();
    vblank_callback = 0;
    vblank_callback_running = false;
    vblank_counter = 0;
    frame_number = 0;
    quit_requested = 0;
    steps.clear();
    callback_calls = 0;
    // Pause reports a missing callback once. Without this call, a test that expects the message
    // would depend on which tests ran earlier in the process.
    pause_reports_forget();
  }
  void TearDown() override {
    tick_pads = saved_.pads, tick_cd_stream = saved_.cd, tick_draw_done = saved_.draw_done;
    tick_present = saved_.present, tick_report_counters = saved_.counters;
    tick_poll_events = saved_.events, tick_debug_aids = saved_.debug;
    // A registered address left behind would let a later tick call this test's function.
    vblank_callback = 0;
    unsetenv("ZEPT_DETERMINISTIC");
    unsetenv("ZEPT_FAST");
    unsetenv("ZEPT_TRACE_CULL");
    vblank_clock_reset();
  }
  static void deterministic() { setenv("ZEPT_DETERMINISTIC", "1", 1); }

  struct {
    tick_pads_fn pads;
    tick_cd_stream_fn cd;
    tick_draw_done_fn draw_done;
    tick_present_fn present;
    tick_report_counters_fn counters;
    tick_poll_events_fn events;
    tick_debug_aids_fn debug;
  } saved_;
};

// The switches count as numbers: "1", "2" and "7" turn them on, while "0", "yes" and the empty
// text turn them off.
TEST_F(Clock, SwitchesAreReadAsNumbers) {
  struct Case {
    const char* deterministic;
    const char* fast;
    bool want_deterministic, want_fast;
  };
  const Case cases[] = {
      {"1", nullptr, true, false}, {"0", "1", false, true}, {"yes", "0", false, false},
      {"2", "7", true, true},      {"", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.deterministic) + " / " + (c.fast ? c.fast : "(unset)"));
    vblank_clock_reset();
    setenv("ZEPT_DETERMINISTIC", c.deterministic, 1);
    if (c.fast) setenv("ZEPT_FAST", c.fast, 1);
    else unsetenv("ZEPT_FAST");
    vblank_clock_init();
    EXPECT_EQ(vblank_clock.deterministic, c.want_deterministic);
    EXPECT_EQ(vblank_clock.fast, c.want_fast);
    // Virtual time counts in microseconds, whatever the frequency of the host's counter.
    EXPECT_EQ(vblank_clock.frequency, c.want_deterministic ? 1000000 : host_counter_frequency());
  }
}

TEST_F(Clock, DeterministicVSyncRunsExactlyOneTickPerCallAndRepeats) {
  deterministic();
  auto run = [] {
    std::vector<s64> deadlines;
    for (int i = 0; i < 200; ++i) {
      u32 before = vblank_counter;
      EXPECT_EQ(call_VSync(0), 0);
      EXPECT_EQ(vblank_counter, before + 1) << "call " << i;
      deadlines.push_back(vblank_clock.deadline);
    }
    return deadlines;
  };
  std::vector<s64> first = run();
  vblank_clock_reset();
  EXPECT_EQ(run(), first);
  // One tick is 1000000 / 60 = 16666 counts, so 200 ticks end at 3333200. The fraction is dropped
  // on each tick, not once at the end.
  EXPECT_EQ(first.back(), 200 * (1000000 / 60));
}

TEST_F(Clock, DeterministicPumpsAdvanceOneMillisecondEach) {
  deterministic();
  int ticks = 0;
  // Each pump adds 1000 counts and returns the number of ticks it ran. The last tick is due at 60
  // * 16666 = 999960, just inside the 1000000 counts.
  for (int i = 0; i < 1000; ++i) ticks += vblank_pump();
  // One second of virtual time: the ticks due at 0, 1/60 s, ... 60/60 s.
  EXPECT_EQ(ticks, 61);
  EXPECT_EQ(vblank_counter, 61u);
  EXPECT_EQ(frame_number, 61u);
  EXPECT_EQ(vblank_clock.virtual_counter, 1000000);
}

// A negative argument returns the count, 0 waits for one tick, 1 pumps once without waiting, and a
// larger n waits for n ticks: 2 takes the count from 2 to 4, then 5 takes it to 9.
TEST_F(Clock, VSyncModes) {
  deterministic();
  call_VSync(0);  // the first tick; the next is due 16.7 ms of virtual time later
  ASSERT_EQ(vblank_counter, 1u);
  s64 clock_before = vblank_clock.virtual_counter;
  EXPECT_EQ(call_VSync(-1), 1);  // the count, after one pump that finds nothing due
  EXPECT_EQ(vblank_clock.virtual_counter, clock_before + 1000);
  EXPECT_EQ(call_VSync(1), 0);  // one pump, nothing due
  EXPECT_EQ(vblank_counter, 1u);
  EXPECT_EQ(call_VSync(0), 0);
  EXPECT_EQ(vblank_counter, 2u);
  EXPECT_EQ(call_VSync(2), 0);
  EXPECT_EQ(vblank_counter, 4u);
  EXPECT_EQ(call_VSync(5), 0);
  EXPECT_EQ(vblank_counter, 9u);
  EXPECT_EQ(call_VSync(-7), 9);
}

TEST_F(Clock, FastVSyncTicksWithoutWaiting) {
  setenv("ZEPT_FAST", "1", 1);
  // The fast clock still runs on the host's counter, so a reading before the call and one after it
  // enclose the deadline it leaves.
  s64 before = host_counter();
  EXPECT_EQ(call_VSync(2), 0);
  EXPECT_EQ(vblank_counter, 2u);
  // Each wait moved the deadline to the present instead of waiting for it.
  EXPECT_GE(vblank_clock.deadline, before);
  EXPECT_LE(vblank_clock.deadline, host_counter());
}

TEST_F(Clock, RealClockVSyncReturnsAfterATick) {
  for (int i = 0; i < 3; ++i) {
    u32 before = vblank_counter;
    call_VSync(0);
    EXPECT_GE(vblank_counter, before + 1);
    // One pump can run up to four ticks when the host is late, so the count may move by more than
    // one.
    EXPECT_LE(vblank_counter, before + 4);
  }
  EXPECT_GT(vblank_clock.deadline, 0);
}

TEST_F(Clock, AStallRunsFourTicksThenDropsTheRest) {
  deterministic();
  call_VSync(0);
  vblank_clock.virtual_counter += 2000000;  // two seconds without a pump
  u32 before = vblank_counter;
  EXPECT_EQ(vblank_pump(), 4);
  EXPECT_EQ(vblank_counter, before + 4);
  EXPECT_EQ(vblank_clock.deadline, vblank_clock.virtual_counter);  // resynchronised to now
  // From now on one tick per 1/60 s again: the 116 missed ticks are gone.
  EXPECT_EQ(vblank_pump(), 1);
  int ticks = 0;
  // The pump above ran 1000 counts after the resynchronised deadline R and set the next one to R +
  // 16666. These 16 pumps run at R + 2000 to R + 17000, so only the last finds a tick due.
  for (int i = 0; i < 16; ++i) ticks += vblank_pump();
  EXPECT_EQ(ticks, 1);
}

TEST_F(Clock, FallingBehindLessThanAQuarterSecondCatchesUp) {
  deterministic();
  call_VSync(0);
  vblank_clock.virtual_counter += 200000;  // 12 ticks late: caught up four at a time
  int ticks = 0;
  // The deadline is not moved to the present here, so the pumps run 4 + 4 + 4 ticks, those due at
  // 16666 up to 199992.
  for (int i = 0; i < 3; ++i) ticks += vblank_pump();
  EXPECT_EQ(ticks, 12);
}

void callback_that_waits() {
  ++callback_calls;
  record("callback");
  call_VSync(0);  // a tick inside the callback does not run it again
  call_Pause(1);  // can never see the game's count move here: returns at once
}

TEST_F(Clock, TheCallbackIsNeverReentered) {
  deterministic();
  jump_to(kCallbackAddress, &callback_that_waits);
  EXPECT_EQ(call_VSyncCallback(kCallbackAddress), 0);
  testing::internal::CaptureStderr();
  // This one call gives two ticks but a single callback. The running flag must be clear again
  // afterwards, or the next VSync would not reach the callback.
  call_VSync(0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(vblank_counter, 2u);  // the outer tick and the one inside the callback
  EXPECT_FALSE(vblank_callback_running);
  EXPECT_NE(log.find("clock: Pause(1) inside the vertical-blank callback"), std::string::npos) << log;
  call_VSync(0);
  EXPECT_EQ(callback_calls, 2);

  EXPECT_EQ(psx_fn<s32()>(0x80096b84)(), 0);  // ResetCallback
  call_VSync(0);
  EXPECT_EQ(callback_calls, 2);
}

void callback_recording() { record("callback"); }

TEST_F(Clock, TickStepsRunInTheirOrder) {
  tick_pads = on_pads, tick_cd_stream = on_cd, tick_draw_done = on_draw_done, tick_present = on_present;
  tick_report_counters = on_counters, tick_poll_events = on_events, tick_debug_aids = on_debug;
  jump_to(kCallbackAddress, &callback_recording);
  call_VSyncCallback(kCallbackAddress);
  vblank_tick();
  // The recorded numbers show that vblank_counter moves before the first step, and frame_number
  // between the counters and the events.
  const std::vector<std::string> expected = {"pads v1 f0",    "cd v1 f0",       "draw_done v1 f0",
                                             "callback v1 f0", "present v1 f0", "counters v1 f0",
                                             "events v1 f1",  "debug v1 f1"};
  EXPECT_EQ(steps, expected);
}

void request_quit() { quit_requested = 1; }
void debug_aids_say_so() {
  fputs("debug aids ran\n", stderr);
  fflush(stderr);
}

TEST_F(Clock, AQuitRequestEndsTheProcessInTheSameTickAfterTheDebugAids) {
  tick_poll_events = request_quit;
  tick_debug_aids = debug_aids_say_so;
  // The tick runs in a child process, so quit_requested stays 0 in this one. The matched text
  // shows that the debug step still ran after the events step had asked to quit.
  EXPECT_EXIT(vblank_tick(), testing::ExitedWithCode(0), "debug aids ran");
}

// Plays the part of the game's callback: VblankCount moves only when this runs, while the clock
// keeps vblank_counter by itself.
void my_vsync() { VblankCount = VblankCount + 1; }

TEST_F(Clock, PauseWaitsForTheGamesOwnCount) {
  deterministic();
  jump_to(kCallbackAddress, &my_vsync);
  call_VSyncCallback(kCallbackAddress);
  // 0xFFFFFFFE + 3 wraps to 1, so the count passes 0xFFFFFFFF and 0 on its way. A plain "count
  // below target" comparison would end the wait at once.
  VblankCount = 0xFFFFFFFEu;  // the count wraps during the wait: compared as unsigned
  call_Pause(3);
  EXPECT_EQ(VblankCount, 1u);
  EXPECT_EQ(vblank_counter, 3u);
  call_Pause(0);
  EXPECT_EQ(VblankCount, 1u);
}

void my_vsync_then_reset() {
  VblankCount = VblankCount + 1;
  ResetCallback();
}

TEST_F(Clock, PauseEndsWhenTheCallbackIsResetWhileWaiting) {
  deterministic();
  jump_to(kCallbackAddress, &my_vsync_then_reset);
  call_VSyncCallback(kCallbackAddress);
  VblankCount = 10;
  testing::internal::CaptureStderr();
  // The first tick takes the count from 10 to 11 and removes the callback. The target of 13 can
  // then no longer be reached, so Pause has to notice the missing callback to return.
  call_Pause(3);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(VblankCount, 11u);
}

TEST_F(Clock, PauseWithoutACallbackReturnsAndSaysSoOnce) {
  deterministic();
  testing::internal::CaptureStderr();
  call_Pause(2);
  call_Pause(2);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(vblank_counter, 0u);
  const std::string line = "clock: Pause(2) with no vertical-blank callback; returning at once\n";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The second search starts one character after the first hit, so it can find only a repeat.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "said twice: " << log;
}

TEST_F(Clock, VSyncCallbackTracesUnderTheCullingTrace) {
  frame_number = 5;
  testing::internal::CaptureStderr();
  call_VSyncCallback(kCallbackAddress);
  setenv("ZEPT_TRACE_CULL", "", 1);  // present at all is enough
  call_VSyncCallback(0x80012345);
  std::string log = testing::internal::GetCapturedStderr();
  // Comparing the whole log also shows that the first registration, made before the variable was
  // set, wrote nothing.
  EXPECT_EQ(log, "VSyncCallback(80012345) registered at f5\n");
}

TEST_F(Clock, InterruptCallsAnswerAtOnce) {
  EXPECT_EQ(psx_fn<s32()>(0x80096bb4)(), 0);                // InterruptCallback
  EXPECT_EQ(psx_fn<s32()>(0x80096be4)(), 0);                // DMACallback
  EXPECT_EQ(psx_fn<u32(u32)>(0x80096c58)(0x1234u), 0x1234u);  // SetIntrMask
}

}  // namespace
