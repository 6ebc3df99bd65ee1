// Every case recorded on a real console: 64 registers written, one command, 64 read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/gte/gte.h"

namespace {

struct HardwareCase {
  std::string name;
  u32 command = 0;
  u32 in[64] = {}, out[64] = {};
};

bool read_words(std::istringstream& line, u32* words) {
  for (int i = 0; i < 64; ++i) {
    std::string w;
    if (!(line >> w)) return false;
    words[i] = static_cast<u32>(std::stoul(w, nullptr, 16));
  }
  return true;
}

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
  ASSERT_EQ(cases.size(), 1150u);
  int failed = 0;
  for (const HardwareCase& c : cases) {
    gte_reset();
    for (int r = 0; r < 64; ++r) write_reg(r, 0);
    for (int r = 0; r < 64; ++r) write_reg(r, c.in[r]);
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

}  // namespace
