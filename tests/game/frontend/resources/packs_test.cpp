// Resource packs: the written layout, look-ups across slots, the file module reading through
// the manager, damaged packs, the slots and the manager's lifetime.
#include <gtest/gtest.h>

#include "tests/game/frontend/frontend_test.h"

namespace {

// Builds the value from the highest byte down, so the bytes 2, 0, 0, 0 give 2. Four bytes must
// exist from `at` on.
u32 le32(const std::string& s, std::size_t at) {
  u32 v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | u8(s[at + std::size_t(i)]);
  return v;
}

class Packs : public FrontEndTest {
 protected:
  // Deletes the manager in GPREManager while the front end's set-up still stands. A test without
  // one may come here too, as the call then does nothing.
  void TearDown() override {
    PREMgr_Delete();
    FrontEndTest::TearDown();
  }
  // This manager is not put in GPREManager, so the file module does not see it until a test stores
  // its address there.
  static PREManager* manager() {
    return PREManager_PREManager(static_cast<PREManager*>(CClass_New(sizeof(PREManager))));
  }
};

TEST_F(Packs, NamesOfSevenAndEightCharactersTakeEightAndTwelveBytes) {
  const std::string pack = pre::write_pack({{"abcdefg", "xy"}, {"abcdefgh", "z"}});
  // The count, then for each file its name with the ending zero, its size and its data, name and
  // data both filled up to 4. Seven letters and the zero fit in 8 bytes; eight letters need 9 and
  // so take 12. The total is 40.
  ASSERT_EQ(pack.size(), 4u + 8 + 4 + 4 + 12 + 4 + 4);
  EXPECT_EQ(le32(pack, 0), 2u);
  EXPECT_EQ(pack.substr(4, 8), std::string("abcdefg\0", 8));
  EXPECT_EQ(le32(pack, 12), 2u);
  EXPECT_EQ(pack.substr(20, 12), std::string("abcdefgh\0\0\0\0", 12));
  EXPECT_EQ(le32(pack, 32), 1u);
  void* block = heap_copy(pack);
  s32 size = -1;
  const u8* data = static_cast<const u8*>(PREManager_parsePRE(static_cast<u8*>(block), u32(pack.size()), "abcdefgh", &size));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(size, 1);
  // The second file's data follows the count, the whole first entry and its own name and size: 4 +
  // 16 + 12 + 4 = 36.
  EXPECT_EQ(data, static_cast<u8*>(block) + 36);
  EXPECT_EQ(PREManager_parsePRE(static_cast<u8*>(block), u32(pack.size()), "ABCDEFG", &size), nullptr);  // exact case
  Mem_Delete(block);
}

TEST_F(Packs, TheHigherSlotAnswersAndTheFileModuleReadsThroughIt) {
  use_data_files({{"a.pre", pre::write_pack({{"x.bmp", "AAAA"}, {"only.bmp", "1"}})},
                  {"b.pre", pre::write_pack({{"x.bmp", "BBBBBB"}})}});
  PREManager* m = manager();
  // The order matters: b.pre gets the higher slot, so its x.bmp hides the one in a.pre, while
  // only.bmp is still found below it.
  ASSERT_EQ(PREManager_spoolPRENow(m, "a.pre"), 1);
  ASSERT_EQ(PREManager_spoolPRENow(m, "b.pre"), 1);
  s32 size = -1;
  const char* x = static_cast<const char*>(PREManager_getFile(m, "x.bmp", &size));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(std::string(x, 6), "BBBBBB");
  EXPECT_EQ(size, 6);
  EXPECT_NE(PREManager_getFile(m, "only.bmp", &size), nullptr);
  EXPECT_EQ(size, 1);
  size = -1;
  EXPECT_EQ(PREManager_getFile(m, "none.bmp", &size), nullptr);
  // A miss leaves the caller's size as it was.
  EXPECT_EQ(size, -1);
  // The file module asks the manager first, at its PS1 address, and copies the exact size.
  GPREManager = psx_addr(m);
  EXPECT_EQ(FileIO_Open("x.bmp"), 6);
  char* out = static_cast<char*>(Mem_NewX(16, 1, 1));
  std::memset(out, '.', 16);
  FileIO_Load(out);
  // Only the 6 bytes of the file are written; the dots after them are untouched.
  EXPECT_EQ(std::string(out, 8), "BBBBBB..");
  PREManager_unloadPRE(m, "b.pre");
  // With b.pre gone, the 4-byte x.bmp of a.pre answers again.
  EXPECT_EQ(FileIO_Open("x.bmp"), 4);
}

TEST_F(Packs, ADamagedPackEndsItsWalkAndTheOthersStillAnswer) {
  const std::vector<pre::File> files = {{"good.bmp", "GOOD"}, {"last.bmp", "LAST"}};
  for (pre::Fault fault : {pre::Fault::size_past_end, pre::Fault::count_too_high, pre::Fault::name_unended}) {
    use_data_files({{"bad.pre", pre::write_pack(files, fault)}, {"other.pre", pre::write_pack({{"o.bmp", "O"}})}});
    PREManager* m = manager();
    ASSERT_EQ(PREManager_spoolPRENow(m, "bad.pre"), 1);
    ASSERT_EQ(PREManager_spoolPRENow(m, "other.pre"), 1);
    s32 size = 0;
    EXPECT_NE(PREManager_getFile(m, "good.bmp", &size), nullptr) << int(fault);
    // A name that is nowhere forces the walk through the damaged pack up to the fault, where it
    // must stop and find nothing. The entry before the fault stays readable.
    EXPECT_EQ(PREManager_getFile(m, "missing.bmp", &size), nullptr) << int(fault);
    if (fault == pre::Fault::size_past_end) {
      // Here the last entry claims more bytes than the pack has, so it is not handed out at all.
      EXPECT_EQ(PREManager_getFile(m, "last.bmp", &size), nullptr) << int(fault);
    }
    EXPECT_NE(PREManager_getFile(m, "o.bmp", &size), nullptr) << int(fault);
    vdelete<VTABLE_AT_FRONT_END>(m);
  }
}

TEST_F(Packs, SixteenSlotsAndTheManagerGoesWithItsPacks) {
  use_data_files({{"p.pre", pre::write_pack({{"p.bmp", "P"}})}});
  PREManager* m = manager();
  // The same name takes a new slot each time, so 16 calls fill the table and the next one answers
  // 0.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PREManager_spoolPRE(m, "p.pre"), 1);
  EXPECT_EQ(PREManager_spoolPRE(m, "p.pre"), 0);
  vdelete<VTABLE_AT_FRONT_END>(m);
  // Creating the manager again (the shell's re-entry) destroys the one alive with its packs.
  const u32 before = heap_free();
  PREMgr_Create();
  const u32 with_one = heap_free();
  EXPECT_LT(with_one, before);
  PREMgr_Create();
  // An equal amount of free heap shows that the second creation freed the first manager; otherwise
  // two would be alive.
  EXPECT_EQ(heap_free(), with_one);
  PREMgr_Delete();
  EXPECT_EQ(heap_free(), before);
  EXPECT_EQ(GPREManager, 0u);
  PREMgr_Delete();  // none: nothing happens
}

}  // namespace
