// Unloading regions, the environment slots and the world item list, model look-ups and
// backups.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/engine/spool/spool_internal.h"
#include "game/engine/texture/texture.h"
#include "runtime/log/log.h"

namespace {

Item* item_at(u32 address) { return psx_ptr<Item>(address); }

// Reads through `r.data`, so callers must know that it is not 0.
u32 item_count(const SpoolRegion& r) { return psx_ptr<PsxFileHeader>(r.data)->item_count; }

// The first item of a region's chain, or 0 when the region has none.
u32 first_item(s32 region) {
  const SpoolRegion* r = spool_region(region);
  if (!r || !r->data || item_count(*r) == 0) return 0;
  return r->data + sizeof(PsxFileHeader);
}

// Drops the registered texture animation packets that lie in a block about to be freed.
void forget_packets_in(u32 start, u32 end) {
  // `link` is the address of the field that holds the current node, the list head at first, so the
  // first node and a later one are unlinked the same way.
  for (u32* link = &AnimPacketList; *link;) {
    AnimPacketNode* node = psx_ptr<AnimPacketNode>(*link);
    if (node->packet >= start && node->packet < end) {
      *link = node->next;
      // `link` stays put here: it already holds the following node, which still has to be tested.
      at::Mem_Delete(node);
    } else {
      link = &node->next;
    }
  }
}

// The longest a walk of the world item list may be: every item of both environments.
u32 world_list_limit() {
  u32 n = 0;
  for (s32 region : EnvRegion)
    if (const SpoolRegion* r = spool_region(region); r && r->data) n += item_count(*r);
  return n;
}

// The checksum of a model of a region, or false when there is none.
bool model_checksum(u32 region, u32 model, u32* out) {
  const SpoolRegion* r = spool_region(s32(region));
  // `region_tables` reads the model count from the word in front of `r->models`, a pointer that is
  // set only by preparation, hence the test of `processed`.
  if (!r || !r->processed || !r->model_checksums) return false;
  RegionTables t = region_tables(*r);
  if (model >= t.model_count) return false;
  *out = t.model_checksums[model];
  return true;
}

u32 block_payload(u32 block) { return region_block_size(psx_ptr<void>(block)); }

}  // namespace

s32 Spool_GetEnvIndex(s32 region) {
  // An empty slot holds -1, so a negative region would otherwise match it.
  if (region < 0) return -1;
  if (EnvRegion[0] == region) return 0;
  if (EnvRegion[1] == region) return 1;
  return -1;
}

// With `keep_record` set, only the texture usage is given back; the record, its block and its
// environment slot stay as they are.
void ClearRegion(s32 region, s32 remove_unused, s32 keep_record) {
  SpoolRegion* r = spool_region(region);
  if (!r || !r->name[0]) return;
  if (r->processed) DecrementTextureUsage(region);
  if (!keep_record) {
    r->anim_table = 0;
    r->hierarchy = r->vertex_colours = 0;
    r->wibble_list = r->pulse_list = 0;
    r->permanent = r->processed = 0;
    r->hooks = 0;
    r->models = 0;
    std::memset(r->name, 0, region_name_size);
    r->texture_data = r->keep = 0;
    // The detach finds the region's items through `EnvRegion[slot]` and `r->data`, so it has to
    // run before either is reset and before the block is freed.
    if (s32 slot = Spool_GetEnvIndex(region); slot >= 0) {
      above::M3dZone_ClearZone(slot);
      DetachOldEnviro(u8(slot));
      EnvRegion[slot] = -1;
      EnvModelChecksums[slot] = 0;
    }
    if (r->data) {
      // The packet nodes are separate heap blocks that point into this one, so they must leave the
      // list before it goes.
      forget_packets_in(r->data, r->data + region_block_size(psx_ptr<void>(r->data)));
      at::Mem_Delete(psx_ptr<void>(r->data));
      r->data = 0;
    }
  }
  if (remove_unused) Spool_RemoveUnusedTextures();
}

void Spool_ClearPSX(const char* name) {
  s32 region = Spool_FindRegion(name);
  if (region >= 0 && SpoolRegions[region].data && SpoolRegions[region].processed) ClearRegion(region, 1, 0);
}

void Spool_ClearEnvironmentRegions() {
  // Both calls leave unused textures alone, so that one sweep below serves the two regions.
  ClearRegion(EnvRegion[0], 0, 0);
  ClearRegion(EnvRegion[1], 0, 0);
  EnvRegion[0] = EnvRegion[1] = -1;
  Spool_RemoveUnusedTextures();
  EnvReplaceSlot = 0;
}

void Spool_ClearAllPSXs() {
  Spool_Sync();
  Spool_ClearEnvironmentRegions();
  for (u32 i = 0; i < region_count; ++i)
    if (!SpoolRegions[i].permanent) ClearRegion(s32(i), 1, 0);
  Spool_RemoveUnusedTextures();
}

