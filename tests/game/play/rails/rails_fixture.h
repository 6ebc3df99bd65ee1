// The world of the rails and trick-object tests: the trigger tests' level (its heap, bindings
// and recorded callees), skater records with a controller, and a region whose models have
// given checksums.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/game/rindo.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/spool/spool.h"
#include "game/play/rails/rails.h"
#include "tests/game/play/trigger/trigger_world.h"

namespace rails_test {

inline constexpr s32 unit = 4096;
inline CVector units(s32 x, s32 y, s32 z) { return {x * unit, y * unit, z * unit}; }

class RailWorld : public trigger_test::TriggerWorld {
 protected:
  void SetUp() override {
    game_image_seed("rails");  // the destructor rows, before the bindings read them
    TriggerWorld::SetUp();
    RailList = nullptr;
    TrickObList = nullptr;
    LastTagOwner = LastTagScore = 0;
  }
  void TearDown() override {
    Rail_DeleteAllAtCleanup();
    TrickOb_DeleteAllAtCleanup();
    SkaterList = nullptr;
    Skater1 = Skater2 = nullptr;
    TriggerWorld::TearDown();
  }
  // A skater record on the skater list, with a controller whose first byte is set.
  CRindo* skater(CVector from, CVector to, s32 state = STATE_AIR) {
    CRindo* s = static_cast<CRindo*>(at::Mem_NewX(RINDO_SIZE, 1, 1));
    std::memset(s, 0, RINDO_SIZE);
    SControl* control = static_cast<SControl*>(at::Mem_NewX(sizeof(SControl), 1, 1));
    std::memset(control, 0, sizeof(SControl));
    psx_ref<u8>(psx_addr(control)) = 1;
    s->control = control;
    s->pos_before = from;
    item_position(s) = to;
    s->velocity = to - from;
    s->physics_state = state;
    s->rail_distance = 100;
    s->rail_left = -1;
    s->next = psx_addr(SkaterList);
    SkaterList = s;
    return s;
  }
  // A processed environment region whose models carry these checksums and which counts two
  // items on the world item list; its slot number.
  static u8 region_of_models(std::initializer_list<u32> checksums) {
    constexpr u8 slot = 7;
    PsxFileHeader* header = static_cast<PsxFileHeader*>(at::Mem_NewX(sizeof(PsxFileHeader), 1, 1));
    std::memset(header, 0, sizeof *header);
    header->item_count = 2;
    const u32 n = static_cast<u32>(checksums.size());
    u32* block = static_cast<u32*>(at::Mem_NewX(8 * n + 12, 1, 1));
    block[0] = n;  // the model count before the model table
    u32* models = block + 1;
    u32* sums = models + n;
    u32 i = 0;
    for (u32 c : checksums) models[i] = 0, sums[i++] = c;
    sums[n] = 0;  // no textures
    SpoolRegion& r = SpoolRegions[slot];
    std::memset(&r, 0, sizeof r);
    r.processed = 1;
    r.models = psx_addr(models);
    r.model_checksums = psx_addr(sums);
    r.data = psx_addr(header);
    EnvRegion[0] = slot;
    return slot;
  }
};

}  // namespace rails_test
