// Player set-up, creation and the end of a run: textures of the chosen boards and wheels,
// the run's counters and fonts, the skaters with their cameras, and the graffiti tallies.
#include <string>
#include <vector>

#include "game/engine/text/text.h"
#include "game/engine/texture/texture.h"
#include "game/play/career/career.h"
#include "game/play/tips/tips.h"
#include "tests/game/engine/game/game_test.h"
#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "tests/support/run_program.h"
#include "tools/game_image/game_tables.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

// The names ReplaceTexture is given for textures the level has (not in video memory here, so it
// says which name it did not show).
std::vector<std::string> replaced_names(const std::string& log) {
  // Each match of the key is parsed into a checksum and a name, which are joined with a space. The
  // scan widths of 8 and 63 leave room for the terminating zero in the two buffers. A message that
  // does not yield both fields is skipped. The search then resumes after the key, since searching
  // again from the same position would find the same match for ever.
  std::vector<std::string> names;
  const std::string key = "bmp: texture ";
  for (std::size_t at = 0; (at = log.find(key, at)) != std::string::npos; at += key.size()) {
    char checksum[9] = {}, name[64] = {};
    if (std::sscanf(log.c_str() + at + key.size(), "%8s is not in video memory; %63s", checksum, name) == 2)
      names.push_back(std::string(checksum) + " " + name);
  }
  return names;
}
// These lists are at namespace level because a redirect takes a plain function pointer, which has
// no fixture to write to. They outlive a test, so SetUp has to clear them.
std::vector<std::string> models;
void note_model(CRindo* s, const char* name) { models.push_back(name); }
// Each entry pairs the skater's PS1 address with the player number passed, so a test can check
// both the order of the calls and which skater got which number.
std::vector<std::pair<u32, s32>> stats;
void note_stats(CRindo* s, s32 player) { stats.push_back({psx_addr(s), player}); }

// The fixture lets the real set-up and creation code run, but takes over the calls whose arguments
// or order the tests compare. Tests read the results from the models and stats lists, the call
// recorder and the game's globals.
class Players : public EngineTest {
 protected:
  CallRecorder calls;
  void SetUp() override {
    EngineTest::SetUp();
    models.clear();
    stats.clear();
    serve_test_fonts();
    use_test_objects();
    // With these two redirects, the model and stats calls only note their arguments. The skaters a
    // test sees therefore carry what Game_CreatePlayers itself wrote.
    psx_test_redirect(at::CRindo_InitItem.address, &note_model);
    psx_test_redirect(at::CRindo_GetStats.address, &note_stats);
    calls.watch<at::TrickTips_Init.address, at::CCamera_StartCompetitionIntro.address>();
  }
  // A level texture for each checksum of the roster rows.
  static void level_textures(std::initializer_list<s32> rows) {
    // Each roster row gets three textures: its board and its two wheel textures. ReplaceTexture
    // has to find them by checksum, so they are hung in the same hash buckets the game uses.
    for (s32 row : rows)
      for (u32 checksum : {synthetic_board_checksum(row), synthetic_wheel_checksum(row, 0), synthetic_wheel_checksum(row, 1)}) {
        Texture* t = test_record<Texture>();
        t->checksum = checksum;
        // The old head of the bucket becomes the new texture's next before the head is
        // overwritten. In the other order the texture would link to itself and the rest of the
        // chain would be lost. The mask picks a bucket from the low bits of the checksum, which
        // needs a power of two as the bucket count.
        t->next = TextureBuckets[checksum & (texture_bucket_count - 1)];
        TextureBuckets[checksum & (texture_bucket_count - 1)] = psx_addr(t);
      }
  }
  // This builds the same form as replaced_names returns, with the checksum padded to eight hex
  // digits: 0x1a2b and "x.bmp" give "00001a2b x.bmp".
  static std::string texture(u32 checksum, const char* name) {
    char text[96];
    std::snprintf(text, sizeof text, "%08x %s", checksum, name);
    return text;
  }
};

// The board name is built from the roster row plus one and the chosen deck, so row 0 with deck 2
// gives B_sk01bd2 and row 4 with deck 7 gives B_sk05bd7. Wheels depend on the choice alone: 11 is
// red_01 and 0 is blue01, each with a W_ and a WT texture. The lists are compared in order, so
// both boards must be replaced before any wheels.
TEST_F(Players, SetUpReplacesTheChosenBoardAndWheelTextures) {
  NumPlayers = 2;
  Player1Skater = 0;
  Player2Skater = 4;
  CareerData.deck[0] = 2;
  CareerData.deck[1] = 7;
  CareerData.wheels[0] = 11;
  CareerData.wheels[1] = 0;
  level_textures({0, 4});
  testing::internal::CaptureStderr();
  Game_SetupPlayers();
  EXPECT_EQ(replaced_names(testing::internal::GetCapturedStderr()), (std::vector<std::string>{
                          texture(synthetic_board_checksum(0), "B_sk01bd2.bmp"),
                          texture(synthetic_board_checksum(4), "B_sk05bd7.bmp"),
                          texture(synthetic_wheel_checksum(0, 0), "W_red_01.bmp"),
                          texture(synthetic_wheel_checksum(0, 1), "WTred_01.bmp"),
                          texture(synthetic_wheel_checksum(4, 0), "W_blue01.bmp"),
                          texture(synthetic_wheel_checksum(4, 1), "WTblue01.bmp"),
                      }));
}