void AttachNewEnviro(s32 region) {
  u32 first = first_item(region);
  if (!first) return;
  u32 last = first;
  // Follows at most count - 1 links: with 3 items, n runs 3, 2 and stops at 1, on the third item.
  // The items must already be linked to each other.
  for (u32 n = item_count(SpoolRegions[region]); n > 1 && item_at(last)->next; --n) last = item_at(last)->next;
  item_at(last)->next = WorldItemList;
  WorldItemList = first;
}

// Relies on each region's items being one unbroken run in the list. With the other slot empty the
// whole list goes; if this run is in front, the head moves to the other region's first item;
// otherwise the list is cut where the other run links to this one.
void DetachOldEnviro(u8 slot) {
  if (slot > 1) return;
  u32 mine = first_item(EnvRegion[slot]);
  s32 other_region = EnvRegion[1 - slot];
  if (other_region == -1) {
    WorldItemList = 0;
    return;
  }
  u32 other = first_item(other_region);
  if (!mine) return;
  if (WorldItemList == mine) {
    WorldItemList = other;
    return;
  }
  u32 n = item_count(SpoolRegions[other_region]);
  for (u32 at = other; at && n; at = item_at(at)->next, --n) {
    if (item_at(at)->next == mine) {
      item_at(at)->next = 0;
      return;
    }
  }
}

// A checksum that is not found gives the model count, one past the last index. A region without
// tables gives 0, which is also the index of the first model.
s32 Spool_GetModel(u32 checksum, s32 region) {
  const SpoolRegion* r = spool_region(region);
  if (!r || !r->model_checksums || !r->models) return 0;
  RegionTables t = region_tables(*r);
  for (u32 i = 0; i < t.model_count; ++i)
    if (t.model_checksums[i] == checksum) return s32(i);
  return s32(t.model_count);
}

Item* Spool_FindEnviroItem(u32 checksum) {
  // The limit ends the walk even if the links form a loop.
  u32 limit = world_list_limit();
  for (u32 at = WorldItemList; at && limit; at = item_at(at)->next, --limit) {
    u32 c;
    if (model_checksum(item_at(at)->region, item_at(at)->model, &c) && c == checksum) return item_at(at);
  }
  return nullptr;
}

// Compares addresses only and never reads `item`, unlike `spool_region_item`, which needs a
// readable one.
bool spool_on_world_list(const Item* item) {
  u32 limit = world_list_limit();
  for (u32 at = WorldItemList; at && limit; at = item_at(at)->next, --limit)
    if (item_at(at) == item) return true;
  return false;
}

bool spool_region_item(const Item* item) {
  const SpoolRegion* r = spool_region(item->region);
  if (!r || !r->data) return false;
  const u32 first = r->data + sizeof(PsxFileHeader), at = psx_addr(item);
  // `at >= first` comes first because the unsigned difference would wrap below it. The product is
  // taken in 64 bits so a large count cannot wrap. An address inside an item passes too, not just
  // its start.
  return at >= first && u64{at - first} < u64{sizeof(Item)} * item_count(*r);
}

u32 Spool_GetItemModel(const Item* item) {
  u32 c = 0;
  return model_checksum(item->region, item->model, &c) ? c : 0;
}

// Backups hold the region's whole block, so a region prepared again from its backup is the file
// as it was loaded.
void PSX_Backup(s32 region) {
  if (spool_trace_on()) log_line("PSX backup %d", region);
  SpoolRegion* r = spool_region(region);
  if (!r || !r->data) return;
  // A region has one backup at most; a new one replaces the old.
  if (PSXBackups[region]) at::Mem_Delete(psx_ptr<void>(PSXBackups[region]));
  u32 size = block_payload(r->data);
  void* backup = at::Mem_NewX(size, 1, 1);
  std::memcpy(backup, psx_ptr<void>(r->data), size);
  PSXBackups[region] = psx_addr(backup);
}

// Copies bytes only: `processed` and the table pointers in the record are left alone. The backup
// is used up, even when the region has no data to copy into.
void PSX_Restore(s32 region) {
  if (spool_trace_on()) log_line("PSX restore %d", region);
  SpoolRegion* r = spool_region(region);
  if (!r || !PSXBackups[region]) return;
  u32 backup = PSXBackups[region];
  if (r->data) {
    u32 size = block_payload(backup);
    // Preparation may have shrunk the region's block, so the smaller size counts: a backup of 8192
    // bytes over a block of 6000 copies 6000.
    if (u32 have = block_payload(r->data); have < size) size = have;
    std::memcpy(psx_ptr<void>(r->data), psx_ptr<void>(backup), size);
  }
  at::Mem_Delete(psx_ptr<void>(backup));
  PSXBackups[region] = 0;
}
