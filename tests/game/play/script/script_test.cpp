// The script engine: token streams run frame by frame on an object made from node 0 of a loaded
// trigger file, as the level objects run them.
#include <functional>

#include "game/engine/game/game.h"
#include "game/engine/movie/movie.h"
#include "tests/game/play/script/script_fixture.h"

using namespace trigger_test;

namespace {

// Positions carry 12 fraction bits, so the shift logs whole units: 4096 is noted as 1.
void rec_add_screen(const CVector* p) { note("AddScreen(" + join({p->x >> 12, p->y >> 12, p->z >> 12}) + ")"); }
void rec_start_fmv(s32 allocate) { note("StartFMV(" + std::to_string(allocate) + ")"); }

// One row of the table: the tokens become node 2's script, run for the given number of frames, and
// check then gets the object and what was logged during those frames.
struct Case {
  const char* name;
  std::vector<u16> tokens;
  // Counts the first script step as frame 1, so a script that yields once needs 2 to get past the
  // yield.
  int frames;
  std::function<void(CBaddy*, const Log&)> check;
};

// In these streams 0x2120, n, v writes v to user variable n, and 0x2120, n in an operand's place
// reads it. Most rows use such writes as markers: the variable shows whether the script got to
// that point. 0x4100 is the end token and 0x4120 the end-if.
const Case kCases[] = {
    {"an end token alone stops at once", {0x4100}, 1,
     [](CBaddy* b, const Log&) { EXPECT_EQ(b->running, 0); }},
    {"a failing if skips a nested if-form and resumes behind its own end-if",
     {0x4112, 1, 2, 0x4114, 0, 0, 0x2120, 0, 5, 0x4120, 0x2120, 1, 6, 0x4120, 0x2120, 2, 7, 0x4100}, 1,
     [](CBaddy* b, const Log&) {
       EXPECT_EQ(b->user_vars[0], 0);
       // The skip has to count nested if-forms. Stopping at the first 0x4120, which belongs to the
       // inner 0x4114, would run the write of 6 here.
       EXPECT_EQ(b->user_vars[1], 0);
       EXPECT_EQ(b->user_vars[2], 7);
     }},
    {"a literal 0xffff is above a variable holding -1, the variable below 0",
     {0x2120, 0, 0xffff, 0x4112, 0xffff, 0x2120, 0, 0x2120, 1, 1, 0x4120, 0x4113, 0x2120, 0, 0, 0x2120, 2, 1, 0x4120,
      0x4100},
     1,
     [](CBaddy* b, const Log&) {
       // 0x4112 holds when its first operand is greater. The literal counts as 65535 and the
       // variable as -1; compared as 16-bit words the two would be equal and the write would be
       // skipped.
       EXPECT_EQ(b->user_vars[1], 1);
       EXPECT_EQ(b->user_vars[2], 1) << "sign-extended: -1 < 0";
     }},
    {"a wait of 3 resumes on the fourth frame after", {0x4280, 3, 0x4110, 0x2120, 0, 1, 0x4107, 0x4100}, 5,
     [](CBaddy* b, const Log&) { EXPECT_EQ(b->user_vars[0], 1); }},
    {"a wait of 3 has not resumed after three frames", {0x4280, 3, 0x4110, 0x2120, 0, 1, 0x4107, 0x4100}, 4,
     [](CBaddy* b, const Log&) { EXPECT_EQ(b->user_vars[0], 0); }},
    {"adding to user variable 2 changes it alone; subtracting a variable's value",
     {0x2120, 2, 5, 0x4110, 0x2120, 2, 3, 0x2120, 0, 0xfffe, 0x4111, 0x2120, 1, 0x2120, 0, 0x4100}, 1,
     [](CBaddy* b, const Log&) {
       // 0x4110 turns the write behind it into an addition: 5 + 3 = 8.
       EXPECT_EQ(b->user_vars[2], 8);
       EXPECT_EQ(b->user_vars[1], 2) << "0 - (-2)";
       EXPECT_EQ(b->user_vars[0], 0xfffe);
     }},
    {"strings of 3 and 4 characters take 4 and 6 bytes",
     cat({{0x4200}, text("abc"), {0x2120, 0, 1, 0x4200}, text("abcd"), {0x2120, 1, 1, 0x4100}}), 1,
     [](CBaddy* b, const Log& log) {
       EXPECT_EQ(log, (Log{"InitItem(abc)", "InitItem(abcd)"}));
       // The marker writes lie right behind the strings, so they work only if each string is
       // stepped over exactly. "abc" and its NUL fill 4 bytes, two tokens; "abcd" and its NUL are
       // 5 bytes, padded to 6, three tokens.
       EXPECT_EQ(b->user_vars[0], 1);
       EXPECT_EQ(b->user_vars[1], 1);
     }},
    {"a second Die does nothing and the death pulse goes out once", {0x4205, 0x4205, 0x4100}, 1,
     [](CBaddy* b, const Log& log) {
       // A third attempt at the pulse, after the two Die tokens; the count of objects made from
       // node 1 must still be 1.
       CBaddy_SendDeathPulse(b);
       EXPECT_TRUE(log.empty());
       EXPECT_EQ(made_count("CScriptOnlyBaddy(1)"), 1) << "node 2's link";
       EXPECT_EQ(b->state_flags & BODY_DEAD, BODY_DEAD);
       EXPECT_EQ(b->flags & 0x41, 0x41);
     }},
    {"labels: defined ahead, jumped to with a yield", {0x4105, 0x4102, 2, 0x2120, 0, 9, 0x4104, 2, 0x4110, 0x2120, 1, 1, 0x4100}, 2,
     [](CBaddy* b, const Log&) {
       // The label lies behind the jump, so 0x4105 has to find it before 0x4102 runs. The jump
       // ends frame 1 and the write of 1 runs in frame 2.
       EXPECT_EQ(b->user_vars[0], 0) << "jumped over";
       EXPECT_EQ(b->user_vars[1], 1);
       EXPECT_EQ(b->running, 0);
     }},
    // Faults of the stream: each stops what it would break, once reported.
    {"a label above 7 is not defined; a jump to an undefined label stops the script",
     {0x4104, 9, 0x4101, 3, 0x2120, 0, 1, 0x4100}, 2,
     [](CBaddy* b, const Log&) {
       // Number 9 has no slot, and the parameters are checked along with the labels so that a
       // store past the label table would show.
       for (u32 l : b->labels) EXPECT_EQ(l, 0u);
       for (u16 p : b->params) EXPECT_EQ(p, 0);
       EXPECT_EQ(b->running, 0);
       EXPECT_EQ(b->user_vars[0], 0);
     }},
    {"variable indices above 5 write nothing and read 0",
     {0x2120, 6, 5, 0x2125, 6, 5, 0x2125, 5, 4, 0x4110, 0x2120, 6, 1, 0x2120, 0, 0x2120, 6, 0x4100}, 1,
     [](CBaddy* b, const Log&) {
       // Index 6 is one past the last slot, so a write that ignored the limit would land in some
       // other field; index 5 is still valid and stores its 4.
       EXPECT_EQ(b->eye_height, 0);
       EXPECT_EQ(b->params[5], 4);
       for (u16 v : b->user_vars) EXPECT_EQ(v, 0);
     }},
    {"an if-form without its end-if stops on the end token, not in the next node's script",
     {0x4112, 0, 1, 0x2120, 0, 1, 0x4100}, 2,
     [](CBaddy* b, const Log&) {
       EXPECT_EQ(b->running, 0);
       EXPECT_EQ(b->user_vars[0], 0);
       // The skip rests on the end token itself. The second frame shows that a stopped script does
       // not move on from there.
       EXPECT_EQ(psx_ref<u16>(b->script_pos), 0x4100);
     }},
    {"a script without an end token stops at the end of the file", {0x2120, 0, 1}, 1,
     [](CBaddy* b, const Log&) {
       EXPECT_EQ(b->running, 0);
       EXPECT_EQ(b->script_pos, trig_file_end());
       // The write is complete before the data runs out, so it still takes effect.
       EXPECT_EQ(b->user_vars[0], 1);
     }},
    {"a loop that never yields gives way after 100000 tokens, frame after frame", {0x4104, 0, 0x4101, 0, 0x4100}, 2,
     [](CBaddy* b, const Log&) { EXPECT_EQ(b->running, 1); }},
    {"node operands beyond the file: no pulse, no link, and no script to continue with",
     {0x42b2, 99, 0x42b4, 99, 0x2120, 0, 0x212b, 99, 0x2120, 1, 0x212b, 2, 0x4106, 99, 0x2120, 2, 1, 0x4100}, 1,
     [](CBaddy* b, const Log& log) {
       EXPECT_EQ(log, Log{});
       EXPECT_EQ(b->user_vars[0], 0);
       EXPECT_EQ(b->user_vars[1], 1) << "node 2's first link";
       EXPECT_EQ(b->running, 0);
       // Node 99 gives nothing to continue with, and the script stops there instead of falling
       // through to the write behind the command.
       EXPECT_EQ(b->user_vars[2], 0);
     }},
    {"continuing with another node's script", {0x4106, 1}, 1,
     [](CBaddy* b, const Log&) {
       // The 7 comes from node 1's script, which TokenStreams passes to make as the second stream.
       EXPECT_EQ(b->user_vars[0], 7);
       EXPECT_EQ(b->running, 0);
     }},
    {"the flag if-forms: every bit of the mask set, or none of it",
     {0x4227, 1, 0x4115, 2, 0x2120, 0, 1, 0x4120, 0x4115, 3, 0x2120, 1, 1, 0x4120, 0x4116, 1, 0x2120, 2, 1, 0x4120,
      0x4116, 3, 0x2120, 3, 1, 0x4120, 0x4100},
     1,
     [](CBaddy* b, const Log&) {
       // 0x4227 with operand 1 sets bit number 1, which makes the flags 2. For 0x4115, 2 & 2 = 2
       // equals its mask but 2 & 3 = 2 does not; for 0x4116, 2 & 1 = 0 passes and 2 & 3 = 2 fails.
       EXPECT_EQ(b->user_vars[0], 1) << "bit 1 set: mask 2 holds";
       EXPECT_EQ(b->user_vars[1], 0) << "bit 0 of mask 3 is clear";
       EXPECT_EQ(b->user_vars[2], 1) << "bit 0 clear: mask 1 holds";
       EXPECT_EQ(b->user_vars[3], 0) << "bit 1 of mask 3 is set";
     }},
    {"the position in whole units, set from signed 16-bit values",
     {0x2140, 0xfffe, 0x2142, 0x8000, 0x2120, 0, 0x2140, 0x2120, 1, 0x2141, 0x2120, 2, 0x2142, 0x4100}, 1,
     [](CBaddy* b, const Log&) {
       EXPECT_EQ(b->pos[0], -2 * 4096);
       EXPECT_EQ(b->pos[1], 2 * 4096) << "the node's y stays";
       EXPECT_EQ(b->pos[2], -0x8000 * 4096);
       // Reading shifts the 12 fraction bits away and keeps 16 bits, so -2 comes back as 0xfffe,
       // the word that was written.
       EXPECT_EQ(b->user_vars[0], 0xfffe);
       EXPECT_EQ(b->user_vars[1], 2);
       EXPECT_EQ(b->user_vars[2], 0x8000);
     }},
    {"adding to a variable whose setter reads more than its getter: zeros behind the value",
     {0x2125, 5, 7, 0x4110, 0x2125, 5, 0x2120, 0, 1, 0x4100}, 1,
     [](CBaddy* b, const Log&) {
       // The getter reads no slot number and gives 0, so the sum is 0 + 5 = 5. The setter takes
       // this 5 as the slot and the following zero as the value, which overwrites the 7 stored
       // before.
       EXPECT_EQ(b->params[5], 0) << "slot 0 + 5 set to the zero behind it";
       EXPECT_EQ(b->user_vars[0], 1) << "the script goes on behind the operand";
     }},
};

TEST_F(Script, TokenStreams) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new object and a newly loaded file for each row keep variables, labels and flags from
    // leaking into the next one.
    CBaddy* b = make(c.tokens, {0x2120, 0, 7, 0x4100});
    for (int i = 0; i < c.frames; ++i) frame(b);
    c.check(b, take_log());
  }
}