TEST_F(Players, ChoicesOutsideTheirTablesTakeTheFirstEntry) {
  // Both bytes come from saved careers.
  CareerData.deck[0] = 8;
  // Deck 7 is still accepted in the test above, while 8 falls back to deck 0. Wheel choice 200
  // likewise gives the blue01 pair that choice 0 gives.
  CareerData.wheels[0] = 200;
  level_textures({0});
  testing::internal::CaptureStderr();
  Game_SetupPlayers();
  EXPECT_EQ(replaced_names(testing::internal::GetCapturedStderr()), (std::vector<std::string>{
                          texture(synthetic_board_checksum(0), "B_sk01bd0.bmp"),
                          texture(synthetic_wheel_checksum(0, 0), "W_blue01.bmp"),
                          texture(synthetic_wheel_checksum(0, 1), "WTblue01.bmp"),
                      }));
}

TEST_F(Players, SetUpClearsTheRunAndLoadsItsFonts) {
  // The fields below are first given values that differ from the expected ones, so the checks hold
  // only if Game_SetupPlayers writes them.
  ViewsQuarters[1].fov_factor = 1;
  VblankCount = 500;
  GameClock = 400;
  LogicTick = 7;
  RunOver = 1;
  EndCode = 8;
  RunClearedByte = 3;
  Controls[0].button[PAD_OLLIE].held = 1;
  Game_SetupPlayers();
  EXPECT_EQ(ViewSingle.fov_factor, 3413);
  EXPECT_EQ(ViewsAboveBelow[1].fov_factor, 3413);
  EXPECT_EQ(ViewsSideBySide[0].fov_factor, 2275);
  EXPECT_EQ(ViewsQuarters[1].fov_factor, 2275);
  EXPECT_EQ(VblankCount, 0u);
  EXPECT_EQ(GameClock, 0);
  EXPECT_EQ(LogicTick, 0);
  EXPECT_EQ(RunOver, 0);
  EXPECT_EQ(EndCode, 0);
  EXPECT_EQ(RunClearedByte, 0);
  EXPECT_EQ(Controls[0].button[PAD_OLLIE].held, 0);
  // The first word of the random state has one fixed value after set-up, whatever was drawn
  // before.
  EXPECT_EQ(RandomState[0], 0x12A6CC58);
  // The order of loading decides the slot numbers: the first font opened gets slot 0, the next 1
  // and the last 2. The slots are then asserted because the checks below index FontSlots with
  // those numbers.
  EXPECT_EQ(TestFiles::opened, (std::vector<std::string>{"time.fnt", "score.fnt", "ingame1.fnt"}));
  ASSERT_EQ(FontSlotTime, 0);
  ASSERT_EQ(FontSlotScore, 1);
  ASSERT_EQ(FontSlotIngame1, 2);
  // The time and score fonts take their gap and shadow from their first glyph and its advance
  // for every glyph; the in-game font has gap 2, shadow 2 and each glyph's own advance.
  for (s32 slot : {0, 1}) {
    // Both values come from the first glyph's width by shifting: a width of 12 would give a gap of
    // 3 and a shadow of 6. The loop starts at glyph 1 because glyph 0 supplies the advance that
    // the others are compared with.
    const FontSlot& f = FontSlots[slot];
    const FontGlyph* g = psx_ptr<const FontGlyph>(f.glyphs);
    EXPECT_EQ(f.gap, g[0].width >> 2) << slot;
    EXPECT_EQ(f.shadow, g[0].width >> 1) << slot;
    for (s32 i = 1; i < f.count; ++i) EXPECT_EQ(g[i].advance, g[0].advance) << slot << " " << i;
  }
  EXPECT_STREQ(FontSlots[2].name, "ingame1.fnt");
  EXPECT_EQ(FontSlots[2].gap, 2);
  EXPECT_EQ(FontSlots[2].shadow, 2);
}

