/*
 * Gathers STR video sectors into whole frames inside a block of PS1 memory and hands them to the
 * game in order of completion. Sectors enter through stream_ring_store_sector, and a slot goes
 * from free through filling and complete to handed out until StFreeRing releases it. The slots in
 * stream_ring only describe frames; the bytes lie in the game's block. StSetRing has to give that
 * block first, since with size 0 no frame fits.
 */
#include "media/stream/stream_ring.h"

#include <cstring>

#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"
#include "runtime/memory/psx_memory.h"

StreamRing stream_ring = {{}, -1, 0, 0, 0, 0, 0};

namespace {

void clear_slots() {
  std::memset(stream_ring.slots, 0, sizeof stream_ring.slots);
  stream_ring.filling = -1;
}

// Both ranges are half-open, so a frame may start exactly where another ends. Handed-out frames
// count as held too, because the game may still be reading them.
bool overlaps_held_frame(u32 start, u32 end) {
  for (const StreamFrameSlot& s : stream_ring.slots)
    if (s.state != SLOT_FREE && start < s.address + s.size && s.address < end) return true;
  return false;
}

}  // namespace

void stream_ring_store_sector(const u8* sector) {
  StrSectorHeader header;
  std::memcpy(&header, sector + STR_HEADER_OFFSET, sizeof header);
  const u32 count = header.sector_count, index = header.sector_index, frame = header.frame_number;
  // Keeps index at 63 or less, which the shift into the 64-bit received mask and the payload
  // offset rely on.
  if (count == 0 || count > STR_MAX_SECTORS || index >= count) return;

  StreamRing& r = stream_ring;
  StreamFrameSlot* slot = nullptr;
  if (r.filling >= 0) {
    StreamFrameSlot& f = r.slots[r.filling];
    if (f.frame_number == frame && f.sectors_expected == static_cast<s32>(count)) {
      slot = &f;
    } else {
      f.state = SLOT_FREE;  // a sector of another frame came first: that frame is lost
      r.filling = -1;
    }
  }
  if (!slot) {
    const u32 size = 32 + STR_PAYLOAD_BYTES * count;
    if (size > r.size) return;
    int free_index = -1;
    for (u32 i = 0; i < STR_RING_SLOTS && free_index < 0; ++i)
      if (r.slots[i].state == SLOT_FREE) free_index = static_cast<int>(i);
    if (free_index < 0) return;
    // A frame is never split: if it would run past the end it starts again at base. In a
    // 65536-byte ring, three 10-sector frames of 20192 bytes end at offset 60576, so the fourth
    // goes to offset 0.
    const u32 place = r.write_pos + size <= r.base + r.size ? r.write_pos : r.base;
    if (overlaps_held_frame(place, place + size)) return;
    slot = &r.slots[free_index];
    *slot = {};
    slot->address = place;
    slot->size = size;
    slot->state = SLOT_FILLING;
    slot->frame_number = frame;
    slot->sectors_expected = static_cast<s32>(count);
    r.filling = free_index;
    r.write_pos = place + size;
    // Copied once per frame, so the stored sector_index is that of whichever sector came first.
    std::memcpy(psx_ptr<u8>(place), sector + STR_HEADER_OFFSET, sizeof header);
  }
  const u64 bit = 1ull << index;
  if (slot->received & bit) return;
  slot->received |= bit;
  // Placed by index, not by arrival, so sectors of one frame may come in any order: index 3 lands
  // at offset 32 + 6048 = 6080.
  std::memcpy(psx_ptr<u8>(slot->address + 32 + index * STR_PAYLOAD_BYTES), sector + STR_PAYLOAD_OFFSET,
              STR_PAYLOAD_BYTES);
  slot->sectors_received += 1;
  if (slot->sectors_received >= slot->sectors_expected) {
    slot->state = SLOT_COMPLETE;
    slot->sequence = r.sequence++;
    r.filling = -1;
  }
}

bool stream_ring_holds_frames() {
  for (const StreamFrameSlot& s : stream_ring.slots)
    if (s.state == SLOT_FILLING || s.state == SLOT_COMPLETE) return true;
  return false;
}

u32 stream_ring_frame_bytes(u32 data) {
  for (const StreamFrameSlot& s : stream_ring.slots)
    if (s.state != SLOT_FREE && s.address + 32 == data) return s.size - 32;
  return 0;
}

void StSetRing(u32 base, u32 sectors) {
  stream_ring.base = base;
  u32 size = sectors * 2048;
  // The ring must lie in PS1 memory: frames are never placed past the memory it is in.
  const u32 room = psx_room_from(base);
  if (size > room) size = room;
  stream_ring.size = size;
  clear_slots();
  stream_ring.write_pos = base;
}
PSX_HLE(0x800911cc, "StSetRing", StSetRing);

// Drops every frame, handed-out ones included, but keeps the block and the mask.
void StClearRing() {
  clear_slots();
  stream_ring.write_pos = stream_ring.base;
}
PSX_HLE(0x80099198, "StClearRing", StClearRing);

void StUnSetRing() {
  stream_ring.base = 0;
  stream_ring.size = 0;
  clear_slots();
  stream_ring.write_pos = 0;
}
PSX_HLE(0x8009074c, "StUnSetRing", StUnSetRing);

void StSetStream(u32 mode, u32 start_frame, u32 end_frame, u32 callback1, u32 callback2) {
  stream_ring.mask = 0;
  clear_slots();
  stream_ring.write_pos = stream_ring.base;
}
PSX_HLE(0x800907cc, "StSetStream", StSetStream);

// Returns 1 and leaves both outputs untouched when no frame is complete. A frame given out keeps
// its memory until StFreeRing, so the next call moves on to the next oldest.
u32 StGetNext(u32 data_out, u32 header_out) {
  StreamFrameSlot* oldest = nullptr;
  for (StreamFrameSlot& s : stream_ring.slots)
    if (s.state == SLOT_COMPLETE && (!oldest || s.sequence < oldest->sequence)) oldest = &s;
  if (!oldest) return 1;
  oldest->state = SLOT_HANDED_OUT;
  *psx_ptr<u32>(data_out) = oldest->address + 32;
  *psx_ptr<u32>(header_out) = oldest->address;
  return 0;
}
PSX_HLE(0x800911fc, "StGetNext", StGetNext);

// Takes the data address from StGetNext, 32 bytes past the header; returns 1 if no held frame
// starts there.
u32 StFreeRing(u32 data) {
  for (u32 i = 0; i < STR_RING_SLOTS; ++i) {
    StreamFrameSlot& s = stream_ring.slots[i];
    if (s.state != SLOT_FREE && s.address + 32 == data) {
      s.state = SLOT_FREE;
      // A freed frame still filling takes no more sectors.
      if (stream_ring.filling == static_cast<s32>(i)) stream_ring.filling = -1;
      return 0;
    }
  }
  return 1;
}
PSX_HLE(0x8009144c, "StFreeRing", StFreeRing);

void StSetMask(u32 mask, u32 start, u32 end) { stream_ring.mask = mask; }
PSX_HLE(0x8008f19c, "StSetMask", StSetMask);

void StCdInterrupt() {}  // the pump runs in the tick
PSX_HLE(0x8008f79c, "StCdInterrupt", StCdInterrupt);
