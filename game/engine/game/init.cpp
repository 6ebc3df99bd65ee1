// The game's initialisation module: the once-only start-up, the restart that resets memory and
// the per-level services, the one-time level set-up, the end-of-level clean-up and the
// destruction of every object.
#include "game/engine/display/display.h"
#include "game/engine/flash/flash.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/heap/heap.h"
#include "game/engine/movie/movie.h"
#include "game/engine/object/object.h"
#include "game/engine/pack/pack.h"
#include "game/engine/pad/pad.h"
#include "game/engine/palette/palette.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/engine/utils/utils.h"
#include "gpu/geom/geom.h"
#include "gpu/libgpu/libgpu.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/vsync.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

// Higher floors, reached at their PS1 addresses.
PSX_FN_ABOVE(0x80014d5c, Card_Init, void(s32));
PSX_FN_ABOVE(0x80027b28, Bit_DeleteAll, void());
PSX_FN_ABOVE(0x8002ef24, SetGravityVector, void(CVector*));
PSX_FN_ABOVE(0x8004e1d4, CamPt_Reset, void());
PSX_FN_ABOVE(0x8004e1e0, CamPt_Init, void());
PSX_FN_ABOVE(0x8004ee24, TrickOb_DeleteAllAtCleanup, void());
PSX_FN_ABOVE(0x8004ee78, TrickOb_DeleteAll, void());
PSX_FN_ABOVE(0x8004f5d0, Rail_DeleteAllAtCleanup, void());
PSX_FN_ABOVE(0x8004f624, Rail_DeleteAll, void());
PSX_FN_ABOVE(0x800694a0, Video_InitOnce, void());
PSX_FN_ABOVE(0x8006952c, Video_Nop, void());
PSX_FN_ABOVE(0x80082054, M3dInit_Init, void());
PSX_FN_ABOVE(0x800827ac, M3dZone_ClearAll, void());

namespace {

// PS1 addresses 0xC80 (3200) bytes apart, so data written from the first must stay within that
// length to keep clear of the second.
constexpr u32 kVertexBlock = 0x800c5b00, kVertexViews = 0x800c6780;

// Every object list; a heap reset leaves none of their objects.
CBody** const kObjectLists[] = {&SkaterList, &CameraList, &BaddyList, &PlatformList,
                                &BackgroundList, &PowerUpList, &SuspendedList};

}  // namespace

// Game_Main reaches this through Init_AtStartWrapper, before its first Init_Restart. The display
// is unmasked only after the clear of the whole 1024x512 video memory has been issued, so old
// contents are not shown.
void Init_AtStart() {
  VertexWorkBuffers[0] = kVertexBlock;
  VertexWorkBuffers[1] = kVertexViews;
  at::ResetCallback();
  above::Card_Init(1);
  Pad_InitAtStart();
  at::InitGeom();
  at::ResetGraph(0);
  at::SetGraphDebug(0);
  at::Db_InstallCallback();
  const RECT vram = {0, 0, 1024, 512};
  at::ClearImage(&vram, 0, 0, 0);
  at::VSyncCallback(psx_addr(reinterpret_cast<void*>(&MyVSync)));
  at::SetDispMask(1);
  at::SFX_InitAtStart();
  at::FileIO_Init();
  at::GameFMV_FindFiles();
}
PSX_C(0x80071d60, "Init_AtStart(void)", Init_AtStart);

void Init_AtStartWrapper(s32) { at::Init_AtStart(); }
PSX_C(0x80071f84, "Init_AtStartWrapper(int)", Init_AtStartWrapper);

void Init_Restart(s32 type, s32 heap0_size) {
  BackgroundPicture = 0;
  // Must precede Init_ResetMemory: the clean-up walks the object lists and deletes through them,
  // while the reset nulls the list heads and lays the heaps out anew.
  at::Init_Cleanup(0);
  at::Init_ResetMemory(heap0_size);
  at::Db_Reset();
  Spool_Init();
  Flash_Reset();
  // Any type other than PACK_INIT_640 takes the ordinary set-up; Game_FrontEndDisplay restarts
  // with 0 first and then with PACK_INIT_640.
  if (type == PACK_INIT_640)
    Pack_Init640x480();
  else
    Pack_Init();
  at::SFX_InitAtStart();
  Pal_Init();
  Font_Reset();
  Pad_LockAnalog();
}
PSX_C(0x80071e88, "Init_Restart(EPackInitType, int)", Init_Restart);

