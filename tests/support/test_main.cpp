// The main of every test executable: PS1 memory is mapped first, while its addresses are free.
#include <gtest/gtest.h>

#include "tests/support/psx_test_memory.h"

int main(int argc, char** argv) {
  psx_test_memory();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
