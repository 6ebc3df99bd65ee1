// Start-up, restart and clean-up: the heaps' layout, the destruction of the object lists, and
// which services each step resets in which order.
#include <iterator>
#include <string>
#include <vector>

#include "game/engine/movie/movie.h"
#include "game/engine/pack/pack.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/sound/sound.h"
#include "game/frontend/card/card.h"
#include "media/fileio/file_module.h"
#include "game/engine/utils/utils.h"
#include "game/play/camera/camera.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "runtime/vcall/psx_vtable.h"
#include "tests/game/engine/game/game_test.h"

namespace {

// Runs the start-up and clean-up routines and checks what they leave in memory and the order of
// the services they call. A test first dirties the state, with fill_level_services or with odd
// values, then calls one routine and compares the globals and the recorded names. The routines
// nest: Init_Restart calls Init_Cleanup, which calls Init_KillAll to destroy the object lists, and
// after that Init_ResetMemory lays the heaps out again.
class Init : public EngineTest {
 protected:
  CallRecorder calls;
};

// What the level's trigger file, command points, messages and text queue hold before a test
// asks whether they were emptied: a block for the file, one command point, one message, one
// queued text.
void fill_level_services() {
  TrigFile = psx_addr(at::Mem_NewX(64, 1, 1));
  CommandPoints = 0;
  for (u32& bucket : CommandPointHash) bucket = 0;
  CreateCommandPoint(0x1234, 0, nullptr);
  MessageList = 0;
  Mess_Message("message", &MessageProgPop[0], false, 0, 0);
  static char text[] = "text";
  Font_Reset();
  Font_String(0, 0, text, 0, 0, 0, 0);
}
// The queue is empty when its end stands at the first slot; the slots themselves may still hold
// old texts.
bool font_queue_empty() { return FontQueueEnd == psx_addr(&FontQueue[0]); }

TEST_F(Init, HeapsFollowTheGamesDataUpToTheStack) {
  CameraList = psx_ptr<CBody>(0x80100000);
  // Heap 0 gets the 16 bytes asked for and heap 1 all that follows, up to 0x801fe000. The free
  // space of heap 1 is the full difference, 0x1216a0 bytes, with nothing taken off for
  // bookkeeping.
  Init_ResetMemory(16);
  EXPECT_EQ(HeapTable[0].start, 0x800dc950u);
  EXPECT_EQ(HeapTable[0].end, 0x800dc960u);
  EXPECT_EQ(HeapTable[1].start, 0x800dc960u);
  EXPECT_EQ(HeapTable[1].end, 0x801fe000u);
  EXPECT_EQ(Mem_GetFree(1), 0x801fe000u - 0x800dc960u);
  // Nothing survives a heap reset: no list keeps an object in freed memory.
  EXPECT_EQ(CameraList, nullptr);
}

TEST_F(Init, HeapsAreNotLaidOutOverAWrongEndOfData) {
  // No end at all, an end above the 0x801fe000 where the heaps stop, and an end that is not
  // aligned.
  for (u32 end : {0u, 0x80200000u, 0x800dc951u}) {
    // The statement runs in a child process, so neither the exit nor the changed EndOfGameData
    // reaches this one and the loop can go on.
    EXPECT_EXIT(
        {
          setenv("ZEPT_HEADLESS", "1", 1);
          EndOfGameData = end;
          Init_ResetMemory(16);
        },
        testing::ExitedWithCode(1), "the game's heaps cannot be laid out")
        << std::hex << end;
  }
}

// A list of three bodies whose destructor notes its object and flags.
std::vector<std::pair<u32, s32>> destroyed;
// Moves the list on when the body is its head. Destroying body 0 leaves SkaterList at the kept
// body 1, and destroying body 2 does not change it.
void test_destructor(CBody* self, s32 flags) {
  destroyed.push_back({psx_addr(self), flags});
  if (SkaterList == self) SkaterList = next_body(self);  // as a gameplay destructor unlinks
}

TEST_F(Init, DeleteListDestroysAllButTheKeptObjects) {
  PsxVtableEntry* table = test_record<PsxVtableEntry>();
  // Taken for its room alone: table[1] lies just past the first record, which relies on records
  // being handed out one after the other.
  test_record<PsxVtableEntry>();
  table[1] = {0, 0, kTestCode};
  psx_test_redirect(kTestCode, &test_destructor);
  destroyed.clear();
  DeleteList(nullptr);
  EXPECT_TRUE(destroyed.empty());
  CBody* bodies[3];
  for (CBody*& b : bodies) {
    b = test_record<CBody>();
    b->vtable = psx_addr(table);
  }
  bodies[1]->state_flags = BODY_KEEP;
  // test_attach puts a body at the head, so going from 2 down to 0 leaves the list in the order 0,
  // 1, 2.
  for (int i = 2; i >= 0; --i) test_attach(bodies[i], &SkaterList);
  DeleteList(SkaterList);
  // Body 1 is passed over, but the walk must go on to body 2 behind it.
  EXPECT_EQ(destroyed, (std::vector<std::pair<u32, s32>>{{psx_addr(bodies[0]), 3}, {psx_addr(bodies[2]), 3}}));
}

TEST_F(Init, CleanupResetsTheLevelOrKeepsItsWorld) {
  calls.watch<at::SFX_EmptyHookC.address, at::SFX_ClearPause.address, at::SFX_ResetVoices.address,
              at::GameFMV_StopFMV.address, at::Init_KillAll.address, at::CamPt_Init.address,
              at::SFX_EmptyHookB.address, at::SFX_EmptyHookA.address, at::SFX_ReverbOff.address,
              at::M3dZone_ClearAll.address, at::TrickOb_DeleteAllAtCleanup.address,
              at::Rail_DeleteAllAtCleanup.address, at::SetGravityVector.address>();
  const std::vector<std::string> start = {"SFX_EmptyHookC", "SFX_ClearPause", "SFX_ResetVoices", "GameFMV_StopFMV",
                                          "Init_KillAll(void)", "CamPt_Init"};
  const std::vector<std::string> end = {"M3dZone_ClearAll", "TrickOb_DeleteAllAtCleanup", "Rail_DeleteAllAtCleanup",
                                        "SetGravityVector"};
  for (s32 keep : {0, 1}) {
    calls.clear();
    std::strcpy(GSaveGameNow.restart_name, "Start_2");
    SuspendDistance = 20000;
    WaterLevels[1] = 5;
    LogicSteps = 9;
    RandomState[0] = 0;
    fill_level_services();
    // Each round allocates a new block, so the address is taken after the filling and before the
    // clean-up.
    const u32 file = TrigFile;
    Init_Cleanup(keep);
    EXPECT_EQ(CommandPoints, 0u) << "the command points go either way";
    EXPECT_EQ(TrigFile, keep ? file : 0u) << "the trigger file goes with the world";
    std::vector<std::string> expected = start;
    // Three more sound services are called when the world goes, between the calls common to both
    // cases.
    if (!keep)
      for (const char* c : {"SFX_EmptyHookB", "SFX_EmptyHookA", "SFX_ReverbOff"})
        expected.push_back(c);
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(calls.names(), expected) << keep;
    EXPECT_EQ(GSaveGameNow.restart_name[0], keep ? 'S' : 0);
    // From here on the values return to their starting state in both cases, unlike the restart
    // name above.
    EXPECT_EQ(SuspendDistance, 13000u);
    EXPECT_EQ(WaterLevels[0], 0x7fffffff);
    EXPECT_EQ(WaterLevels[1], 0x7fffffff);
    EXPECT_EQ(LogicSteps, 0);
    EXPECT_EQ(RandomState[0], 0x12A6CC58);
  }
}

TEST_F(Init, KillAllEmptiesEveryListInItsOrder) {
  calls.watch<at::DeleteList.address, at::TrickOb_DeleteAll.address, at::Rail_DeleteAll.address,
              at::Bit_DeleteAll.address>();
  fill_level_services();
  Init_KillAll();
  // The seven DeleteList calls come before the trick objects, rails and bits, which have deleters
  // of their own.
  std::vector<std::string> expected(7, "DeleteList(CBody *)");
  for (const char* c : {"TrickOb_DeleteAll", "Rail_DeleteAll", "Bit_DeleteAll"}) expected.push_back(c);
  EXPECT_EQ(calls.names(), expected);
  EXPECT_EQ(MessageList, 0u) << "the messages go too";
}

TEST_F(Init, RestartResetsMemoryAndTheServicesForEitherLayout) {
  calls.watch_with_argument<at::Init_Cleanup.address, at::Init_ResetMemory.address>();
  calls.watch<at::Db_Reset.address, at::SFX_InitAtStart.address>();
  for (s32 type : {0, 1}) {
    calls.clear();
    fill_level_services();
    BackgroundPicture = 0x80123456;
    EnvRegion[1] = 3;
    Init_Restart(type, 16);
    EXPECT_EQ(BackgroundPicture, 0u);
    EXPECT_EQ(EnvRegion[1], -1) << "the loader is empty";
    EXPECT_EQ(PackAreaLeft, type ? 640 : 512) << "the texture layout of the frame buffer's width";
    // The clean-up must come before the memory reset, because the objects it destroys live in the
    // heaps that are then laid out afresh.
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"Init_Cleanup(int)(0)", "Init_ResetMemory(int)(16)",
                                                       "Db_Reset(void)", "SFX_InitAtStart"}));
    EXPECT_TRUE(font_queue_empty()) << "the text queue is reset";
  }
}

TEST_F(Init, StartUpRegistersTheCallbacks) {
  calls.watch<at::Card_Init.address, at::SFX_InitAtStart.address, at::FileIO_Init.address,
              at::GameFMV_FindFiles.address>();
  Init_AtStart();
  EXPECT_EQ(vblank_callback, psx_addr(reinterpret_cast<void*>(&MyVSync)));
  // DrawSyncCallback returns the function installed before and puts its argument in that place, so
  // this check also removes Db_CallBack.
  EXPECT_EQ(DrawSyncCallback(nullptr), psx_fn<void()>(at::Db_CallBack.address));
  EXPECT_EQ(VertexWorkBuffers[0], 0x800c5b00u);
  EXPECT_EQ(VertexWorkBuffers[1], 0x800c6780u);
  // A record's pointers lead to its own buttons; the second player's must not lead to the first
  // player's.
  EXPECT_EQ(Controls[1].face[3], psx_addr(&Controls[1].button[3]));
  EXPECT_EQ(calls.names(), (std::vector<std::string>{"Card_Init", "SFX_InitAtStart", "FileIO_Init", "GameFMV_FindFiles"}));
  // Cleared so that MyVSync does not stay installed for later tests.
  vblank_callback = 0;
}

}  // namespace
