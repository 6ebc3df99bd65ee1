// Register-move rules and command edge cases that the game leans on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gpu/gte/gte.h"

namespace {

// LZCR is the length of the run of top bits equal to bit 31, ones as well as zeros: 0xFFFF0000 and
// 0x0000FFFF both give 16, and 0x40000000 gives 1.
TEST(GteRegisters, LeadingBitCount) {
  struct Case { u32 value, lzcr; } cases[] = {
      {0, 32}, {0xFFFFFFFF, 32}, {0x80000000, 1}, {1, 31}, {0x40000000, 1}, {0xFFFF0000, 16}, {0x0000FFFF, 16},
  };
  gte_reset();
  for (const Case& c : cases) {
    gte_mtc2(30, c.value);
    EXPECT_EQ(gte_mfc2(30), c.value);
    EXPECT_EQ(gte_mfc2(31), c.lzcr) << std::hex << c.value;
    gte_mtc2(31, 7);  // read-only
    EXPECT_EQ(gte_mfc2(31), c.lzcr);
  }
}

// Writing IRGB spreads each 5-bit channel into IR1 to IR3, 31 << 7 = 0xF80. Reading ORGB goes the
// other way from the current IR values, dividing by 0x80 and clamping to 0..31, so 0x7F reads as
// 0, 0x7FFF as 31 and negatives as 0.
TEST(GteRegisters, PackedColourAndSaturatedReadBack) {
  gte_reset();
  gte_mtc2(28, 0x7FFF);  // IRGB: five bits per channel, shifted up 7
  EXPECT_EQ(gte_mfc2(9), 0xF80u);
  EXPECT_EQ(gte_mfc2(10), 0xF80u);
  EXPECT_EQ(gte_mfc2(11), 0xF80u);
  EXPECT_EQ(gte_mfc2(29), 0x7FFFu);
  struct Case { s16 ir1; u32 bits; } cases[] = {{-1, 0}, {0x7F, 0}, {0x80, 1}, {0xF80, 31}, {0x7FFF, 31}, {-0x8000, 0}};
  for (const Case& c : cases) {
    gte_mtc2(9, static_cast<u16>(c.ir1));
    EXPECT_EQ(gte_mfc2(29) & 0x1F, c.bits) << c.ir1;
  }
  gte_mtc2(29, 0);  // read-only
  // IR1 still holds the loop's last value, -0x8000, which was written with a zero upper half.
  EXPECT_EQ(gte_mfc2(9), 0xFFFF8000u);  // sign-extended
}

TEST(GteRegisters, FlagWriteMaskAndSignExtendedControlReads) {
  gte_reset();
  gte_ctc2(31, 0xFFFFFFFF);
  EXPECT_EQ(gte_cfc2(31), 0xFFFFF000u);
  gte_ctc2(31, 0x00001000);
  EXPECT_EQ(gte_cfc2(31), 0x00001000u);  // IR0 alone raises no error summary
  gte_ctc2(26, 0x8000);
  // Only the read extends the sign; the stored H stays the unsigned 0x8000, as the next check
  // shows.
  EXPECT_EQ(gte_cfc2(26), 0xFFFF8000u);
  EXPECT_EQ(gte_state.h, 0x8000);
  gte_ctc2(26 + 32, 1000);  // register numbers are taken modulo 32
  EXPECT_EQ(gte_cfc2(26), 1000u);
}

TEST(GteRegisters, ScreenFifoPush) {
  gte_reset();
  gte_mtc2(15, 0x00010002);
  gte_mtc2(15, 0x00030004);
  gte_mtc2(15, 0xFFFF0005);
  // Three pushes fill the queue with the oldest at 12 and the newest at 14; reading 15 gives the
  // newest again.
  EXPECT_EQ(gte_mfc2(12), 0x00010002u);
  EXPECT_EQ(gte_mfc2(13), 0x00030004u);
  EXPECT_EQ(gte_mfc2(14), 0xFFFF0005u);
  EXPECT_EQ(gte_mfc2(15), 0xFFFF0005u);
}

TEST(GteRegisters, SnapshotIsTheRegisterFileFlagLast) {
  gte_reset();
  gte_ctc2(31, 0x00001000);
  gte_mtc2(0, 0x12345678);
  u8 buf[212];
  // Checked with ASSERT so that a larger state stops the test before the save can overrun buf.
  ASSERT_EQ(gte_state_size(), 212u);
  EXPECT_EQ(gte_save_state(buf), buf);
  EXPECT_EQ(buf[0], 0x78);
  EXPECT_EQ(buf[3], 0x12);
  // FLAG takes bytes 208 to 211, low byte first, so 0x00001000 shows as 0x10 in byte 209.
  EXPECT_EQ(buf[209], 0x10);
}

// An identity rotation with a translation: the projected depth is TRZ.
void set_projection(s32 trz, u16 h) {
  gte_reset();
  // 0x1000 is 1.0 with 12 fraction bits; control registers 0, 2 and 4 carry R11, R22 and R33 in
  // their low halves.
  gte_ctc2(0, 0x1000);
  gte_ctc2(2, 0x1000);
  gte_ctc2(4, 0x1000);
  gte_ctc2(7, static_cast<u32>(trz));
  gte_ctc2(26, h);
}

// The division overflows once H reaches twice the depth: with H = 1000, depth 500 overflows and
// 501 does not.
TEST(GteCommands, DivisionOverflow) {
  struct Case { s32 depth; u16 h; bool overflow; } cases[] = {
      {0, 0, true}, {500, 1000, true}, {499, 1000, true}, {501, 1000, false}, {1000, 1000, false},
  };
  for (const Case& c : cases) {
    set_projection(c.depth, c.h);
    gte_mtc2(0, 0x00100010);
    gte_command(0x80001);
    u32 flag = gte_cfc2(31);
    EXPECT_EQ((flag & gte_flag::divide) != 0, c.overflow) << c.depth << " " << c.h;
    EXPECT_EQ((flag & gte_flag::error) != 0, c.overflow);
    if (c.overflow) {
      // On overflow the quotient is held at 0x1FFFF, so X and Y of 0x10 both become 0x1F; the
      // factor 0x10001 copies that into the two halves of the screen word.
      EXPECT_EQ(gte_mfc2(14), static_cast<u32>((0x10 * 0x1FFFF) >> 16) * 0x10001u);
    }
  }
}

TEST(GteCommands, DivisionStaysWithinTwoOfTheTrueQuotient) {
  for (u32 sz3 = 1; sz3 <= 0xFFFF; sz3 += 7) {
    for (u32 h : {1u, 100u, 1000u, 0x7FFFu, 0xFFFFu}) {
      // These inputs overflow, which DivisionOverflow covers; the rest have a true quotient below
      // 2.
      if (h >= 2 * sz3) continue;
      // The quotient has 16 fraction bits, so H equal to the depth gives 65536.
      double exact = std::floor(h * 65536.0 / sz3 + 0.5);
      double q = gte_divide(h, sz3);
      ASSERT_LE(std::fabs(q - std::min(exact, double(0x1FFFF))), 2.0) << h << "/" << sz3 << " q=" << q << " exact=" << exact;
    }
  }
}

TEST(GteCommands, ScreenSaturationRaisesTheSummary) {
  set_projection(1000, 1000);
  gte_mtc2(0, 0x00000500);  // X 0x500 at depth = H: SX 0x500 before the clamp
  gte_command(0x80001);
  EXPECT_EQ(gte_mfc2(14) & 0xFFFF, 0x3FFu);
  u32 flag = gte_cfc2(31);
  EXPECT_TRUE(flag & gte_flag::sx2);
  EXPECT_FALSE(flag & gte_flag::sy2);
  EXPECT_TRUE(flag & gte_flag::error);
}

TEST(GteCommands, DepthCueOnlyAfterTheLastVertexOfRtpt) {
  // With no translation, each vertex's own Z is its depth.
  set_projection(0, 1000);
  gte_ctc2(27, static_cast<u32>(-4194));  // the library's depth-cue defaults
  gte_ctc2(28, 0x1400000);
  gte_mtc2(0, 0);
  gte_mtc2(1, 1000);  // V0 near
  gte_mtc2(2, 0);
  gte_mtc2(3, 4000);
  gte_mtc2(4, 0);
  gte_mtc2(5, 8000);  // V2 far: its quotient sets IR0
  gte_command(0x80030);
  s32 dqb = 0x1400000, dqa = -4194;
  s64 ir0 = (dqb + s64{dqa} * gte_divide(1000, 8000)) >> 12;
  EXPECT_EQ(static_cast<s32>(gte_mfc2(8)), static_cast<s32>(std::clamp<s64>(ir0, 0, 0x1000)));
  // RTPT pushes one depth per vertex, so SZ1 to SZ3, registers 17 to 19, end up holding V0 to V2
  // in order.
  EXPECT_EQ(gte_mfc2(16 + 1), 1000u);
  EXPECT_EQ(gte_mfc2(16 + 3), 8000u);
}

TEST(GteCommands, MvmvaFarColourOnlyReachesTheFlags) {
  gte_reset();
  gte_ctc2(0, 0x1000);
  gte_ctc2(2, 0x1000);
  gte_ctc2(4, 0x1000);
  gte_ctc2(21, 0x100000);  // RFC: far beyond IR1's range once added to the first column
  gte_mtc2(0, 0x00200010);
  gte_mtc2(1, 0x30);
  gte_command(0x4012 | gte_op::sf);  // rotation, V0, far colour
  // Row 1 keeps only R12 * VY + R13 * VZ = 0; rows 2 and 3 their diagonal terms.
  EXPECT_EQ(static_cast<s32>(gte_mfc2(25)), 0);
  // The diagonal 0x1000 and the 12-bit shift cancel, leaving VY and VZ as loaded. GFC and BFC are
  // zero, so these rows add no flag.
  EXPECT_EQ(static_cast<s32>(gte_mfc2(26)), 0x20);
  EXPECT_EQ(static_cast<s32>(gte_mfc2(27)), 0x30);
  EXPECT_EQ(gte_cfc2(31), gte_flag::ir1_sat | gte_flag::error);  // from the far-colour term alone
}

TEST(GteCommands, UnknownOpcodeOnlyClearsFlag) {
  set_projection(1000, 1000);
  gte_mtc2(0, 0x00100010);
  // A real projection first leaves results in the registers, and FLAG is then filled, so that a
  // stray write or a missed clear would show.
  gte_command(0x80001);
  gte_ctc2(31, 0xFFFFFFFF);
  u8 before[212], after[212];
  gte_save_state(before);
  gte_command(0x00);
  gte_save_state(after);
  EXPECT_EQ(gte_cfc2(31), 0u);
  // Stops at byte 208 because FLAG, the last word, is meant to differ.
  EXPECT_EQ(std::memcmp(before, after, 208), 0);
}

}  // namespace
