// Replacements of the PS1 sound library (libspu, and libsnd's SsPitchFromNote), bound at their
// PS1 addresses, and the records the game passes to them.
#pragma once

#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"

// Game code fills this record in the PS1 library's layout, so no field may move or change width.
struct SpuVoiceAttr {
  u32 voice;          // bit per voice
  u32 mask;           // which attributes to set (SPU_VOICE_*)
  s16 volume_left;
  s16 volume_right;
  s16 volume_mode_left;
  s16 volume_mode_right;
  s16 current_volume_left;
  s16 current_volume_right;
  // 4096 plays one source sample per 44100 Hz output frame, so 0x800 plays a 22050 Hz sample at
  // its own rate.
  u16 pitch;
  u16 note;
  u16 sample_note;
  s16 envelope;
  // A byte address in sound memory. The mixer masks it with 0x7FFF0, so 0x1018 would play from the
  // block at 0x1010.
  u32 start_address;
  // Decoding a block whose flags contain 4 moves the voice's loop address to that block, replacing
  // one set earlier.
  u32 loop_address;
  s32 attack_mode;
  s32 sustain_mode;
  s32 release_mode;
  u16 attack_rate;
  u16 decay_rate;
  u16 sustain_rate;
  u16 release_rate;
  u16 sustain_level;
  // adsr1 packs attack, decay and sustain level in the hardware's register form, adsr2 the sustain
  // and release rates.
  u16 adsr1;
  u16 adsr2;
  u16 pad;
};
ZEPT_OFFSET(SpuVoiceAttr, volume_left, 8);
ZEPT_OFFSET(SpuVoiceAttr, current_volume_left, 16);
ZEPT_OFFSET(SpuVoiceAttr, pitch, 20);
ZEPT_OFFSET(SpuVoiceAttr, envelope, 26);
ZEPT_OFFSET(SpuVoiceAttr, start_address, 28);
ZEPT_OFFSET(SpuVoiceAttr, loop_address, 32);
ZEPT_OFFSET(SpuVoiceAttr, attack_mode, 36);
ZEPT_OFFSET(SpuVoiceAttr, attack_rate, 48);
ZEPT_OFFSET(SpuVoiceAttr, sustain_level, 56);
ZEPT_OFFSET(SpuVoiceAttr, adsr1, 58);
ZEPT_OFFSET(SpuVoiceAttr, adsr2, 60);
ZEPT_SIZE(SpuVoiceAttr, 64);

// Attribute mask bits of SpuVoiceAttr.
inline constexpr u32 SPU_VOICE_VOLL = 0x1, SPU_VOICE_VOLR = 0x2, SPU_VOICE_PITCH = 0x10,
                     SPU_VOICE_NOTE = 0x20, SPU_VOICE_SAMPLE_NOTE = 0x40, SPU_VOICE_WDSA = 0x80,
                     SPU_VOICE_ADSR_AR = 0x800, SPU_VOICE_ADSR_DR = 0x1000, SPU_VOICE_ADSR_SR = 0x2000,
                     SPU_VOICE_ADSR_RR = 0x4000, SPU_VOICE_ADSR_SL = 0x8000, SPU_VOICE_LSAX = 0x10000,
                     SPU_VOICE_ADSR_ADSR1 = 0x20000, SPU_VOICE_ADSR_ADSR2 = 0x40000;

struct SpuCommonAttr {
  u32 mask;
  s16 main_volume_left;
  s16 main_volume_right;
  s16 main_volume_mode_left;
  s16 main_volume_mode_right;
  s16 main_current_left;
  s16 main_current_right;
  s16 cd_volume_left;
  s16 cd_volume_right;
  s32 cd_reverb;
  // With the CD mix off, the stream mixer writes silence but still takes frames from its ring, so
  // a playing stream keeps advancing.
  s32 cd_mix;
};
ZEPT_OFFSET(SpuCommonAttr, main_volume_left, 4);
ZEPT_OFFSET(SpuCommonAttr, cd_volume_left, 16);
ZEPT_OFFSET(SpuCommonAttr, cd_reverb, 20);
ZEPT_OFFSET(SpuCommonAttr, cd_mix, 24);
ZEPT_SIZE(SpuCommonAttr, 28);

