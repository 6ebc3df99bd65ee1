// The card layer: save names in Shift-JIS (judged by the system's iconv), the checksums, the
// card file letters, careers and replays written to and loaded from real save files, the save
// counter and the newest career at start-up, an imported .mcs save, the disc's demo replays and
// the card library's start.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/game/players.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "runtime/bios/bios_events.h"
#include "runtime/saves/saves.h"
#include "tests/game/frontend/frontend_test.h"
#include "tests/support/unix_command.h"
#include "tools/make_career_image/career_image_writer.h"
#include "tools/make_mcs/mcs_writer.h"
#include "tools/make_replay_image/replay_image_writer.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

// Shift-JIS bytes as UTF-8, by the system's iconv.
std::string sjis_to_utf8(const std::string& sjis, const std::string& dir) {
  const std::string in = dir + "/sjis.bin", out = dir + "/utf8.txt";
  write_file(in, sjis);
  const int rc = run_unix_command("iconv -f SHIFT_JIS -t UTF-8 " + shell_quoted(unix_path(in)) + " > " +
                                  shell_quoted(unix_path(out)));
  EXPECT_EQ(rc, 0);
  return read_file(out);
}

class CardLayer : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    saves_dir = test_temp_dir("card_saves");
    fs::remove_all(saves_dir);
    fs::create_directories(saves_dir);
    setenv("ZEPT_SAVE_DIR", saves_dir.c_str(), 1);
    saves_forget();
    for (s32 p = 0; p < 2; ++p) {
      buffers[p] = static_cast<u8*>(Mem_NewX(REPLAY_BUFFER_SIZE, 1, 1));
      std::memset(buffers[p], 0, REPLAY_BUFFER_SIZE);
      VideoInfo[p].buffer = psx_addr(buffers[p]);
    }
    Career_Init();
  }
  void TearDown() override {
    unsetenv("ZEPT_SAVE_DIR");
    saves_forget();
    FrontEndTest::TearDown();
  }
  static void name_entry(const char* name) {
    std::memset(GNameEntry, 0, sizeof GNameEntry);
    std::memcpy(GNameEntry, name, std::strlen(name));
  }
  // A career saved under a name, with its first word marking it.
  static s32 save_career(const char* name, u32 marker) {
    CareerData.word4 = marker;
    GSaveAction = SAVE_ACTION_CAREER;
    name_entry(name);
    return Card_Write(FILE_TYPE_CAREER, 1);
  }
  std::string career_file(const char* name) const { return saves_dir + "/Careers/" + name + ".career"; }
  std::string replay_file(const char* name) const { return saves_dir + "/Replays/" + name + ".replay"; }

  std::string saves_dir;
  u8* buffers[2] = {};
};

TEST_F(CardLayer, SaveNamesBecomeShiftJisAndBack) {
  struct Case {
    const char* entry;
    std::string sjis;  // what is written, terminator included when there is one
  };
  const Case cases[] = {
      {"ABC", std::string("\x82\x60\x82\x61\x82\x62\x00", 7)},
      {"AB   ", std::string("\x82\x60\x82\x61\x00", 5)},
      {"          ", std::string("\x81\x40\x00", 3)},
      {"A B", std::string("\x82\x60\x81\x40\x82\x61\x00", 7)},
      {"ABCDEFGHIJ", "\x82\x60\x82\x61\x82\x62\x82\x63\x82\x64\x82\x65\x82\x66\x82\x67\x82\x68\x82\x69"},
  };
  for (const Case& c : cases) {
    name_entry(c.entry);
    char out[24];
    std::memset(out, 0xEE, sizeof out);
    Front_SetSJISName(out);
    EXPECT_EQ(bytes_of(out, c.sjis.size()), c.sjis) << c.entry;
    EXPECT_EQ(static_cast<u8>(out[c.sjis.size()]), 0xEE) << c.entry << ": written past the name";
    char back[11];
    std::memset(back, 0, sizeof back);
    Front_ExtractASCIINameFromSJIS(out, back);
    std::string entry = c.entry;
    while (entry.size() > 1 && entry.back() == ' ') entry.pop_back();
    EXPECT_EQ(std::string(back), entry);
  }
  // An unknown lead byte ends the name without a terminator.
  char back[11] = "XXXXXXXXXX";
  Front_ExtractASCIINameFromSJIS("\x82\x60\x83\x40", back);
  EXPECT_EQ(std::string(back), "AXXXXXXXXX");
}

