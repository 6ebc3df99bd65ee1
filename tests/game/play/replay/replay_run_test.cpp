// A recorded run played in another process: the skater rolls from a pad script over the skate
// park, across the trigger face's command point and through a letter, jumping on the way;
// the run's highlights are put in time order; the replay is saved as a .replay file by the
// memory-card layer. A second process (this test program again) loads it and plays it: every
// frame's whole-unit position, angles, state, animation and frame are the recording's, the
// command point fires and the token dies on the same frames; the world advanced unseen reaches
// any frame with them handled as live; and the highlights play in order.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/engine/spool/spool.h"
#include "game/frontend/card/card.h"
#include "game/frontend/shell/shell.h"
#include "game/play/pickups/pickups.h"
#include "game/play/replay/replay.h"
#include "runtime/saves/saves.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/game/play/skater/skater_fixture.h"
#include "tests/support/psx_redirect.h"
#include "tests/support/run_program.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace skater_test {
namespace {

constexpr char kSaveName[] = "PARK RUN";
constexpr char kChildVariable[] = "ZEPT_REPLAY_RUN_CHILD";
constexpr s32 kSteps = 150;

// What the recorder saw of one frame.
struct Seen {
  s32 x, y, z, ax, ay, az, state, anim, frame;
  bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << s.x << " " << s.y << " " << s.z << " " << s.ax << " " << s.ay << " " << s.az << " " << s.state << " "
           << s.anim << " " << s.frame;
}

// The run as the first process saw it: each record, the records that first show the command
// point fired and the token taken.
struct Recording {
  std::vector<Seen> records;  // records[n - 1]: record n
  s32 fired = 0, taken = 0;
};

void write_run(const std::string& path, const Recording& run) {
  std::ofstream out(path);
  out << run.fired << " " << run.taken << " " << run.records.size() << "\n";
  for (const Seen& s : run.records) out << s << "\n";
}
Recording read_run(const std::string& path) {
  Recording run;
  std::ifstream in(path);
  size_t n = 0;
  in >> run.fired >> run.taken >> n;
  for (size_t i = 0; i < n; ++i) {
    Seen s{};
    in >> s.x >> s.y >> s.z >> s.ax >> s.ay >> s.az >> s.state >> s.anim >> s.frame;
    run.records.push_back(s);
  }
  return run;
}

s32 screens_switched = 0;
void switch_on_video_screen() { ++screens_switched; }

// The skater as the recorder takes it (the angles of its matrix) and as playback leaves it (the
// angles it built the matrix from), before the rest of the step: its animation runs on after
// the record is applied.
Seen seen_of(const CRindo* s, bool played = false) {
  const CVector& p = item_position(s);
  SVECTOR a;
  Matrix2Euler(&s->matrix, &a);
  if (played) a = {VideoInfo[0].angles[0], VideoInfo[0].angles[1], VideoInfo[0].angles[2], 0};
  return {p.x >> 12, p.y >> 12, p.z >> 12, a.vx, a.vy, a.vz, s->physics_state, s->anim, s->frame};
}
// The skater's AI, bound at its row's address, records at its start and plays back as the whole
// of its step: what the recorder takes is the skater as the AI finds it, what playback applied is
// the skater as the AI leaves it.
std::vector<Seen> taken_frames;
void watched_ai(CRindo* s) {
  const SVideoInfo& info = VideoInfo[0];
  const s32 mode = info.mode, before = info.frames_left, highlight = info.highlight;
  if (mode == VIDEO_RECORD) taken_frames.push_back(seen_of(s));
  CRindo_AI(s);
  // A call that starts the next highlight or ends the replay applies no record.
  if (mode == VIDEO_PLAYBACK && info.mode == VIDEO_PLAYBACK && info.highlight == highlight &&
      info.frames_left == before - 1)
    taken_frames.push_back(seen_of(s, true));
}

class ReplayRun : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    GItemsRegion = static_cast<u8>(Spool_PSX("ITEMS", 0, 0));
    Spool_Sync();
    PowerUpList = nullptr;
    HighlightIndex = 0;
    VideoMuted = 0;
    GameClock = 100;
    PausedStatus = 0;
    for (SVideoInfo& v : VideoInfo) v = {};
    at::Video_InitOnce();
    saved_screen_ = video_hook_switch_on_video_screen;
    video_hook_switch_on_video_screen = &switch_on_video_screen;
    psx_test_redirect(psx_ptr<PsxVtableEntry>(CRindo_vtable_addr)[VSLOT_AI].function, &watched_ai);
    taken_frames.clear();
    screens_switched = 0;
    skater_ = make_skater();
    face(skater_, 1024);  // rolling along +x
    place(skater_, {100, -38, -150}, STATE_GROUND, {8 * unit, 0, 0});
    token_ = make_token();
  }
  void TearDown() override {
    video_hook_switch_on_video_screen = saved_screen_;
    SkaterTest::TearDown();
  }
  // A letter on the way, past the trigger face at x 150 (a pick-up that is no trick, so that the
  // skater's own trick reports leave the test's highlights alone); a small one, so that the frame
  // the skater reaches it is sharp.
  static CPowerUp* make_token() {
    CPowerUp* p = PowerUp_Create(PICKUP_S, units(187, -40, -150), 0, POWERUP_PERMANENT, CVector{});
    p->radius = 20;
    return p;
  }
  static bool dead(const CBody* b) { return (b->state_flags & BODY_DEAD) != 0; }
  static bool fired() {
    for (const std::string& h : hook_log())
      if (h == "SFX_PlayX(99,8192,0)") return true;
    return false;
  }
  Seen seen() const { return seen_of(skater_, true); }
  // One logic step of the game: two blanks on the game clock, the pads, the skater.
  void tick(const PadStep& pad = {}) {
    GameClock += 2;
    step(pad);
  }
  static PadStep pad_at(s32 i) {
    if (i >= 30 && i < 40) return {OLLIE};  // the jump, let go at 40
    if (i >= 70 && i < 80) return {RIGHT};
    return {};
  }
  static std::string dir() {
    const char* given = std::getenv(kChildVariable) ? std::getenv("ZEPT_SAVE_DIR") : nullptr;
    return given ? given : test_temp_dir("replay_run");
  }

  CRindo* skater_ = nullptr;
  CPowerUp* token_ = nullptr;
  video_hook_switch_on_video_screen_fn saved_screen_ = nullptr;
};

