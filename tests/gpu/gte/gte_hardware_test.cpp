// Every case recorded on a real console: 64 registers written, one command, 64 read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gpu/gte/gte.h"

namespace {

// Index 0 to 31 of both arrays is a data register and 32 to 63 a control register, the numbering
// that write_reg and read_reg use. With the zero defaults, a case without an "in" line runs on
// zeros.
struct HardwareCase {
  std::string name;
  u32 command = 0;
  u32 in[64] = {}, out[64] = {};
};

// Returns false at the first missing word, with the words before it already stored; words after
// the 64th go unread. A token that is not hexadecimal at all makes std::stoul throw.
bool read_words(std::istringstream& line, u32* words) {
  for (int i = 0; i < 64; ++i) {
    std::string w;
    if (!(line >> w)) return false;
    words[i] = static_cast<u32>(std::stoul(w, nullptr, 16));
  }
  return true;
}

// Lines with another tag, blank ones included, are passed over, as are "in" and "out" lines before
// the first "case". A file that cannot be opened gives an empty list, which the count check in the
// test turns into a failure.
std::vector<HardwareCase> load_cases() {
  std::vector<HardwareCase> cases;
  std::ifstream f(ZEPT_TEST_DATA_DIR "/gte/hardware-vectors.txt");
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "case") {
      HardwareCase c;
      std::string op;
      s >> c.name >> op;
      c.command = static_cast<u32>(std::stoul(op, nullptr, 16));
      // Stored before its register lines arrive, because they fill cases.back() in place.
      cases.push_back(c);
    } else if (tag == "in" && !cases.empty()) {
      EXPECT_TRUE(read_words(s, cases.back().in)) << cases.back().name;
    } else if (tag == "out" && !cases.empty()) {
      EXPECT_TRUE(read_words(s, cases.back().out)) << cases.back().name;
    }
  }
  return cases;
}

void write_reg(int r, u32 v) {
  if (r < 32)
    gte_mtc2(r, v);
  else
    gte_ctc2(r - 32, v);
}
u32 read_reg(int r) { return r < 32 ? gte_mfc2(r) : gte_cfc2(r - 32); }

// Indexed like write_reg: entry 32 is control register 0 and entry 63 control register 31.
// reg_number searches the same table, so a misplaced name would send a boundary input to the wrong
// register.
const char* reg_name(int r) {
  static const char* names[64] = {
      "VXY0", "VZ0",  "VXY1", "VZ1",  "VXY2", "VZ2",  "RGBC", "OTZ",  "IR0",  "IR1",  "IR2",  "IR3",  "SXY0",
      "SXY1", "SXY2", "SXYP", "SZ0",  "SZ1",  "SZ2",  "SZ3",  "RGB0", "RGB1", "RGB2", "RES1", "MAC0", "MAC1",
      "MAC2", "MAC3", "IRGB", "ORGB", "LZCS", "LZCR", "R11R12", "R13R21", "R22R23", "R31R32", "R33", "TRX",
      "TRY",  "TRZ",  "L11L12", "L13L21", "L22L23", "L31L32", "L33", "RBK", "GBK", "BBK", "LR1LR2", "LR3LG1",
      "LG2LG3", "LB1LB2", "LB3", "RFC", "GFC", "BFC", "OFX", "OFY", "H", "DQA", "DQB", "ZSF3", "ZSF4", "FLAG"};
  return names[r];
}