// A title's bytes from their hexadecimal digits, with the terminating zero unit.
std::string sjis_bytes(const std::string& hex) {
  std::string b;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) b += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return b + std::string(2, '\0');
}

TEST_F(CardLayer, ChecksumsAndCardFileLetters) {
  std::vector<u8> zeros(2560, 0);
  EXPECT_EQ(CalcChecksum(zeros.data(), 2560), 2560);
  std::vector<u8> ff(300, 0xFF);
  EXPECT_EQ(CalcChecksum(ff.data(), 300), (300 * 256) % 65536);

  struct Case {
    std::string title;
    const char* letters;
  };
  const Case cases[] = {
      {std::string(2, '\0'), "AA"},
      {std::string("\x82\x60\x00\x00", 4), "DA"},          // d = 0x60
      {std::string("\x82\x60\x82\x61\x00\x00", 6), "PB"},  // d = (0x60 << 2) ^ 0x61 = 0x1e1
      {std::string("\x81\x1a\x00\x00", 4), "A0"},          // 26 and on become digits
      // Whole titles, where d >> 10 adds in from the third unit on: "ＺＥＰＴ　ＣＡＲＥＥＲ　ー　ＡＢＣ"
      // gives d = 0xf845 (0x5ce6 without that term), "ＺＥＰＴ　ＶＩＤＥＯ　ー　ＶＩＤＥＯ　Ａ"
      // d = 0x89a0 (0x8d80).
      {sjis_bytes("82798264826f827381408262826082718264826482718140815b8140826082618262"), "CF"},
      {sjis_bytes("82798264826f827381408275826882638264826e8140815b81408275826882638264826e81408260"), "NA"},
  };
  for (const Case& c : cases) {
    char out[3] = {};
    SetSJISChecksum(c.title.c_str(), out);
    EXPECT_STREQ(out, c.letters);
  }
}

TEST_F(CardLayer, CareerSaveWritesHeaderAndCareerAndLoadsBack) {
  CareerData.records[3].tapes = 17;
  ASSERT_EQ(save_career("ABC", 0x1234), 0);
  // The host got two spans: the 128-byte header and the 2560 career bytes.
  const std::string file = read_file(career_file("ABC"));
  ASSERT_EQ(file.size(), 16u + 128 + 2560);
  EXPECT_EQ(file.substr(16, 128), bytes_of(buffers[0] + 512, 128));
  EXPECT_EQ(file.substr(144), bytes_of(&CareerData, 2560));
  u16 sum;
  std::memcpy(&sum, buffers[0] + CHECKSUM_AT, 2);
  EXPECT_EQ(sum, CalcChecksum(&CareerData, 2560));
  // The card header: "SC", the flag, the blocks, the title, the file letters.
  EXPECT_EQ(bytes_of(buffers[0], 4), std::string("SC\x11\x01", 4));
  EXPECT_EQ(sjis_to_utf8(std::string(reinterpret_cast<char*>(buffers[0] + 4)), saves_dir),
            "ＺＥＰＴ　ＣＡＲＥＥＲ　ー　ＡＢＣ");
  char letters[3] = {};
  SetSJISChecksum(reinterpret_cast<char*>(buffers[0] + 4), letters);
  EXPECT_EQ(std::string(GCardFileName), std::string("bu00:BAKVXM-04417ZEPTG") + letters);

  CareerData.records[3].tapes = 0;
  Card_SetSelectedFile("ABC");
  u8* image = static_cast<u8*>(Mem_NewX(CAREER_IMAGE_BYTES, 1, 1));
  ASSERT_EQ(Card_Load(FILE_TYPE_CAREER, image, nullptr), 0);
  SCareerData loaded;
  std::memcpy(&loaded, image + 640, sizeof loaded);
  EXPECT_EQ(loaded.records[3].tapes, 17);
  EXPECT_EQ(loaded.word4, 0x1234u);
  EXPECT_EQ(sjis_to_utf8(std::string(reinterpret_cast<char*>(image + 32)), saves_dir), "ＡＢＣ");

  // One flipped data byte: the load is an error.
  std::string damaged = file;
  damaged[16 + 128 + 100] ^= 0x40;
  write_file(career_file("ABC"), damaged);
  EXPECT_EQ(Card_Load(FILE_TYPE_CAREER, image, nullptr), 1);
  EXPECT_EQ(Card_Load(7, image, nullptr), 1);
}

