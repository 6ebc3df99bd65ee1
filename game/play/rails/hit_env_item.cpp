// A trigger script's kill of an environment item: a model that breaks whole shatters when the
// script asks for the whole item; otherwise the face it names breaks.
#include "game/engine/spool/spool.h"
#include "game/play/rails/rails.h"
#include "game/world/effects/effects.h"

namespace {

// The model's first byte: bit 1 marks a model that breaks as a whole.
bool breaks_whole(const Item* item) {
  if (item->region >= region_count) return false;
  const SpoolRegion& region = SpoolRegions[item->region];
  if (!region.models) return false;
  const u32 count = psx_ref<u32>(region.models - 4);
  if (item->model >= count) return false;
  const u32 model = psx_ref<u32>(region.models + 4 * item->model);
  return model && (psx_ref<u8>(model) & 0x2);
}

}  // namespace

void Exp_HitEnvItem(Item* item, s32 face, s32 n) {
  if (!item || !spool_on_world_list(item)) return;
  if (breaks_whole(item) && n == 0xffff) {
    Shatter_Item(item, 1, 1);
    return;
  }
  // Face 0 is no face (the kill command passes it).
  if (face != 0) at::Shatter_Face(item, psx_ptr<u32>(static_cast<u32>(face)), 1, 1, 1, 1, 1);
}