TEST_F(ReplayRun, ARecordedRunIsSavedAndPlaysTheSameInASecondProcess) {
  Recording run;
  Video_Start(skater_, VIDEO_RECORD, 1, WHOLE_REPLAY);
  for (s32 i = 0; i < kSteps; ++i) {
    hook_log().clear();
    // Three tricks, as the heads-up display reports them (the jump's own sequence start at 41
    // comes first of the second's): the first two merge.
    if (i == 20 || i == 52 || i == 110) Video_HighlightStart(skater_);
    if (i == 40) Video_HighlightEnd(skater_, 500);
    if (i == 60) Video_HighlightEnd(skater_, 300);
    if (i == 125) Video_HighlightEnd(skater_, 100);
    tick(pad_at(i));
    if (fired() && !run.fired) run.fired = i + 2;
    if (dead(token_) && !run.taken) run.taken = i + 2;
  }
  Video_Stop(skater_);
  run.records = taken_frames;
  ASSERT_EQ(VideoInfo[0].frame_count, kSteps);
  ASSERT_EQ(run.records.size(), size_t(kSteps));
  ASSERT_GT(run.fired, 2) << "the run crosses the trigger face";
  ASSERT_GT(run.taken, run.fired) << "and then takes the token";
  bool jumped = false;
  for (const Seen& s : run.records) jumped = jumped || s.state == STATE_AIR;
  EXPECT_TRUE(jumped);

  Video_SortAndMerge();
  // 15 frames before each start and 8 after each end; the second trick's range begins within
  // 15 frames of the first's end.
  EXPECT_EQ(VideoInfo[0].highlights[0].first, 20 - 15);
  EXPECT_EQ(VideoInfo[0].highlights[0].last, 60 + 8);
  EXPECT_EQ(VideoInfo[0].highlights[1].first, 110 - 15);
  EXPECT_EQ(VideoInfo[0].highlights[1].last, 125 + 8);
  EXPECT_EQ(VideoInfo[0].highlights[2].score, 0);

  const std::string saves = dir();
  setenv("ZEPT_SAVE_DIR", saves.c_str(), 1);
  saves_forget();
  std::snprintf(GNameEntry, sizeof GNameEntry, "%s", kSaveName);
  ASSERT_EQ(Card_Write(FILE_TYPE_REPLAY, 1), 0);
  unsetenv("ZEPT_SAVE_DIR");
  saves_forget();
  write_run(saves + "/run.txt", run);

  const ProgramRun child = run_test_in_child("replay_run_tests", "ReplayRun.TheSecondProcessPlaysTheSavedRun",
                                             {"ZEPT_SAVE_DIR=" + saves, std::string(kChildVariable) + "=1"});
  EXPECT_EQ(child.exit_code, 0) << child.output;
  EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}