// The tools' career images, which the roads' saves are made of: the title, checksum and block of
// the game's own save, a new career's block but for the high scores' random initials and
// skaters, and a save of one that the game loads (and refuses with a wrong checksum).
TEST_F(CardLayer, TheWritersCareerImagesAreTheGamesOwn) {
  CareerData.records[2].levels[3] = 0x9f;
  ASSERT_EQ(save_career("ABC", 0x1234), 0);
  const std::string made = career_image_build(CareerData, "ABC");
  ASSERT_EQ(made.size(), CAREER_IMAGE_BYTES);
  EXPECT_EQ(made.substr(0, offsetof(SCardHead, pad68)), bytes_of(buffers[0], offsetof(SCardHead, pad68)));
  EXPECT_EQ(made.substr(CHECKSUM_AT, 2), bytes_of(buffers[0] + CHECKSUM_AT, 2));
  EXPECT_EQ(made.substr(IMAGE_DATA_AT), bytes_of(&CareerData, CAREER_DATA_BYTES));

  Options_Init();
  Career_Init();
  SCareerData fresh = career_image_new();
  for (s32 row = 0; row < CAREER_LEVELS; ++row)
    for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
      SCOPED_TRACE(testing::Message() << "row " << row << " entry " << i);
      const SHighScoreEntry &game = CareerData.high_scores[row][i], &tool = fresh.high_scores[row][i];
      EXPECT_EQ(tool.score, game.score);
      EXPECT_EQ(std::strlen(tool.initials), 3u);
      // The game draws these at random.
      fresh.high_scores[row][i] = game;
    }
  // (A new career leaves the block's last bytes as they were.)
  EXPECT_EQ(bytes_of(&fresh, CAREER_CLEARED_BYTES), bytes_of(&CareerData, CAREER_CLEARED_BYTES));

  fresh.records[0].tapes = 9;
  for (const bool wrong : {false, true}) {
    SCOPED_TRACE(wrong);
    const std::string image = career_image_build(fresh, "TOOL", wrong);
    u8* staged = static_cast<u8*>(Mem_NewX(CAREER_IMAGE_BYTES, 1, 1));
    std::memcpy(staged, image.data(), image.size());
    const SaveSpan span{psx_addr(staged + CARD_HEAD_BYTES), CAREER_IMAGE_BYTES - CARD_HEAD_BYTES};
    ASSERT_EQ(saves_write(SAVE_CAREER, "TOOL", 1, &span), 1);
    Card_SetSelectedFile("TOOL");
    std::memset(staged, 0, CAREER_IMAGE_BYTES);
    ASSERT_EQ(Card_Load(FILE_TYPE_CAREER, staged, nullptr), wrong ? 1 : 0);
    if (!wrong) {
      EXPECT_EQ(bytes_of(staged + IMAGE_DATA_AT, CAREER_DATA_BYTES), bytes_of(&fresh, CAREER_DATA_BYTES));
    }
    Mem_Delete(staged);
  }
}

