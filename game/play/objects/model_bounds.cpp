// Model records of a loaded region, for the bounds the objects measure themselves by.
#include "game/play/objects/objects_internal.h"

namespace objects {

const SModel* region_model(const CItem* item, u32 index) {
  if (item->region >= region_count) return nullptr;
  const SpoolRegion& r = SpoolRegions[item->region];
  if (!r.models || index >= psx_ref<u32>(r.models - 4)) return nullptr;
  const u32 record = psx_ref<u32>(r.models + 4 * index);
  return record ? psx_ptr<const SModel>(record) : nullptr;
}

}  // namespace objects