// The skater's variables read the first skater on the skater list; the object stands at the
// node's (1, 2, 3).
TEST_F(Script, TheSkatersDistanceSightAndPositionAndNoneWithoutOne) {
  // Copies the distance, the sight flag and x, y, z into user variables 0 to 4, in that order.
  const std::vector<u16> read = {0x2120, 0, 0x2132, 0x2120, 1, 0x2133, 0x2120, 2, 0x2150,
                                 0x2120, 3, 0x2151, 0x2120, 4, 0x2152, 0x4100};
  CBaddy* alone = make(read);
  frame(alone);
  // Without a skater the distance reads as its upper limit, the same value as for one too far
  // away.
  EXPECT_EQ(alone->user_vars[0], 8191);
  EXPECT_EQ(alone->user_vars[1], 0);
  for (int v = 2; v < 5; ++v) EXPECT_EQ(alone->user_vars[v], 0) << v;

  auto* skater = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  std::memset(skater, 0, sizeof(CBody));
  SkaterList = skater;
  struct Place {
    CVector at;
    // Expected values as the 16-bit user variables hold them, so -6 is written 0xfffa.
    u16 distance, x, y, z;
  };
  // Height does not count in the distance: in the second row x differs by about 6 and y by about
  // 8, yet 6 is expected, not 10. The last two rows sit on either side of the limit: 8192 is cut
  // to 8191, while 8191 is reached exactly.
  const Place places[] = {
      {{(1 + 3000) * 4096, 2 * 4096, 3 * 4096}, 3000, 3001, 2, 3},
      // whole units toward minus infinity
      {{-5 * 4096 - 100, -6 * 4096 + 1, 3 * 4096}, 6, 0xfffa, 0xfffa, 3},
      {{(1 + 8192) * 4096, 0, 3 * 4096}, 8191, 8193, 0, 3},
      {{(1 + 8191) * 4096, 0, 3 * 4096}, 8191, 8192, 0, 3},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.distance);
    item_position(skater) = p.at;
    CBaddy* b = make(read);
    frame(b);
    EXPECT_EQ(b->user_vars[0], p.distance);
    EXPECT_EQ(b->user_vars[1], 1) << "nothing between";
    EXPECT_EQ(b->user_vars[2], p.x);
    EXPECT_EQ(b->user_vars[3], p.y);
    EXPECT_EQ(b->user_vars[4], p.z);
  }
  SkaterList = nullptr;
}