TEST_F(CardLayer, ReplaySaveOfTwoPlayersWritesFourSpansAndNeedsBothImages) {
  NumPlayers = 2;
  for (s32 p = 0; p < 2; ++p)
    for (u32 i = 640; i < REPLAY_IMAGE_BYTES; ++i) buffers[p][i] = static_cast<u8>(i * (p + 3));
  VideoInfo[0].frame_count = 321;
  GSaveAction = SAVE_ACTION_REPLAY;
  name_entry("VIDEO A");
  ASSERT_EQ(Card_Write(FILE_TYPE_REPLAY, 6), 0);
  const std::string file = read_file(replay_file("VIDEO A"));
  ASSERT_EQ(file.size(), 16u + 2 * (128 + 23936));
  EXPECT_EQ(file.substr(16, 128 + 23936), bytes_of(buffers[0] + 512, 128 + 23936));
  EXPECT_EQ(file.substr(16 + 128 + 23936), bytes_of(buffers[1] + 512, 128 + 23936));
  EXPECT_EQ(buffers[0][3], 6);
  EXPECT_EQ(sjis_to_utf8(std::string(reinterpret_cast<char*>(buffers[0] + 4)), saves_dir),
            "ＺＥＰＴ　ＶＩＤＥＯ　ー　ＶＩＤＥＯ　Ａ");

  std::memset(buffers[0], 0, REPLAY_IMAGE_BYTES);
  std::memset(buffers[1], 0, REPLAY_IMAGE_BYTES);
  Card_SetSelectedFile("VIDEO A");
  ASSERT_EQ(Card_Load(FILE_TYPE_REPLAY, buffers[0], buffers[1]), 0);
  s32 frames;
  std::memcpy(&frames, buffers[0] + 512, 4);
  EXPECT_EQ(frames, 321);
  EXPECT_EQ(buffers[1][1000], static_cast<u8>(1000 * 4));
  // Player 2's stream damaged: the load is an error.
  std::string damaged = file;
  damaged[damaged.size() - 5] ^= 1;
  write_file(replay_file("VIDEO A"), damaged);
  EXPECT_EQ(Card_Load(FILE_TYPE_REPLAY, buffers[0], buffers[1]), 1);
  EXPECT_EQ(Card_Load(FILE_TYPE_REPLAY, buffers[0], nullptr), 0);
  // The header alone is not checked.
  EXPECT_EQ(Card_Load(FILE_TYPE_REPLAY_HEADER, buffers[0], nullptr), 0);
}

TEST_F(CardLayer, SaveCountersAndTheNewestCareerAtStartUp) {
  // Two careers with one counter (each saved while it was alone); the one listed later wins.
  ASSERT_EQ(save_career("ONE", 1), 0);
  fs::rename(career_file("ONE"), saves_dir + "/one.keep");
  ASSERT_EQ(save_career("TWO", 2), 0);
  fs::rename(saves_dir + "/one.keep", career_file("ONE"));
  const auto now = fs::file_time_type::clock::now();
  fs::last_write_time(career_file("ONE"), now);
  fs::last_write_time(career_file("TWO"), now - std::chrono::hours(1));
  Card_GetNextSaveNumber();
  EXPECT_EQ(GNextSaveNumber, 1);

  std::memset(CareerData.tail2512, 0x5A, sizeof CareerData.tail2512);
  CareerData.word4 = 0;
  EXPECT_EQ(Card_LoadNewestCareer(), 1);
  EXPECT_EQ(CareerData.word4, 2u);
  EXPECT_STREQ(GLoadedCareerName, "TWO");
  EXPECT_STREQ(saves_selected_name(), "TWO");
  EXPECT_EQ(GCareerLoaded, 1);
  EXPECT_EQ(GCareerSaved, 0);
  for (u8 b : CareerData.tail2512) ASSERT_EQ(b, 0x5A);

  // A third save gets the next counter and wins from then on.
  ASSERT_EQ(save_career("THREE", 3), 0);
  EXPECT_EQ(CareerData.save_counter, 1);
  fs::last_write_time(career_file("THREE"), now - std::chrono::hours(2));
  EXPECT_EQ(Card_LoadNewestCareer(), 1);
  EXPECT_EQ(CareerData.word4, 3u);
  Card_GetNextSaveNumber();
  EXPECT_EQ(GNextSaveNumber, 2);

  // A damaged save is skipped; with none left the career is a new one.
  fs::remove(career_file("ONE"));
  fs::remove(career_file("TWO"));
  std::string damaged = read_file(career_file("THREE"));
  damaged[200] ^= 1;
  write_file(career_file("THREE"), damaged);
  EXPECT_EQ(Card_LoadNewestCareer(), 0);
  EXPECT_EQ(CareerData.word4, 0u);
  EXPECT_EQ(GCareerLoaded, 0);
}

