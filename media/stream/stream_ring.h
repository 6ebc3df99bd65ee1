// The frame ring of the PS1 streaming library (the St functions): video sectors of a running
// CD stream are gathered into whole movie frames in a block of PS1 memory that the game gives
// with StSetRing, and the game takes them out and frees them. Main thread only.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// The first 32 bytes of a STR video sector's user data.
struct StrSectorHeader {
  u16 magic;         // STR_VIDEO_MAGIC
  u16 unknown2;      // carried through
  u16 sector_index;  // within the frame, 0 .. sector_count - 1
  u16 sector_count;  // 1 .. 64
  u32 frame_number;
  u8 carried[20];
};
ZEPT_OFFSET(StrSectorHeader, sector_index, 4);
ZEPT_OFFSET(StrSectorHeader, sector_count, 6);
ZEPT_OFFSET(StrSectorHeader, frame_number, 8);
ZEPT_SIZE(StrSectorHeader, 32);

inline constexpr u16 STR_VIDEO_MAGIC = 0x0160;
inline constexpr u32 STR_HEADER_OFFSET = 24;    // in a raw sector
inline constexpr u32 STR_PAYLOAD_OFFSET = 56;
inline constexpr u32 STR_PAYLOAD_BYTES = 2016;  // frame data a sector carries
inline constexpr u32 STR_MAX_SECTORS = 64;
inline constexpr u32 STR_RING_SLOTS = 8;

enum StreamSlotState : u32 { SLOT_FREE = 0, SLOT_FILLING = 1, SLOT_COMPLETE = 2, SLOT_HANDED_OUT = 3 };

struct StreamFrameSlot {
  u32 state;     // StreamSlotState
  u32 address;   // PS1 address of the frame's header in the ring
  u32 size;      // 32 + 2016 x sectors
  u32 frame_number;
  u32 sequence;  // order of completion
  s32 sectors_expected;
  s32 sectors_received;
  u32 pad;
  u64 received;  // bit i: sector i arrived (a sector that arrives twice counts once)
};

struct StreamRing {
  StreamFrameSlot slots[STR_RING_SLOTS];
  s32 filling;    // slot being filled, -1 = none
  u32 sequence;   // frames completed since the process started
  u32 mask;       // non-zero: video sectors are not stored
  u32 write_pos;  // PS1 address
  u32 size;       // bytes
  u32 base;       // PS1 address, 0 = no ring
};
extern StreamRing stream_ring;

// Stores a raw 2352-byte sector that holds STR video (the caller has checked the magic).
// Sectors that do not fit are dropped silently.
void stream_ring_store_sector(const u8* sector);
// Whether any slot is filling or complete.
bool stream_ring_holds_frames();
// Bytes of frame data behind `data` (a frame's data address as StGetNext gives it) within its
// slot; 0 when no slot holds it.
u32 stream_ring_frame_bytes(u32 data);

// ---- the streaming library, bound at the game's PS1 addresses ---------------------------------
void StSetRing(u32 base, u32 sectors);
void StClearRing();
void StUnSetRing();
void StSetStream(u32 mode, u32 start_frame, u32 end_frame, u32 callback1, u32 callback2);
u32 StGetNext(u32 data_out, u32 header_out);
u32 StFreeRing(u32 data);
void StSetMask(u32 mask, u32 start, u32 end);
void StCdInterrupt();
PSX_FN(0x800911cc, StSetRing, void(u32, u32));
PSX_FN(0x80099198, StClearRing, void());
PSX_FN(0x8009074c, StUnSetRing, void());
PSX_FN(0x800907cc, StSetStream, void(u32, u32, u32, u32, u32));
PSX_FN(0x800911fc, StGetNext, u32(u32, u32));
PSX_FN(0x8009144c, StFreeRing, u32(u32));
PSX_FN(0x8008f19c, StSetMask, void(u32, u32, u32));
