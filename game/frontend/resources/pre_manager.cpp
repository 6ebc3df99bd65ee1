// Resource packs: up to 16 .pre files in memory, asked for the files the game opens. A pack is a
// u32 file count and the files one after another: the name, zero-terminated and padded with
// zeros to a multiple of 4 bytes, the u32 data size and the data, padded likewise.
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/widgets/widgets.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

// Holds resource packs in memory and finds single files inside them by name. PREManager_spoolPRE
// reads a pack into a free slot, PREManager_getFile runs PREManager_parsePRE over the occupied
// slots, and unloading frees the block and the slot. Results point straight into a pack, so they
// last only as long as it stays loaded and must not be freed by the caller. PREMgr_Create and
// PREMgr_Delete manage the one global manager.
u32 le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// The bytes of a pack: its heap block (the file's size rounded up, zero-filled by the load).
u32 pack_bytes(u8* pack) {
  // A size of 0 makes parsePRE give up at once, so a bad pointer is never read as a pack.
  if (!Mem_IsValidBlock(pack)) return 0;
  return block_size(block_of(pack));
}

void say_damaged(const char* what, u32 entry, u32 count) {
  LOG_UP_TO(8, "frontend: a resource pack's entry %u of %u %s; the rest of the pack is not read", entry, count, what);
}

}  // namespace

PREManager* PREManager_PREManager(PREManager* self) {
  self->vtable = PREManager_vtable_addr;
  for (u32 i = 0; i < PRE_SLOTS; ++i) {
    self->packs[i] = nullptr;
    std::memset(self->names[i], 0, sizeof self->names[i]);
  }
  return self;
}

void PREManager_Destructor(PREManager* self, s32 flags) {
  for (u32 i = 0; i < PRE_SLOTS; ++i) {
    at::Mem_Delete(self->packs[i]);
    self->packs[i] = nullptr;
    self->names[i][0] = 0;
  }
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a2120, 1, "PREManager::~PREManager", PREManager_Destructor);

s32 PREManager_spoolPRE(PREManager* self, const char* name) {
  if (!self) {
    log_line("frontend: no pack manager to load %s into", name);
    return 0;
  }
  // The lowest free slot is taken, so a slot freed by an unload is filled before higher ones.
  u32 slot = 0;
  while (slot < PRE_SLOTS && self->packs[slot]) ++slot;
  if (slot == PRE_SLOTS) {
    psx::printf("\nOut of PREManager slots");
    return 0;
  }
  const s32 size = at::FileIO_Open(name);
  if (size < 4) {
    log_line("frontend: the resource pack %s has %d bytes, too few for its count; not loaded", name, size);
    return 0;
  }
  u8* pack = static_cast<u8*>(at::Mem_NewTop(u32(size)));
  at::FileIO_Load(pack);
  // The slot counts as occupied from here, though the read may still be running; call FileIO_Sync
  // before searching it.
  self->packs[slot] = pack;
  std::memset(self->names[slot], 0, sizeof self->names[slot]);
  // Names are kept to 15 characters; a longer one is cut and would not match in unloadPRE.
  std::strncpy(self->names[slot], name, sizeof self->names[slot] - 1);
  return 1;
}

s32 PREManager_spoolPRENow(PREManager* self, const char* name) {
  const s32 loaded = PREManager_spoolPRE(self, name);
  // Waits even when nothing was loaded; the result tells only whether the pack got a slot.
  at::FileIO_Sync();
  return loaded;
}

void PREManager_unloadPRE(PREManager* self, const char* name) {
  if (!self) return;
  for (u32 i = 0; i < PRE_SLOTS; ++i) {
    // An emptied name marks a free slot, so it is passed over even if the requested name is empty.
    if (!self->names[i][0] || std::strcmp(self->names[i], name) != 0) continue;
    self->names[i][0] = 0;
    at::Mem_Delete(self->packs[i]);
    self->packs[i] = nullptr;
    return;
  }
}

// Walks the entries from offset 4, just after the count. For a first entry "a.bmp" with 10 data
// bytes, the name field takes 8 bytes, the size sits at 12, the data at 16, and the next entry
// starts at 28.
void* PREManager_parsePRE(const u8* pack, u32 pack_size, const char* name, s32* size) {
  if (!pack || pack_size < 4) return nullptr;
  const u32 count = le32(pack);
  u32 at = 4;
  for (u32 i = 0; i < count; ++i) {
    const void* end = std::memchr(pack + at, 0, pack_size - at);
    if (!end) {
      say_damaged("has a name that runs past the pack", i, count);
      return nullptr;
    }
    const u32 length = u32(static_cast<const u8*>(end) - (pack + at));
    // Room for the terminator is included before rounding: 3 characters take 4 bytes, but 4
    // characters take 8.
    const u32 field = (length + 4) & ~3u;
    if (u64(at) + field + 4 > pack_size) {
      say_damaged("has no room for its size", i, count);
      return nullptr;
    }
    const u32 data_at = at + field + 4;
    const u32 bytes = le32(pack + at + field);
    // Comparing with the remaining space avoids an addition that could overflow; data_at is
    // already known to be within the pack.
    if (bytes > pack_size - data_at) {
      say_damaged("runs past the pack", i, count);
      return nullptr;
    }
    if (std::strcmp(reinterpret_cast<const char*>(pack + at), name) == 0) {
      *size = s32(bytes);
      return const_cast<u8*>(pack + data_at);
    }
    const u64 next = u64(data_at) + ((u64(bytes) + 3) & ~u64(3));
    // Besides ending the walk, this keeps at below pack_size, which the memchr length above
    // depends on.
    if (next >= pack_size) return nullptr;
    at = u32(next);
  }
  return nullptr;
}

void* PREManager_getFile(PREManager* self, const char* name, s32* size) {
  if (!self) return nullptr;
  void* found = nullptr;
  s32 found_size = 0;
  for (u32 i = 0; i < PRE_SLOTS; ++i) {
    if (!self->packs[i]) continue;
    s32 bytes = 0;
    if (void* data = PREManager_parsePRE(self->packs[i], pack_bytes(self->packs[i]), name, &bytes)) {
      // The search goes on after a hit, so a pack in a higher slot overrides the same file in a
      // lower one.
      found = data;
      found_size = bytes;
    }
  }
  if (found) *size = found_size;
  return found;
}
PSX_C(0x800663d8, "PREManager::getFile(char *, int *)", PREManager_getFile);

void PREMgr_Create() {
  if (GPREManager) {
    // Re-entering the shell with a manager alive: its packs go with it.
    psx::printf("\nPREMgr already loaded");
    vdelete<VTABLE_AT_FRONT_END>(psx_ptr<PREManager>(GPREManager));
    GPREManager = 0;
  }
  PREManager* manager = PREManager_PREManager(static_cast<PREManager*>(at::CClass_New(sizeof(PREManager))));
  GPREManager = psx_addr(manager);
  // A new manager is empty, so this pack lands in slot 0 and any pack loaded later can override
  // its files.
  PREManager_spoolPRENow(manager, "Sprites.pre");
}

void PREMgr_Delete() {
  if (!GPREManager) {
    psx::printf("\nNo PREMgr to delete");
    return;
  }
  vdelete<VTABLE_AT_FRONT_END>(psx_ptr<PREManager>(GPREManager));
  // Zeroed so that a second call prints the message instead of deleting the manager twice.
  GPREManager = 0;
}