TEST_F(CardLayer, OutOfRangeCareerValuesTakeANewCareersValues) {
  CareerData.skater[0] = 200;
  CareerData.deck[1] = 8;
  CareerData.wheels[0] = 15;
  CareerData.trucks[1] = 9;
  CareerData.level_cursor = 77;
  CareerData.sfx_level = 99;
  CareerData.music_level = -3;
  CareerData.horse_length = 50;
  CareerData.high_scores[4][2].skater = 11;
  CareerData.skater[1] = 10;  // the hidden skater's slot is in range
  ASSERT_EQ(save_career("BAD", 9), 0);
  EXPECT_EQ(Card_LoadNewestCareer(), 1);
  const SCareerData& c = CareerData;
  EXPECT_EQ(c.word4, 9u);
  EXPECT_EQ(c.skater[0], 0);
  EXPECT_EQ(c.skater[1], 10);
  EXPECT_EQ(c.deck[1], 0);
  EXPECT_EQ(c.wheels[0], 0);
  EXPECT_EQ(c.trucks[1], 1);
  EXPECT_EQ(c.level_cursor, 0);
  EXPECT_EQ(c.sfx_level, 12);
  EXPECT_EQ(c.music_level, 0);
  EXPECT_EQ(c.horse_length, 5);
  EXPECT_STREQ(c.horse_word, "HORSE");
  EXPECT_EQ(c.high_scores[4][2].skater, 0);
  EXPECT_EQ(GPrefSfxLevel, 12);
}

TEST_F(CardLayer, AnImportedMcsCareerLoads) {
  SCareerData career = CareerData;
  career.word4 = 0xC0FFEE;
  std::vector<u8> data(128 + 2560, 0);
  std::memcpy(data.data() + 128, &career, 2560);
  const u16 sum = CalcChecksum(data.data() + 128, 2560);
  std::memcpy(data.data() + 54, &sum, 2);
  McsSpec spec;
  spec.kind_letter = 'G';
  spec.name = "MCS GAME";
  spec.data = data;
  const auto mcs = mcs_build(spec);
  write_file(saves_dir + "/game.mcs", std::string(mcs.begin(), mcs.end()));
  EXPECT_EQ(Card_LoadNewestCareer(), 1);
  EXPECT_EQ(CareerData.word4, 0xC0FFEEu);
  EXPECT_STREQ(GLoadedCareerName, "MCS GAME");
}