// The water height goes to both players without an owner, to player 1's with the first skater
// on the list as owner, else to player 2's.
TEST_F(Script, TheWaterHeightGoesToTheOwnersPlayer) {
  auto* first = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  // Never put on the skater list, so as an owner it takes the branch for player 2.
  auto* second = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
  SkaterList = first;
  struct Owner {
    CBody* owner;
    s32 one, two;
  };
  // The largest s32 marks a level that was not written; y is the height of node 2, where the
  // object stands.
  const s32 none = 0x7fffffff, y = 2 * 4096;
  for (const Owner& o : {Owner{nullptr, y, y}, Owner{first, y, none}, Owner{second, none, y}}) {
    // Reset for each owner, or a height written in the previous round would pass for a new one.
    WaterLevels[0] = WaterLevels[1] = none;
    CBaddy* b = make({0x429e, 0x4100});
    // Set after make, which clears the whole object.
    b->owner = reinterpret_cast<CRindo*>(o.owner);
    frame(b);
    EXPECT_EQ(WaterLevels[0], o.one);
    EXPECT_EQ(WaterLevels[1], o.two);
  }
  SkaterList = nullptr;
}

// The in-game movie's screens are the object's position and its node's links (node 1 at the
// origin); the film starts outside HORSE, asking to allocate only with one view on a level with a
// movie screen. The stop command adds the screen and asks for the stop.
TEST_F(Script, TheMovieCommandsAddTheScreensAndStartOrStop) {
  psx_test_redirect(at::GameFMV_AddScreen.address, &rec_add_screen);
  psx_test_redirect(at::GameFMV_StartFMV.address, &rec_start_fmv);
  const s32 kept_level = LevelIndex, kept_screen = current_level().movie_screen;
  struct Run {
    s32 mode, players, screen;
    Log log;
  };
  const Log screens = {"AddScreen(1,2,3)", "AddScreen(0,0,0)"};
  auto with = [&](const char* start) {
    Log l = screens;
    if (start) l.push_back(start);
    return l;
  };
  // The first row meets both conditions for allocating. The next two each break one of them, the
  // view count and then the movie screen, and the last changes the mode to HORSE.
  const Run runs[] = {{GAMEMODE_CAREER, 1, 1, with("StartFMV(1)")},
                      {GAMEMODE_CAREER, 2, 1, with("StartFMV(0)")},
                      {GAMEMODE_CAREER, 1, 0, with("StartFMV(0)")},
                      {GAMEMODE_HORSE, 1, 1, with(nullptr)}};
  LevelIndex = 0;
  for (const Run& r : runs) {
    // Packs the row into one number for the failure message: the mode in the hundreds, then the
    // players, then the screen.
    SCOPED_TRACE(r.mode * 100 + r.players * 10 + r.screen);
    GameMode = r.mode, NumPlayers = r.players;
    current_level().movie_screen = r.screen;
    frame(make({0x4294, 0x4100}));
    EXPECT_EQ(take_log(), r.log);
  }
  current_level().movie_screen = kept_screen;
  LevelIndex = kept_level;
  // Cleared first, so that the 1 below is known to come from the stop command.
  FmvStopRequest = 0;
  frame(make({0x429d, 0x4100}));
  // One screen, not two: unlike the start command, this one leaves out the node's links.
  EXPECT_EQ(take_log(), (Log{"AddScreen(1,2,3)"}));
  EXPECT_EQ(FmvStopRequest, 1u);
}