TEST(GteHardware, EveryRecordedCaseMatchesTheConsole) {
  std::vector<HardwareCase> cases = load_cases();
  // Without this a missing or shortened data file would pass with few cases or none.
  ASSERT_EQ(cases.size(), 1150u);
  int failed = 0;
  for (const HardwareCase& c : cases) {
    gte_reset();
    for (int r = 0; r < 64; ++r) write_reg(r, 0);
    // Ascending order matters because some writes reach other registers: one to 28 replaces 9 to
    // 11, and one to 15 pushes 12 to 14 along.
    for (int r = 0; r < 64; ++r) write_reg(r, c.in[r]);
    // A command word of all ones means no command, so such a case checks the register moves alone.
    if (c.command != 0xFFFFFFFFu) gte_command(c.command);
    std::string diff;
    for (int r = 0; r < 64; ++r) {
      u32 got = read_reg(r);
      if (got != c.out[r]) {
        char b[80];
        std::snprintf(b, sizeof b, " %s=%08x(want %08x)", reg_name(r), got, c.out[r]);
        diff += b;
      }
    }
    if (!diff.empty()) {
      ++failed;
      ADD_FAILURE() << c.name << " cmd " << std::hex << c.command << ":" << diff;
    }
  }
  EXPECT_EQ(failed, 0);
}

// Boundaries that the recorded cases leave open, each pinned by one command: all other
// registers zero, the inputs written in register order, then the command.
struct BoundaryCase {
  const char* behaviour;
  u32 command;
  std::vector<std::pair<const char*, u32>> inputs, expected;
};

// An unknown name fails the test but still returns a valid index, 0, so the run can go on.
int reg_number(const char* name) {
  for (int r = 0; r < 64; ++r)
    if (std::string(reg_name(r)) == name) return r;
  ADD_FAILURE() << "no register " << name;
  return 0;
}

TEST(GteHardware, BoundaryBehaviours) {
  // In the first row 2 * 0x7370 = 0xE6E0 is one more than H, so the division just avoids overflow.
  // The quotient 0x1FFFF times DQA 0x14 is MAC0 0x27FFEC, and that shifted right by 12 is IR0
  // 0x27F.
  const BoundaryCase cases[] = {
      {"the divider's result saturates at 0x1FFFF with no flag",
       0x00000430,
       {{"TRZ", 0x7370}, {"H", 0xE6DF}, {"DQA", 0x0014}},
       {{"IR0", 0x027F}, {"MAC0", 0x0027FFEC}, {"FLAG", 0}}},
      {"the 44-bit overflow at exactly 2^43",
       0x00068412,
       {{"VXY1", 0xFFFFFFFE}, {"R22R23", 0xFFFFF800}, {"TRZ", 0x7FFFFFFF}},
       {{"MAC3", 0x0800}, {"IR3", 0x0800}, {"FLAG", 0x90000000}}},
      {"far-colour MVMVA: the first column's IR flag ignores lm", 0x00FF4412, {{"RFC", 0xFFFFFFF9}}, {{"FLAG", 0}}},
      {"RTPS judges IR3's flag on depth 0x8000",
       0x01180001,
       {{"TRZ", 0x8000}},
       {{"SZ3", 0x8000}, {"IR3", 0x7FFF}, {"FLAG", 0x00400000}}},
      {"SZ3 saturates at depth 0x10000",
       0x00080030,
       {{"TRZ", 0x10000}},
       {{"SZ1", 0xFFFF}, {"SZ2", 0xFFFF}, {"SZ3", 0xFFFF}, {"FLAG", 0x80440000}}},
      {"IR0 = 0x1000 exactly raises no flag",
       0x00000430,
       {{"DQB", 0x01000000}},
       {{"IR0", 0x1000}, {"MAC0", 0x01000000}, {"FLAG", 0x80020000}}},
  };
  for (const BoundaryCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    gte_reset();
    for (int r = 0; r < 64; ++r) write_reg(r, 0);
    std::vector<std::pair<int, u32>> in;
    for (const auto& [name, value] : c.inputs) in.push_back({reg_number(name), value});
    // Pairs sort by register number first, so a row may list its inputs in any order.
    std::sort(in.begin(), in.end());
    for (const auto& [r, value] : in) write_reg(r, value);
    gte_command(c.command);
    for (const auto& [name, value] : c.expected)
      EXPECT_EQ(read_reg(reg_number(name)), value) << name << std::hex << " = " << read_reg(reg_number(name));
  }
}

}  // namespace
