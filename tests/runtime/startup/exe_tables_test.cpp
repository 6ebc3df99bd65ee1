// The walks of the executable's tables: the synthetic executable's tables pass, and a word that
// points outside RAM (or at a text that never ends) is refused, naming its table and the word,
// before anything follows it; placing such an executable fails with that reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/engine/game/game.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/exe_tables.h"
#include "runtime/startup/game_image.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"

namespace {

// Each check starts from a fresh image, because a bad word left by an earlier case would still be
// found by the next walk.
void seed_all() {
  psx_test_clear(PSX_IMAGE_BASE, PSX_IMAGE_SIZE);
  game_image_seed_all();
}

TEST(ExeTables, TheSyntheticExecutablesTablesPass) {
  seed_all();
  EXPECT_EQ(exe_tables_problem(), nullptr);
  // A floor on the count, so the pass above cannot come from walking an empty list.
  EXPECT_GE(exe_table_count(), 15u);
}

TEST(ExeTables, AWordOutsideRamIsRefusedNamingItsTable) {
  const u32 level_file_name = GLevelTable_addr + 3 * sizeof(GLevelRecord) + offsetof(GLevelRecord, file_name);
  const u32 roster_board = Roster_addr + 2 * sizeof(SRosterRecord) + offsetof(SRosterRecord, boards) +
                           5 * sizeof(SRosterBoard) + offsetof(SRosterBoard, name);
  // problem is the expected start of the message. The values probe both sides of RAM: 80200000 is
  // the first address past 2 MB at 80000000, while 1f800000 and 00001000 lie below that base.
  struct Case {
    u32 at, value;
    const char* problem;
  } cases[] = {
      {0x800be480, 0x7fffffff, "has a damaged file-set table: the word at 800be480 holds 7fffffff, outside RAM"},
      {0x800a7220, 0x80200000,
       "has a damaged table of the effects' animation names: the word at 800a7220 holds 80200000, outside RAM"},
      {level_file_name, 0x00001000, "has a damaged level table"},
      {roster_board, 0xfffffff0, "has a damaged roster"},
      {0x800a8258 + 4, 0x1f800000, "has a damaged gap table: the word at 800a825c holds 1f800000, outside RAM"},
  };
  for (const Case& c : cases) {
    seed_all();
    psx_ref<u32>(c.at) = c.value;
    const char* problem = exe_tables_problem();
    ASSERT_NE(problem, nullptr) << std::hex << c.at;
    EXPECT_EQ(std::string(problem).rfind(c.problem, 0), 0u) << problem;
  }
}

TEST(ExeTables, ATextRunningToTheEndOfRamIsRefused) {
  seed_all();
  // With RAM ending at 80200000 the text starts at 801ffff0, and its 16 bytes leave no room for a
  // terminator.
  const u32 ram_end = psx_ram_end, text = ram_end - 16;
  std::memset(psx_ptr(text), 'x', 16);
  psx_ref<u32>(0x800a7224) = text;
  const char* problem = exe_tables_problem();
  ASSERT_NE(problem, nullptr);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "has a damaged table of the effects' animation names: the word at 800a7224 holds %08x, a text that "
                "runs to the end of RAM",
                text);
  EXPECT_STREQ(problem, expected);
  // A zero in the very last byte is enough: 15 characters and their terminator still fit.
  psx_ref<u8>(ram_end - 1) = 0;  // now it ends
  EXPECT_EQ(exe_tables_problem(), nullptr);
  // seed_all clears only the image's own range, so these bytes are wiped by hand.
  std::memset(psx_ptr(text), 0, 16);
}

TEST(ExeTables, ADamagedExecutableIsNotPlaced) {
  // The test executable's header with the synthetic image.
  std::string exe = test_game_exe();
  ASSERT_FALSE(exe.empty());
  seed_all();
  // The seeded tables go in behind the header, so the first placement succeeds and the later
  // refusal can only come from the one changed word.
  exe.replace(PSX_EXE_HEADER_SIZE, PSX_IMAGE_SIZE, psx_ptr<const char>(PSX_IMAGE_BASE), PSX_IMAGE_SIZE);
  const char* why = nullptr;
  ASSERT_TRUE(game_image_place(reinterpret_cast<const u8*>(exe.data()), exe.size(), &why)) << why;
  const u32 bad = 0x7fffffff;
  // File offset of a RAM address: its distance from the image base, plus the header.
  std::memcpy(&exe[PSX_EXE_HEADER_SIZE + (0x800be480 - PSX_IMAGE_BASE)], &bad, 4);
  EXPECT_FALSE(game_image_place(reinterpret_cast<const u8*>(exe.data()), exe.size(), &why));
  EXPECT_STREQ(why, "has a damaged file-set table: the word at 800be480 holds 7fffffff, outside RAM");
}

}  // namespace