void Init_ResetMemory(s32 heap0_size) {
  const u32 top = psx_ram_end - HEAP1_STACK_GAP;
  const u32 start = EndOfGameData;
  // The tests rely on their order: start > top is refused before top - start is formed, and a
  // negative heap0_size fails the signed comparison before its cast to unsigned. With start
  // 0x80100000 and top 0x801F0000 the span is 983040 bytes, and heap 0 may take that less one heap
  // header.
  if (start < PSX_IMAGE_BASE || start > top || (start & 3) || heap0_size < static_cast<s32>(heap_header_size) ||
      static_cast<u32>(heap0_size) > top - start - heap_header_size)
    fatal_error("the game's heaps cannot be laid out: data ends at %08x, heap 0 of %d bytes, RAM ends at %08x", start,
                heap0_size, psx_ram_end);
  // The heaps share a boundary: start 0x80100000 with a size of 0x10000 ends heap 0 at 0x80110000,
  // where heap 1 begins and runs up to top.
  HeapTable[0] = {start, start + static_cast<u32>(heap0_size)};
  HeapTable[1] = {HeapTable[0].end, top};
  at::Mem_Init();
  // Every block is forgotten at once: an object kept on a list would be left in freed memory.
  for (CBody** list : kObjectLists) *list = nullptr;
}
PSX_C(0x80071e40, "Init_ResetMemory(int)", Init_ResetMemory);

void Init_Once() {
  at::Db_Init();
  above::Front_CreateMenus();
  above::Video_InitOnce();
  above::CamPt_Reset();
  above::Video_Nop();
  above::M3dInit_Init();
}
PSX_C(0x80071f3c, "Init_Once(void)", Init_Once);

// A keep of 0 also drops the spooled PSXs, the trigger file and the restart name; any other value
// clears only the environment regions in that step. Everything outside the branch runs either way.
void Init_Cleanup(s32 keep) {
  at::SFX_EmptyHookC();
  at::SFX_ClearPause();
  at::SFX_ResetVoices();
  at::GameFMV_StopFMV();
  // Objects go first, while the trigger data and spooled data they may refer to are still loaded.
  at::Init_KillAll();
  Trig_DeleteCommandPoints();
  above::CamPt_Init();
  if (keep == 0) {
    at::SFX_EmptyHookB();
    at::SFX_EmptyHookA();
    at::SFX_ReverbOff();
    Spool_ClearAllPSXs();
    Trig_DeleteTrigFile();
    Pack_DefragmentFully();
    GSaveGameNow.restart_name[0] = 0;
  } else {
    Spool_ClearEnvironmentRegions();
  }
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  above::M3dZone_ClearAll();
  Flash_Reset();
  above::TrickOb_DeleteAllAtCleanup();
  above::Rail_DeleteAllAtCleanup();
  CVector gravity = {0, 0x8000, 0};
  above::SetGravityVector(&gravity);
  // LogicTick, whose parity decides which Game_Logic call does a step, is not reset here;
  // Game_SetupPlayers zeroes both.
  LogicSteps = 0;
  Pad_ClearAll();
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  ScriptWord = 0;
  WaterLevels[0] = WaterLevels[1] = NO_WATER;
}
PSX_C(0x80071c24, "Init_Cleanup(int)", Init_Cleanup);

void Init_KillAll() {
  for (CBody** list : kObjectLists) at::DeleteList(*list);
  above::TrickOb_DeleteAll();
  above::Rail_DeleteAll();
  above::Bit_DeleteAll();
  Mess_DeleteAll();
}
PSX_C(0x80071b7c, "Init_KillAll(void)", Init_KillAll);

// Does not unlink anything or write the list's head itself; that is left to the destructors.
// Bodies flagged BODY_KEEP are passed over: from A, B (kept), C, only A and C are deleted. A null
// head does nothing.
void DeleteList(CBody* head) {
  for (CBody* body = head; body;) {
    // Read before the delete, since the body's memory may be gone afterwards. A destructor must
    // therefore not delete the body that follows it on the list.
    CBody* next = next_body(body);
    if (!(body->state_flags & BODY_KEEP)) vdelete<VTABLE_AT_GAME_OBJECT>(body);
    body = next;
  }
}
PSX_C(0x80071b00, "DeleteList(CBody *)", DeleteList);