TEST_F(CardLayer, DemoReplaysFromTheDisc) {
  ReplayImageSpec one;
  one.frames = 77;
  one.skater[0] = 4;
  one.level = 2;
  one.game_mode = 2;
  one.highlights[0] = {5, 9, 300};
  one.stream[0] = std::vector<u8>(200, 0xFF);  // a checksum above 0x7fff
  ReplayImageSpec two = one;
  two.players = 2;
  two.skater[1] = 6;
  two.stream[1] = std::vector<u8>(10, 3);
  ReplayImageSpec damaged = one;
  damaged.wrong_checksum = true;
  use_data_files({{"DEMOA.REC", replay_image_build(one)},
                  {"DEMOB.REC", replay_image_build(two)},
                  {"DEMOC.REC", replay_image_build(damaged)},
                  {"DEMOD.REC", replay_image_build(one).substr(0, 24575)},
                  {"DEMOE.REC", replay_image_build(one).substr(0, 639)},
                  {"DEMOF.REC", replay_image_build(two).substr(0, 30000)}});
  EXPECT_GE(CalcChecksum(replay_image_build(one).data() + 640, REPLAY_DATA_BYTES), 0x8000);

  // The header's words go to the restart data and player 1's replay state.
  EXPECT_EQ(Card_GetReplayInfoFromCD("demoA.rec"), 1);
  EXPECT_EQ(ReplayPlayers, 1);
  EXPECT_EQ(ReplaySetup[0], 4);
  EXPECT_EQ(ReplaySetup[2], 2);
  EXPECT_EQ(ReplaySetup[3], 2);
  EXPECT_EQ(VideoInfo[0].frame_count, 77);
  EXPECT_EQ(VideoInfo[0].highlights[0].score, 300);
  EXPECT_EQ(Card_GetReplayInfoFromCD("demoB.rec"), 2);
  EXPECT_EQ(ReplaySetup[1], 6);
  EXPECT_EQ(Card_GetReplayInfoFromCD("demoE.rec"), 0);
  EXPECT_EQ(ReplayPlayers, 0);
  EXPECT_EQ(ReplaySetup[0], -1);

  struct Case {
    const char* name;
    s32 result;
    bool second_copied;
    bool checksum_line;
  };
  const Case cases[] = {
      {"demoA.rec", 0, false, false},  // one player: image2 is left alone
      {"demoB.rec", 0, true, false},
      {"demoC.rec", 0, false, true},   // a wrong checksum only prints its line
      {"demoD.rec", 1, false, false},  // shorter than one image
      {"demoF.rec", 1, false, false},  // two players, shorter than two images
  };
  for (const Case& c : cases) {
    std::memset(buffers[1], 0xAB, REPLAY_IMAGE_BYTES);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Card_LoadReplayFromCD(buffers[0], buffers[1], c.name), c.result) << c.name;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Checksum error for 1P in Card_LoadReplayFromCD()") != std::string::npos, c.checksum_line)
        << c.name << log;
    EXPECT_EQ(buffers[1][700] != 0xAB, c.second_copied) << c.name;
  }
  Card_LoadReplayFromCD(buffers[0], buffers[1], "demoB.rec");
  EXPECT_EQ(bytes_of(buffers[1], REPLAY_IMAGE_BYTES), replay_image_build(two).substr(REPLAY_IMAGE_BYTES));
}

TEST_F(CardLayer, CardStartOpensEightEventsAndTheCardIsReady) {
  constexpr u32 kSpecs[4] = {4, 0x8000, 0x100, 0x2000};
  for (auto& e : bios_events) e = {};
  GCardStatus = 0;
  at::Card_Init(1);
  for (s32 i = 0; i < 8; ++i) {
    ASSERT_TRUE(bios_event_handle_valid(GCardEvents[i])) << i;
    const BiosEvent& e = bios_events[GCardEvents[i] & 31];
    EXPECT_EQ(e.event_class, i < 4 ? 0xf4000001u : 0xf0000011u);
    EXPECT_EQ(e.spec, kSpecs[i % 4]);
    EXPECT_EQ(e.mode, 0x2000u);
    EXPECT_TRUE(e.enabled);
  }
  EXPECT_EQ(Card_CheckStatus(0, 0), 1);
  EXPECT_EQ(GCardStatus, 1);
}

}  // namespace
