// STR video sectors (raw 2352-byte sectors) gathered into frames by the stream ring, and each
// whole frame's bit stream decoded into the MDEC's codes, at once and resumed call after call.
#include <cstring>

#include "game/engine/str/str_vlc.h"
#include "media/stream/stream_ring.h"
#include "runtime/memory/psx_memory.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
constexpr u32 kRing = 0x80100000, kRingSectors = 128, kOutput = 0x80180000, kResumed = 0x80240000;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  fuzz_run([&] {
    StSetRing(kRing, kRingSectors);
    stream_ring.mask = 0;
    u8 sector[2352];
    for (std::size_t at = 0; at + sizeof sector <= size; at += sizeof sector) {
      std::memcpy(sector, data + at, sizeof sector);
      u16 magic;
      std::memcpy(&magic, sector + STR_HEADER_OFFSET, 2);
      if (magic == STR_VIDEO_MAGIC) stream_ring_store_sector(sector);
    }
    DecDCTvlcBuild3();
    StrVlcOutputLimit = 0x00FFFFFF;
    for (const StreamFrameSlot& slot : stream_ring.slots) {
      if (slot.state != SLOT_COMPLETE || slot.size <= 32) continue;
      str_vlc_decode(slot.address + 32, slot.size - 32, kOutput);
    }
    // And the bit stream alone, as a frame given straight to the decoder: whole, then stopped
    // every few codes by a limit and resumed from its saved state to the same codes (a state
    // that the decoder leaves is one it goes on from).
    if (size >= 8 && size <= 0x40000) {
      std::memcpy(psx_ptr<u8>(kRing), data, size);
      str_vlc_decode(kRing, static_cast<u32>(size), kOutput);
      StrVlcOutputLimit = 16 + 16u * data[size - 1];
      for (u32 result = str_vlc_decode(kRing, static_cast<u32>(size), kResumed); result == 1;)
        result = DecDCTvlc3(0, 0);
      const u32 bytes = 4 + (*psx_ptr<const u32>(kRing) & 0xffff) * 4;
      if (std::memcmp(psx_ptr<u8>(kOutput), psx_ptr<u8>(kResumed), bytes) != 0) __builtin_trap();
    }
    StUnSetRing();
  });
  return 0;
}