TEST_F(Script, ASignalWaitRetriesUntilTheFrameAfterTheSignal) {
  CBaddy* b = make({0x4281, 0x2120, 0, 1, 0x4100});
  // Two frames without a signal leave the script on its wait, still running, with the write behind
  // it not done.
  frame(b);
  frame(b);
  EXPECT_EQ(b->user_vars[0], 0);
  EXPECT_EQ(b->running, 1);
  b->input_flags |= BODY_SIGNAL;  // sent during the frame, after the script step
  EXPECT_EQ(b->user_vars[0], 0);
  // script_take_input takes up the signal and clears its flag before script_run retries the wait,
  // so the script passes in this frame and one signal is counted once.
  frame(b);
  EXPECT_EQ(b->user_vars[0], 1);
  EXPECT_EQ(b->signal_count, 1);
  EXPECT_EQ(b->input_flags & BODY_SIGNAL, 0);
}

TEST_F(Script, FaultsAreReportedOncePerNode) {
  // Reports are remembered by node, and the endless loop among the token streams also runs on node
  // 2; its record could keep this fault silent.
  script_forget_reports();
  testing::internal::CaptureStderr();
  CBaddy* b = make({0x4104, 0, 0x4101, 0, 0x4100});
  // Both frames run into the token limit, so a report without memory would appear twice.
  frame(b);
  frame(b);
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string line = "script: the script of node 2 ran 100000 tokens in one frame without yielding";
  EXPECT_NE(err.find(line), std::string::npos) << err;
  // The first and last match being the same means a single report. Two failed searches would be
  // equal as well, which is why the line is looked for above.
  EXPECT_EQ(err.find(line), err.rfind(line)) << err;
}

}  // namespace
