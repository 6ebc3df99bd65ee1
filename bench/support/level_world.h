// What the world benchmarks start from: the game heap, the video-memory packer, the palettes and
// the spooler as a level's start leaves them, and a region file placed in a slot as the loader
// leaves it, ready for the spooler's preparation step (`Spool_Continue`).
#pragma once

#include <cstring>
#include <string>

#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/engine/spool/spool.h"
#include "gpu/command/gpu.h"
#include "runtime/memory/psx_memory.h"

inline void bench_world_restart() {
  std::memset(psx_ptr(0x80100000), 0, 0xF0000);
  HeapTable[0] = {0x80100000, 0x80100010};
  HeapTable[1] = {0x80100010, 0x801F0000};
  Mem_Init();
  gpu_reset();
  Pack_Init();
  Pal_Init();
  Spool_Init();
}

// An environment's slot is also its environment index.
inline void bench_region_loaded(s32 slot, const char* name, const std::string& file, u8 type) {
  void* data = Mem_NewX(u32(file.size()), 1, 1);
  std::memcpy(data, file.data(), file.size());
  SpoolRegion& r = SpoolRegions[slot];
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.data = psx_addr(data);
  if (type == spool_type_environment) EnvRegion[slot] = slot;
  SpoolRequests[0] = {};
  SpoolRequests[0].in_use = 1;
  SpoolRequests[0].type = type;
  SpoolRequests[0].region = u8(slot);
  SpoolReadIndex = 0;
  SpoolWriteIndex = 1;
  SpoolState = spool_loaded;
}
