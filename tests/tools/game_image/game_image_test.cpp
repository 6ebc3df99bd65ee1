// The synthetic executable's seeding registry and its method addresses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"

namespace {

int seeded = 0;
// Counts its calls, so the test sees how often the registry ran it, not just that it did.
void seed_test_module() { ++seeded; }
GAME_IMAGE_SEED("test_module", seed_test_module);

}  // namespace

TEST(GameImageTables, SeedsByModuleAndAll) {
  seeded = 0;
  game_image_seed("test_module");
  EXPECT_EQ(seeded, 1);
  // Seeding everything runs a module again even when it was already seeded by name, hence 2.
  game_image_seed_all();
  EXPECT_EQ(seeded, 2);
}

TEST(GameImageTables, CodeAddressesAreStableDistinctAndClearOfBoundFunctions) {
  std::set<u32> seen;
  for (int i = 0; i < 300; ++i) {
    std::string name = "CTest::Method" + std::to_string(i);
    u32 a = synthetic_code_address(name.c_str());
    EXPECT_EQ(synthetic_code_address(name.c_str()), a);
    // The insert fails if an earlier name already got this address.
    EXPECT_TRUE(seen.insert(a).second) << name;
    EXPECT_EQ(a % 8, 0u);
    EXPECT_GE(a, PSX_IMAGE_BASE);
    EXPECT_LT(a, PSX_IMAGE_BASE + PSX_IMAGE_SIZE);
    EXPECT_EQ(psx_name_lookup(a), nullptr);
  }
}

// The statement runs in the death test's child process, so the variable it sets does not reach the
// other tests.
TEST(GameImageTablesDeathTest, UnknownModuleIsFatal) {
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        game_image_seed("no_such_module");
      },
      testing::ExitedWithCode(1), "the synthetic executable has no tables of no_such_module");
}