// Run only by the test above, in a process of its own.
TEST_F(ReplayRun, TheSecondProcessPlaysTheSavedRun) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "started by the recording test";
  const Recording run = read_run(dir() + "/run.txt");
  ASSERT_EQ(run.records.size(), size_t(kSteps));
  saves_forget();
  saves_set_selected_name(kSaveName);
  u8* image = psx_ptr<u8>(VideoInfo[0].buffer);
  ASSERT_EQ(Card_Load(FILE_TYPE_REPLAY, image, nullptr), 0);
  // What the game's restart of a loaded replay takes from its header.
  std::memcpy(&VideoInfo[0].frame_count, image + REPLAY_FRAME_COUNT_AT, 4);
  std::memcpy(VideoInfo[0].highlights, image + REPLAY_HIGHLIGHTS_AT, sizeof VideoInfo[0].highlights);
  ASSERT_EQ(VideoInfo[0].frame_count, kSteps);

  // The whole replay.
  HighlightIndex = 0;
  Video_Start(skater_, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
  s32 fired_at = 0, taken_at = 0;
  for (s32 i = 0; i < kSteps; ++i) {
    hook_log().clear();
    tick();
    ASSERT_EQ(taken_frames.size(), size_t(i + 1));
    ASSERT_EQ(taken_frames.back(), run.records[size_t(i)]) << "record " << i + 1;
    if (fired() && !fired_at) fired_at = i + 1;
    if (dead(token_) && !taken_at) taken_at = i + 1;
  }
  EXPECT_EQ(fired_at, run.fired);
  EXPECT_EQ(taken_at, run.taken);
  tick();
  EXPECT_EQ(VideoInfo[0].mode, 0);
  EXPECT_EQ(screens_switched, 1);

  // Advanced unseen from the start to each frame around the events: the skater is where the
  // recording had it, the command point has fired and the token died exactly when reached.
  for (s32 n : {run.fired - 1, run.fired, run.taken - 1, run.taken, kSteps}) {
    vdelete<VTABLE_AT_GAME_OBJECT>(token_);
    token_ = make_token();
    hook_log().clear();
    Video_Start(skater_, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    Video_SyncObs(n);
    const Seen& want = run.records[size_t(n - 1)];
    EXPECT_EQ(seen().x, want.x) << n;
    EXPECT_EQ(seen().y, want.y) << n;
    EXPECT_EQ(seen().z, want.z) << n;
    EXPECT_EQ(seen().state, want.state) << n;
    EXPECT_EQ(seen().anim, want.anim) << n;
    EXPECT_EQ(seen().frame, want.frame) << n;
    EXPECT_EQ(fired(), n >= run.fired) << n;
    EXPECT_EQ(dead(token_), n >= run.taken) << n;
    EXPECT_EQ(VideoMuted, 0);
  }

  // The highlights, as the replay menu's "Highlights" starts them: the first from its start
  // frame; each later one (as the game has it) one frame before its start.
  std::vector<s32> want;
  for (s32 k = 0; k < HIGHLIGHTS && VideoInfo[0].highlights[k].score; ++k) {
    const SHighlight& h = VideoInfo[0].highlights[k];
    for (s32 f = h.first - (k > 0); f <= h.last - (k > 0); ++f) want.push_back(f);
  }
  HighlightIndex = 1;
  VideoInfo[0].highlight = 1;
  const SHighlight& first = VideoInfo[0].highlights[0];
  Video_Start(skater_, VIDEO_PLAYBACK, first.first, first.last);
  at::Video_SyncObsIfNeeded();
  taken_frames.clear();
  std::vector<s32> kinds;
  for (s32 guard = 0; VideoInfo[0].mode == VIDEO_PLAYBACK && guard < 400; ++guard) {
    const size_t before = taken_frames.size();
    tick();
    if (taken_frames.size() > before) kinds.push_back(HighlightIndex);
  }
  ASSERT_EQ(taken_frames.size(), want.size());
  for (size_t j = 0; j < want.size(); ++j) {
    ASSERT_EQ(taken_frames[j], run.records[size_t(want[j] - 1)]) << "played " << j << ", record " << want[j];
    EXPECT_EQ(kinds[j], j < size_t(first.last - first.first + 1) ? 1 : 2) << j;
  }
  EXPECT_EQ(screens_switched, 2);
}

}  // namespace
}  // namespace skater_test
