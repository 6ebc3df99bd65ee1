// Start-up of the sound module and its two VAB banks: the header stays on the game heap, the
// sample bodies go to sound memory.
#include <cstdio>
#include <cstring>

#include "game/engine/heap/heap.h"
#include "game/engine/sound/sound.h"
#include "game/engine/trigger/trigger.h"
#include "media/fileio/file_module.h"
#include "runtime/log/log.h"

namespace {

constexpr s32 BANK_NONE = -1;

// The header's program count and its size word against the bytes the file brought; the size
// of the header kept, or 0 when the bank cannot be used.
u32 checked_header(const char* name, const VabHeader* h, u32 loaded) {
  if (loaded < sizeof(VabHeader)) {
    log_line("sound: %s is damaged (%u bytes); the bank is left out", name, loaded);
    return 0;
  }
  const u32 header = vab_header_bytes(h->programs);
  if (h->programs > VAB_PROGRAM_RECORDS || h->size < header || h->size > loaded) {
    log_line("sound: %s is damaged (%u programs, size word %u, %u bytes); the bank is left out", name,
             h->programs, h->size, loaded);
    return 0;
  }
  return header;
}

}  // namespace

void SFX_InitAtStart() {
  at::SsUtReverbOff();
  SpuCommonAttr attr{};
  attr.mask = 0x3C3;  // main volumes, CD volumes, CD reverb, CD mix
  attr.main_volume_left = attr.main_volume_right = 0x3FFF;
  attr.cd_volume_left = attr.cd_volume_right = 0x7F00;
  attr.cd_reverb = 0;
  attr.cd_mix = 1;
  at::SpuSetCommonAttr(&attr);
  for (u32 bank = 0; bank < 2; ++bank) {
    SfxBankHeader[bank] = 0;
    SfxBankLoaded[bank] = BANK_NONE;
  }
}
PSX_C(0x8004b038, "SFX_InitAtStart", SFX_InitAtStart);

s32 SFX_LoadVAB(const char* name, u32* header_out) {
  *header_out = 0;
  const u32 size = static_cast<u32>(at::FileIO_Open(name));
  u8* block = static_cast<u8*>(at::Mem_NewX(size + 64, 1, 1));
  at::FileIO_Load(block);
  at::FileIO_Sync();
  VabHeader* h = reinterpret_cast<VabHeader*>(block);
  const u32 header = checked_header(name, h, size);
  if (header == 0) {
    at::Mem_Delete(block);
    return BANK_NONE;
  }
  // The bodies, rounded up to 64 bytes (the block has room for the rounding).
  const u32 body = (h->size + 63 - header) & ~63u;
  const s32 address = at::SpuMalloc(static_cast<s32>(body));
  if (address == -1) {
    log_line("sound: %s (%u bytes of samples) does not fit in sound memory; the bank is left out", name, body);
    at::Mem_Delete(block);
    return BANK_NONE;
  }
  at::SpuSetTransferStartAddr(static_cast<u32>(address));
  at::SpuRead(block + header, body);
  at::SpuIsTransferCompleted(1);
  h->size = static_cast<u32>(address);
  at::Mem_Shrink(block, header);
  *header_out = psx_addr(block);
  return 1;
}
PSX_C(0x8004b188, "SFX_LoadVAB", SFX_LoadVAB);

void SFX_LoadMainBank(const char* name) {
  at::SpuInitMalloc(16, SfxSpuAllocTable);
  at::SFX_SetReverbType(0);
  SfxBankLoaded[0] = at::SFX_LoadVAB(name, &SfxBankHeader[0]);
}
PSX_C(0x8004b09c, "SFX_LoadMainBank", SFX_LoadMainBank);

void SFX_LoadLevelBank(const char* level) {
  level_name_check(level, "sound bank");
  char name[64];
  std::snprintf(name, sizeof name, "%.59s.VAB", level);
  SfxBankLoaded[1] = at::SFX_LoadVAB(name, &SfxBankHeader[1]);
}
PSX_C(0x8004b0e4, "SFX_LoadLevelBank", SFX_LoadLevelBank);