// Both players choose the same roster row, so whatever differs between the two skaters comes from
// the player number and not from the roster. The partner links must point both ways, and each
// skater needs its own attributes and camera.
TEST_F(Players, TwoPlayersGetPartneredSkatersWithTheirOwnCameras) {
  NumPlayers = 2;
  GameMode = 2;
  Player1Skater = kSyntheticExtraFlagRow;  // Goofy, with the extra flag
  Player2Skater = kSyntheticExtraFlagRow;
  Game_CreatePlayers();
  CRindo* a = Skater1;
  CRindo* b = Skater2;
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->partner, b);
  EXPECT_EQ(b->partner, a);
  EXPECT_EQ(a->player, 0);
  EXPECT_EQ(b->player, 1);
  EXPECT_EQ(psx_addr(a->attributes), Player1Attributes_addr);
  EXPECT_EQ(psx_addr(b->attributes), Player2Attributes_addr);
  ASSERT_NE(a->camera, nullptr);
  ASSERT_NE(b->camera, a->camera);
  EXPECT_EQ(a->camera->followed, a);
  EXPECT_EQ(a->camera->mode, CAMERA_NORMAL);
  EXPECT_EQ(b->camera->mode, CAMERA_NORMAL);
  // Two skaters get the model name ending in L. The horse test below also has NumPlayers at 2 but
  // creates one skater, and gets a name without the L.
  EXPECT_EQ(models, (std::vector<std::string>{"SKATER2L", "SKATER2L"}));
  EXPECT_EQ(stats, (std::vector<std::pair<u32, s32>>{{psx_addr(a), 0}, {psx_addr(b), 1}}));
  EXPECT_EQ(a->hidden_parts, RINDO_EXTRA_PART) << "the roster's flag goes to the first skater only";
  EXPECT_EQ(b->hidden_parts, 0u);
  EXPECT_EQ(a->display_flags & RINDO_REGULAR_STANCE, 0u);
  // The tips are set up once for the pair, not once for each skater.
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"TrickTips_Init"}));
}

TEST_F(Players, HorseHasOneSkaterOfThePlayerWhoseTurnItIs) {
  NumPlayers = 2;
  GameMode = GAMEMODE_HORSE;
  Player1Skater = 3;
  Player2Skater = 6;  // Regular
  // Turn 1 selects the second player's choice, so the only skater is row 6 with model SKATER7, and
  // it is held in Skater1. Code that handles this mode must expect Skater2 and the partner link to
  // be null even though NumPlayers is 2.
  HorseTurn = 1;
  Game_CreatePlayers();
  EXPECT_EQ(Skater2, nullptr);
  EXPECT_EQ(Skater1->roster_row, 6);
  EXPECT_EQ(models, (std::vector<std::string>{"SKATER7"}));
  EXPECT_EQ(Skater1->display_flags & RINDO_REGULAR_STANCE, RINDO_REGULAR_STANCE);
  EXPECT_EQ(Skater1->partner, nullptr);
}

// With the Dreamcast edition's data, a skater whose front-end model is not among the files
// shows its game model; one whose model is there, and any roster with the PlayStation's data,
// stays as it is.
TEST_F(Players, DreamcastSkatersWithoutAFrontEndModelShowTheirGameModel) {
  const std::string dir = test_temp_dir("Data");
  // Only row 0's front-end model is written to the folder, which makes it the one row whose name
  // must survive.
  ASSERT_TRUE(write_file(dir + "/" + image_string(Roster[0].frontend_model) + ".PSX", "x"));
  // The variable has to be set before the index is built, so that the index covers the temporary
  // folder.
  setenv("ZEPT_DATA_DIR", dir.c_str(), 1);
  data_folder_forget();
  data_index_build();
  // Both columns are copied first because the function rewrites Roster in place, and the old
  // values are needed for comparison.
  std::vector<u32> frontend, model;
  for (const SRosterRecord& r : Roster) frontend.push_back(r.frontend_model), model.push_back(r.model_1p);
  // If row 1 had the same name in both columns, a replaced entry would look just like a kept one.
  ASSERT_NE(frontend[1], model[1]);
  data_set_dreamcast(false);
  roster_use_game_models_for_missing_frontend_models();
  for (s32 i = 0; i < ROSTER_ROWS; ++i) EXPECT_EQ(Roster[i].frontend_model, frontend[i]) << i;
  data_set_dreamcast(true);
  roster_use_game_models_for_missing_frontend_models();
  EXPECT_EQ(Roster[0].frontend_model, frontend[0]) << "its front-end model is there";
  for (s32 i = 1; i < ROSTER_ROWS; ++i) {
    // A row whose front-end name is null or empty has nothing to look for, so it keeps its value
    // instead of taking the game model.
    const bool named = frontend[i] && psx_ptr<const char>(frontend[i])[0];
    EXPECT_EQ(Roster[i].frontend_model, named ? model[i] : frontend[i]) << i;
  }
  // The edition flag and the environment variable belong to the whole process, so they are put
  // back for the tests that run after this one.
  data_set_dreamcast(false);
  unsetenv("ZEPT_DATA_DIR");
  data_folder_forget();
}

