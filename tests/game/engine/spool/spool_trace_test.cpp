// ZEPT_TRACE_PSX: read at the first preparation or backup of the process, then kept.
#include <gtest/gtest.h>

#include "tests/support/streaming_fixture.h"

namespace {

class SpoolTrace : public streaming_test::StreamingTest {};

TEST_F(SpoolTrace, PreparationsAndBackupsAreTracedWhileTheSwitchIsOn) {
  setenv("ZEPT_TRACE_PSX", "1", 1);
  psx_region::Region r;
  r.models.push_back(psx_region::box_model(1, 4, 4, 4, -1));
  use_region_files({{"TRACED", r}});
  testing::internal::CaptureStderr();
  // Mode 2 loads the file without preparing it, so the backup holds the raw file and the explicit
  // ProcessNewPSX call below does the preparation.
  s32 region = Spool_PSX("TRACED", 2, 1);
  Spool_Sync();
  PSX_Backup(region);
  ProcessNewPSX(region);
  PSX_Restore(region);
  setenv("ZEPT_TRACE_PSX", "0", 1);  // read once: still on
  PSX_Backup(region);
  std::string log = testing::internal::GetCapturedStderr();
  char lines[160];
  std::snprintf(lines, sizeof lines, "PSX backup %d\nProcessNewPSX(%d) pPSX=%08x name=TRACED\nPSX restore %d\nPSX backup %d\n",
                region, region, SpoolRegions[region].data, region, region);
  // Searches for all four lines as one string, so they must follow each other in this order with
  // nothing in between.
  EXPECT_NE(log.find(lines), std::string::npos) << log;
  unsetenv("ZEPT_TRACE_PSX");
}

}  // namespace
