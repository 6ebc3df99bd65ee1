// A small world for the object model's and the utility module's tests: a game heap, empty
// object lists, the synthetic executable's tables and the bindings, and bodies made through
// the game's own operators and constructors.
#pragma once

#include <gtest/gtest.h>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/utils/utils.h"
#include "game/world/bits/bits.h"
#include "gpu/window/video_settings.h"
#include "runtime/bind/psx_bind.h"
#include "tests/support/object_lists.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"

class ObjectWorld : public ::testing::Test {
 protected:
  static constexpr u32 kHeap = 0x80100000, kHeapSize = 0x40000;
  // PS1 memory for tables the tests build (animation tables, items).
  static constexpr u32 kWork = 0x80180000, kWorkSize = 0x4000;

  void SetUp() override {
    psx_test_clear(kHeap, kHeapSize);
    psx_test_clear(kWork, kWorkSize);
    HeapTable[0] = {kHeap, kHeap + 0x10};
    HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
    MemSerial = 0;
    Mem_Init();
    forget_object_lists();
    for (CBit*& head : BitLists) head = nullptr;
    psx_test_clear(SpoolRegions_addr, sizeof(SpoolRegion) * region_count);
    WorldItemList = 0;
    SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
    NumPlayers = 1;
    GameMode = 2;
    FrameScale = 256;
    GamePaused = InMenu = 0;
    video_settings().draw_distance = 100;
    for (const char* module : {"libgeom", "geom", "utils", "object_model", "math"}) game_image_seed(module);
    bindings_install();
  }

  static CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }

  // A CBody (or, with its table, a body of a test class) at a position, on a list.
  static CBody* make_body(CBody** list, const CVector& position, u32 table = 0) {
    auto* body = static_cast<CBody*>(at::CItem_New(sizeof(CBody)));
    at::CBody_CBody(body);
    if (table) body->vtable = table;
    item_position(body) = position;
    body->pos_before = body->pos_after = position;
    if (list) at::CBody_AttachTo(body, list);
    return body;
  }
  static CSuper* make_super(CBody** list = nullptr) {
    auto* super = static_cast<CSuper*>(at::CItem_New(sizeof(CSuper)));
    at::CSuper_CSuper(super);
    if (list) at::CBody_AttachTo(super, list);
    return super;
  }

  static int length(CBody* list) {
    int n = 0;
    for (CBody* b = list; b; b = next_body(b)) ++n;
    return n;
  }
  static bool on(CBody* list, CBody* body) {
    for (CBody* b = list; b; b = next_body(b))
      if (b == body) return true;
    return false;
  }
};