TEST_F(Players, RowsAndNamesOutsideTheTablesReadTheFirstRowOrNothing) {
  // Row 40 falls back to row 0, whose model is SKATER1. That row's stance pointer lies outside
  // RAM, and the regular stance bit then stays clear.
  Player1Skater = 40;
  Roster[0].stance = 0x12345678;  // not in RAM
  Game_CreatePlayers();
  EXPECT_EQ(models, (std::vector<std::string>{"SKATER1"}));
  EXPECT_EQ(Skater1->display_flags & RINDO_REGULAR_STANCE, 0u);
  // A null model pointer becomes an empty name, not a null one. The same call must also get
  // through with a level index of 77.
  Roster[0].model_1p = 0;
  LevelIndex = 77;
  Game_CreatePlayers();
  EXPECT_EQ(models.back(), "");
}

TEST_F(Players, ACareerCompetitionStartsWithTheIntroUnlessAReplayPlays) {
  GameMode = GAMEMODE_CAREER;
  LevelIndex = 3;
  Game_CreatePlayers();
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"TrickTips_Init", "CCamera::StartCompetitionIntro"}));
  // The recorder keeps adding names, so it is emptied before the second creation. The only change
  // after that is ReplayPlayers at -1, which is enough to leave out the intro.
  calls.clear();
  ReplayPlayers = -1;
  Game_CreatePlayers();
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"TrickTips_Init"}));
}

TEST_F(Players, GraffitiTalliesTheWinnerAndTheLoser) {
  NumPlayers = 2;
  GameMode = GAMEMODE_GRAFFITI;
  Game_CreatePlayers();
  // The initialisers stand for wins, losses, streak and best. The winner comes in on a losing
  // streak of -2 and the loser on a winning streak of 2, so both streaks must change sign.
  GraffitiTallies[0] = {1, 4, -2, 20};
  GraffitiTallies[1] = {4, 1, 2, 30};
  Skater1->graffiti_count = 25;
  Skater2->graffiti_count = 12;
  Game_Over();
  EXPECT_EQ(GraffitiTallies[0].wins, 2);
  // A win after losses starts again at 1 instead of adding one to -2, and a loss after wins starts
  // at -1. The best count only rises: 25 replaces 20, while 12 leaves 30 alone.
  EXPECT_EQ(GraffitiTallies[0].streak, 1);
  EXPECT_EQ(GraffitiTallies[0].best, 25);
  EXPECT_EQ(GraffitiTallies[1].losses, 2);
  EXPECT_EQ(GraffitiTallies[1].streak, -1);
  EXPECT_EQ(GraffitiTallies[1].best, 30);
  EXPECT_EQ(RunOver, 1);
  EXPECT_EQ(RunOverCountdown, 80);
  EXPECT_EQ(RunOverOrbitStep, 64);
  // A tie, in the next round, changes nothing.
  RunOver = 0;
  const SGraffitiTally before[2] = {GraffitiTallies[0], GraffitiTallies[1]};
  Skater2->graffiti_count = 25;
  Game_Over();
  EXPECT_EQ(std::memcmp(before, &GraffitiTallies[0], sizeof before), 0);
}

TEST_F(Players, AGraffitiRoundIsTalliedOnceHoweverOftenItsRunEnds) {
  NumPlayers = 2;
  GameMode = GAMEMODE_GRAFFITI;
  Game_CreatePlayers();
  GraffitiTallies[0] = GraffitiTallies[1] = {};
  Skater1->graffiti_count = 1;
  Skater2->graffiti_count = 0;
  Game_Over();  // the time runs out
  // 30 differs from the 80 that the first call sets, so a second call that restarted the countdown
  // would show.
  RunOverCountdown = 30;
  Game_Over();  // End Run from the pause menu during the run-end countdown
  EXPECT_EQ(GraffitiTallies[0].wins, 1);
  EXPECT_EQ(GraffitiTallies[0].streak, 1);
  EXPECT_EQ(GraffitiTallies[1].losses, 1);
  EXPECT_EQ(GraffitiTallies[1].streak, -1);
  EXPECT_EQ(RunOverCountdown, 30);
}

// With one skater Skater2 is null, so ending the run must not reach through it. The second call
// finds RunOver set and leaves the countdown at 12.
TEST_F(Players, TheRunEndsOnceWithOrWithoutASecondSkater) {
  Game_CreatePlayers();
  ASSERT_EQ(Skater2, nullptr);
  Game_Over();  // one view: no second skater to stop spinning
  EXPECT_EQ(RunOver, 1);
  RunOverCountdown = 12;
  Game_Over();
  EXPECT_EQ(RunOverCountdown, 12);
}

}  // namespace
