// ZEPT_DBG_FILL is read at the first fill of the process, so this test has an executable of
// its own and sets the switch before anything fills.
#include <cstdlib>

#include "tests/gpu/gl/gl_fixture.h"

namespace {

class DebugFill : public GlTest {};

TEST_F(DebugFill, LargeFillsTakeTheDebugColourAndSmallOnesKeepTheirOwn) {
  setenv("ZEPT_DBG_FILL", "FF0000", 1);
  start(1);
  gp0({0x02FFFFFF, xy(0, 0), 200 << 16 | 256});  // 256 x 200: large enough
  gp0({0x02FFFFFF, xy(512, 0), 199 << 16 | 512});  // one row short
  gp0({0x02FFFFFF, xy(0, 256), 240 << 16 | 240});  // too narrow
  unsetenv("ZEPT_DBG_FILL");
  EXPECT_EQ(store(10, 10, 1, 1)[0], 0x7C00) << "pure blue: the colour word is 0xBBGGRR";
  EXPECT_EQ(store(600, 10, 1, 1)[0], 0x7FFF);
  EXPECT_EQ(store(10, 300, 1, 1)[0], 0x7FFF);
}

}  // namespace
