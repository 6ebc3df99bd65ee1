// The shell's file sets: what a new set keeps and frees, files taken over by a screen, loading in
// the background, the compaction, and a file that cannot be loaded.
#include <gtest/gtest.h>

#include "tests/game/frontend/frontend_test.h"

namespace {

class FileSets : public FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    GShellFileSet = -1;
    GShellFileSetState = 0;
    GShellDisplayOn = 0;
  }
  void TearDown() override {
    ShellResources_FreeAll(&GShellResources);
    PREMgr_Delete();
    FrontEndTest::TearDown();
  }
  static const SShellFile* file(const char* name) {
    for (s32 i = 0; i < GShellResources.count; ++i)
      if (!std::strcmp(GShellResources.files[i].name, name)) return &GShellResources.files[i];
    return nullptr;
  }
  // Names in PS1 memory, as the executable's file sets hold them.
  static std::vector<u32> names(std::initializer_list<const char*> list) {
    std::vector<u32> out;
    for (const char* n : list) {
      char* text = test_record<char[16]>()[0];
      std::strcpy(text, n);
      out.push_back(psx_addr(text));
    }
    return out;
  }
};

TEST_F(FileSets, TheShellsStaticInitialiserLeavesAnEmptySet) {
  EXPECT_EQ(GShellResources.vtable, ShellResources_vtable_addr);
  EXPECT_EQ(GShellResources.count, 0);
  for (const SShellFile& f : GShellResources.files) {
    EXPECT_STREQ(f.name, "URB");
    EXPECT_EQ(f.started, 0);
  }
}

TEST_F(FileSets, TheNextSetKeepsWhatItSharesAndFreesTheRest) {
  use_data_files({{"mainf.fnt", std::string(3000, 'f')}});
  PREMgr_Create();
  Shell_SetupScreen(0);
  EXPECT_EQ(GShellFileSetState, 2);
  ASSERT_EQ(GShellResources.count, 3);
  const u8* selectp = file("selectp.bmp")->data;
  ASSERT_NE(selectp, nullptr);
  EXPECT_EQ(file("mainf.fnt")->size, 4096);
  const u32 free_with_set0 = heap_free();
  Shell_SetupScreen(1);
  ASSERT_EQ(GShellResources.count, 3);
  EXPECT_STREQ(GShellResources.files[0].name, "selectp.bmp");
  EXPECT_EQ(GShellResources.files[0].data, selectp);
  EXPECT_STREQ(GShellResources.files[1].name, "select2p.bmp");
  EXPECT_STREQ(GShellResources.files[2].name, "Player1.pre");
  EXPECT_EQ(GShellResources.files[2].kind, SHELL_FILE_PACK);
  EXPECT_EQ(file("main_h.bmp"), nullptr);
  EXPECT_STREQ(GShellResources.files[3].name, "URB");
  const PREManager* m = psx_ptr<PREManager>(GPREManager);
  EXPECT_STREQ(m->names[1], "Player1.pre");
  // The font went back to the heap; select2p.bmp took main_h.bmp's place and the pack its size.
  EXPECT_GT(heap_free() + u32(read_file(data_dir_ + "/Player1.pre").size()), free_with_set0 + 2048);
  EXPECT_EQ(Shell_TakeFile("main_h.bmp"), nullptr);
  void* taken = Shell_TakeFile("selectp.bmp");
  EXPECT_EQ(taken, selectp);
  EXPECT_EQ(GShellResources.files[0].started, 0);
  EXPECT_EQ(Shell_TakeFile("selectp.bmp"), nullptr);
  // Freeing the set leaves the taken file to its new owner and unloads the pack.
  Shell_FreeFileSet();
  EXPECT_EQ(GShellFileSetState, 0);
  EXPECT_EQ(m->names[1][0], 0);
  EXPECT_EQ(Mem_IsValidBlock(taken), taken);
  Mem_Delete(taken);
}

TEST_F(FileSets, ContinuingLoadsOneFileAFrame) {
  use_data_files({{"mainf.fnt", "font"}});
  Shell_StartFileSet(0);
  for (int frame = 1; frame <= 3; ++frame) {
    EXPECT_EQ(ShellResources_AllLoaded(&GShellResources), 0) << frame;
    Shell_ContinueLoading();
    EXPECT_EQ(GShellResources.next, frame);
  }
  EXPECT_EQ(GShellFileSetState, 2);
  for (s32 i = 0; i < 3; ++i) EXPECT_EQ(GShellResources.files[i].started, 1) << i;
}

TEST_F(FileSets, CompactingPutsTheFilesTogetherAtTheLowEnd) {
  use_data_files({{"mainf.fnt", std::string(5000, 'f')}});
  Shell_SetupScreen(0);
  u8* first = file("main_h.bmp")->data;
  Mem_Delete(Shell_TakeFile("main_h.bmp"));
  const std::string font(reinterpret_cast<const char*>(file("mainf.fnt")->data), 5000);
  Shell_CompactFiles();
  const SShellFile* f = file("mainf.fnt");
  const SShellFile* s = file("selectp.bmp");
  EXPECT_EQ(f->data, first);
  EXPECT_EQ(s->data, f->data + f->size + 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->data), 5000), font);
}

TEST_F(FileSets, AFileThatCannotBeLoadedStaysUnstartedAndTheSetFinishes) {
  // A pack entry of size 0: the file module answers 0 bytes for it.
  use_data_files({{"Sprites.pre", pre::write_pack({{"empty.bmp", ""}})}});
  PREMgr_Create();
  const std::vector<u32> set = names({"empty.bmp", "selectp.bmp"});
  ShellResources_StartSet(&GShellResources, set.data(), 2);
  ShellResources_Finish(&GShellResources);
  EXPECT_EQ(ShellResources_AllLoaded(&GShellResources), 1);
  EXPECT_EQ(file("empty.bmp")->started, 0);
  EXPECT_EQ(file("selectp.bmp")->started, 1);
  EXPECT_EQ(Shell_TakeFile("empty.bmp"), nullptr);
  // Drawing what was not loaded draws nothing.
  LoadBMPToScreen(Shell_TakeFile("empty.bmp"));
}

}  // namespace
