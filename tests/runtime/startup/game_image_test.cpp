/*
 * Checks the steps from a disc's boot line to a game image ready to run: reading the executable's
 * name from SYSTEM.CNF text, refusing damaged executables, then placing a good one and setting up
 * heap and stack. Placement has to come before the set-up, which clears uninitialised data inside
 * the placed image. The set-up takes its sizes from the global psx_ram_end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/bios/bios_heap.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/game_image.h"
#include "runtime/startup/startup.h"
#include "tests/support/ps1_disc_fixture.h"
#include "tests/support/psx_test_memory.h"

TEST(SystemCnf, BootNameToleratesSpacesCaseAndVersion) {
  struct Case {
    const char* text;
    const char* name;  // null: no BOOT line
  } cases[] = {
      {"BOOT = cdrom:\\SLUS_000.00;1\r\nTCB = 4\r\n", "SLUS_000.00"},
      {"BOOT=cdrom:\\SLUS_000.00;1", "SLUS_000.00"},
      {"  boot =  CDROM:SLUS_000.00\n", "SLUS_000.00"},
      {"TCB = 4\nBOOT = cdrom0:\\MAIN.EXE;1\n", "MAIN.EXE"},
      {"BOOT = cdrom:\\DIR\\GAME.EXE;1", "DIR\\GAME.EXE"},
      {"TCB = 4\nEVENT = 10\n", nullptr},
      {"BOOT =\n", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    char name[64];
    bool found = system_cnf_boot_name(c.text, std::strlen(c.text), name, sizeof name);
    EXPECT_EQ(found, c.name != nullptr) << c.text;
    if (found && c.name) {
      EXPECT_STREQ(name, c.name) << c.text;
    }
  }
  char tiny[4];
  // The name needs 12 bytes with its terminator, so a 4-byte buffer makes the call fail.
  EXPECT_FALSE(system_cnf_boot_name("BOOT = cdrom:\\SLUS_000.00;1", 27, tiny, sizeof tiny)) << "never a cut name";
}

TEST(GameImage, ChecksTheExecutableBeforePlacingIt) {
  const char* faults[] = {"magic", "address", "size", "stack", "ram", "short"};
  for (const char* fault : faults) {
    std::string exe = test_game_exe(fault);
    ASSERT_FALSE(exe.empty());
    const char* why = nullptr;
    EXPECT_FALSE(game_image_check(reinterpret_cast<const u8*>(exe.data()), exe.size(), &why)) << fault;
    EXPECT_NE(why, nullptr) << fault;
  }
  const char* why = nullptr;
  // The right magic alone, with no header behind it, must be refused by its length.
  EXPECT_FALSE(game_image_check(reinterpret_cast<const u8*>("PS-X EXE"), 8, &why));
}

TEST(GameImage, ImageDataSurvivesAndUninitialisedDataIsCleared) {
  std::string exe = test_game_exe();
  ASSERT_FALSE(exe.empty());
  const char* why = nullptr;
  ASSERT_TRUE(game_image_place(reinterpret_cast<const u8*>(exe.data()), exe.size(), &why)) << why;
  EXPECT_EQ(psx_ref<u32>(0x80010100), 0x600DF00Du);
  // Placement leaves this filler in place, so the zero read at the end proves that the set-up
  // cleared it.
  EXPECT_EQ(psx_ref<u32>(0x800D3000), 0xBADBADBAu);

  // For RAM ending at 80200000 the stack pointer is 8 bytes lower, and the heap's 0011b6ac bytes
  // from 800dc950 reach 801f7ffc.
  struct Case {
    u32 ram_end, size, sp;
  } cases[] = {{0x80200000, 0x0011B6AC, 0x801FFFF8}, {0x80800000, 0x0071B6AC, 0x807FFFF8}};
  for (const Case& c : cases) {
    psx_ram_end = c.ram_end;
    testing::internal::CaptureStderr();
    heap_and_stack_set_up();
    std::string out = testing::internal::GetCapturedStderr();
    char expected[80];
    std::snprintf(expected, sizeof expected, "heap 800dc950 size %08x, PS1 stack %08x\n", c.size, c.sp);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(mips_regs.r[MipsRegisters::sp], c.sp);
    EXPECT_EQ(mips_regs.r[MipsRegisters::gp], 0x800D1080u);
    EXPECT_EQ(bios_heap.start, 0x800DC950u);
    // 0011b6ac rounds down to 0011b6a8, so the first case ends at 801f7ff8.
    EXPECT_EQ(bios_heap.end, 0x800DC950u + (c.size & ~7u));  // whole 8-byte blocks
  }
  // Back to 2 MB, since the RAM end is shared with other tests.
  psx_ram_end = 0x80200000;
  EXPECT_EQ(psx_ref<u32>(0x800D3000), 0u);
  EXPECT_EQ(psx_ref<u32>(0x80010100), 0x600DF00Du);
}
