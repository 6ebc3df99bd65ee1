// System services the port does not need: the memory card (saves are files), reverb, the PC
// file server, the debugger's patches. Each answers as a console would when all is well.
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/card_library.h"
#include "runtime/core/types.h"

namespace psx {

// On the console this empties the instruction cache; here the call has no effect.
void FlushCache() {}
PSX_HLE(0x8009d0c0, "FlushCache", psx::FlushCache);

void InitCARD() {}
PSX_HLE(0x8008e944, "InitCARD", psx::InitCARD);
void InitCARD2() {}
PSX_HLE(0x80097578, "InitCARD2", psx::InitCARD2);
void bu_init() {}
PSX_HLE(0x8008ea38, "_bu_init", psx::bu_init);
// Reports success without keeping any state, so the order of the card start-up calls does not
// matter here.
s32 StartCARD() { return 1; }
PSX_HLE(0x8008e9d4, "StartCARD", psx::StartCARD);
s32 StartCARD2() { return 1; }
PSX_HLE(0x800977a8, "StartCARD2", psx::StartCARD2);
// The card requests from here to _card_write return 1 at once. They move no data and raise no
// event themselves.
s32 card_info() { return 1; }
PSX_HLE(0x8008e914, "_card_info", psx::card_info);
s32 card_load() { return 1; }
PSX_HLE(0x8008f0cc, "_card_load", psx::card_load);
s32 card_clear() { return 1; }
PSX_HLE(0x8008ea68, "_card_clear", psx::card_clear);
s32 new_card() { return 1; }
PSX_HLE(0x800977b8, "_new_card", psx::new_card);
s32 card_write() { return 1; }
PSX_HLE(0x800977c8, "_card_write", psx::card_write);

s32 SpuSetReverbModeParam() { return 0; }
PSX_HLE(0x80093914, "SpuSetReverbModeParam", psx::SpuSetReverbModeParam);
// Hands the voice mask back whether on is set or not: voices 0x3 returns 0x3 in both cases.
u32 SpuSetReverbVoice(s32 on, u32 voices) { return voices; }
PSX_HLE(0x80094c74, "SpuSetReverbVoice", psx::SpuSetReverbVoice);
// Echoes the requested state, so a caller that checks the result sees its switch accepted.
s32 SpuSetReverb(s32 on) { return on; }
PSX_HLE(0x80094ca4, "SpuSetReverb", psx::SpuSetReverb);
s32 SpuClearReverbWorkArea() { return 0; }
PSX_HLE(0x8009acb0, "SpuClearReverbWorkArea", psx::SpuClearReverbWorkArea);
void SsUtReverbOff() {}
PSX_HLE(0x80094d74, "SsUtReverbOff", psx::SsUtReverbOff);

// Unlike the card calls, the PC file calls down to PCclose all return -1, the failure value, so a
// caller is never given a usable file handle.
s32 PCinit() { return -1; }
PSX_HLE(0x8008ea2c, "PCinit", psx::PCinit);
s32 PCcreat() { return -1; }
PSX_HLE(0x8008eae8, "PCcreat", psx::PCcreat);
s32 PCread() { return -1; }
PSX_HLE(0x8008eb5c, "PCread", psx::PCread);
s32 PClseek() { return -1; }
PSX_HLE(0x8008eb18, "PClseek", psx::PClseek);
s32 PCclose() { return -1; }
PSX_HLE(0x8008eb3c, "PCclose", psx::PCclose);

// The command word comes straight back and is not passed to any drawing code.
u32 GPU_cw(u32 word) { return word; }
PSX_HLE(0x8009751c, "GPU_cw", psx::GPU_cw);
void patch_gte() {}
PSX_HLE(0x8009cfe0, "_patch_gte", psx::patch_gte);

}  // namespace psx
