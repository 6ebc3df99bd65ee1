// How much PS1 memory lies behind an address, so that packets and transfers taken from game
// data never read or write past the end of the memory the game owns.
#pragma once

#include "runtime/memory/psx_memory.h"

// Bytes of PS1 memory from `address` to the end of its region (RAM in KSEG0, KSEG1 or KUSEG up
// to psx_ram_end, or the scratchpad); 0 when the address is not PS1 memory.
inline u32 psx_bytes_from(u32 address) {
  const u32 ram = psx_ram_end - PSX_KSEG0;
  u32 offset;
  if (address >= PSX_KSEG0 && address < PSX_KSEG0 + PSX_RAM_SIZE) {
    offset = address - PSX_KSEG0;
  } else if (address >= PSX_KSEG1 && address < PSX_KSEG1 + PSX_RAM_SIZE) {
    offset = address - PSX_KSEG1;
  } else if (address >= PSX_KUSEG_FIRST && address < PSX_KUSEG_END) {
    const u32 end = ram < PSX_KUSEG_END ? ram : PSX_KUSEG_END;
    return address < end ? end - address : 0;
  } else if (address >= PSX_SCRATCHPAD && address < PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE) {
    return PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE - address;
  } else {
    return 0;
  }
  return offset < ram ? ram - offset : 0;
}

// Whether an address lies in one of the windows of the PS1 map (mapped or not), as opposed
// to the host's own memory.
inline bool psx_window_address(u32 address) {
  return address < PSX_KUSEG_END || (address >= PSX_KSEG0 && address < PSX_KSEG0 + PSX_RAM_SIZE) ||
         (address >= PSX_KSEG1 && address < PSX_KSEG1 + PSX_RAM_SIZE) ||
         (address >= PSX_SCRATCHPAD && address < PSX_SCRATCHPAD + PSX_SCRATCHPAD_SIZE);
}