inline constexpr u32 SPU_COMMON_MVOLL = 0x1, SPU_COMMON_MVOLR = 0x2, SPU_COMMON_CD_VOLL = 0x40,
                     SPU_COMMON_CD_VOLR = 0x80, SPU_COMMON_CD_MIX = 0x200;

// The mixer's 0x7FFF0 address mask is this size less 16, so the two must change together; a block
// address past the end wraps to 0.
inline constexpr u32 SPU_RAM_SIZE = 0x80000;
// A multiple of 16, so the first allocation can start on an ADPCM block. The PS1 hardware keeps
// its capture buffers in the first 0x1000 bytes.
inline constexpr u32 SPU_ALLOC_START = 0x1010;

void _SpuInit();
void SpuStart();
s32 SpuInitMalloc(s32 count, u8* table);
s32 SpuMalloc(s32 size);
u32 SpuSetTransferStartAddr(u32 address);
u32 SpuRead(const u8* source, u32 size);
s32 SpuIsTransferCompleted(s32 mode);
// Takes a voice number, where SpuSetKey takes one bit per voice: voice 5 is 5 here and 0x20 there.
void SpuNSetVoiceAttr(s32 voice, const SpuVoiceAttr* attr);
void SpuGetVoiceAttr(SpuVoiceAttr* attr);
void SpuGetVoicePitch(s32 voice, u16* pitch);
void SpuGetVoiceEnvelope(s32 voice, s16* level);
void SpuSetCommonAttr(const SpuCommonAttr* attr);
void SpuSetKey(s32 on, u32 voices);
// An octave doubles the pitch: note 72 with centre note 60 and both fine values 0 gives 0x2000.
u16 SsPitchFromNote(s16 note, s16 fine, u8 centre_note, u8 centre_fine);

// The reverb record of SpuSetReverbModeParam (reverb itself is not emulated: the calls are the
// quiet services' no-ops).
struct SpuReverbAttr {
  u32 mask;       // 1 mode, 2 depth left, 4 depth right
  s32 mode;
  s16 depth_left;
  s16 depth_right;
  s32 delay;
  s32 feedback;
};
ZEPT_OFFSET(SpuReverbAttr, depth_left, 8);
ZEPT_SIZE(SpuReverbAttr, 20);

// The calls of game code, through their PS1 addresses.
PSX_FN(0x80093854, SpuInitMalloc, s32(s32, u8*));
PSX_FN(0x800949a4, SpuMalloc, s32(s32));
PSX_FN(0x800938b4, SpuSetTransferStartAddr, u32(u32));
PSX_FN(0x80093df4, SpuRead, u32(const u8*, u32));
PSX_FN(0x80094d94, SpuIsTransferCompleted, s32(s32));
PSX_FN(0x80093e54, SpuNSetVoiceAttr, void(s32, const SpuVoiceAttr*));
PSX_FN(0x80094f70, SpuGetVoiceAttr, void(SpuVoiceAttr*));
PSX_FN(0x80094424, SpuGetVoicePitch, void(s32, u16*));
PSX_FN(0x800947c4, SpuGetVoiceEnvelope, void(s32, s16*));
PSX_FN(0x80094444, SpuSetCommonAttr, void(const SpuCommonAttr*));
PSX_FN(0x800947e4, SpuSetKey, void(s32, u32));
PSX_FN(0x80094e44, SsPitchFromNote, u16(s16, s16, u8, u8));
PSX_FN(0x80093914, SpuSetReverbModeParam, s32(const SpuReverbAttr*));
PSX_FN(0x80094c74, SpuSetReverbVoice, u32(s32, u32));
PSX_FN(0x80094ca4, SpuSetReverb, s32(s32));
PSX_FN(0x80094d74, SsUtReverbOff, void());
