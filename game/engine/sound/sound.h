// The game's sound effects: numbered sounds from the main and level VAB banks played on the
// 24 voices, their volumes, positions and pitch, reverb, and the per-blank voice processing;
// and the CD audio's permission and its volume by the distance to the nearest movie screen.
//
// A sound number indexes the sound table; its entry names a bank, a program and one tone of it,
// a base volume and a note. A play takes free voices, sets them up and queues their key-on for
// the next vertical blank; the caller gets the mask of the voices used (the sound handle).
#pragma once

#include "game/engine/math/vector.h"
#include "media/spu/libspu.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

// ---- the sound table ------------------------------------------------------------------------

struct SSfxEntry {
  u32 word0;  // bits 0-15 tone mask, 16-22 program, bit 30 level bank, bit 31 held
  u32 word1;  // below 0x10000: base volume (note 60); else volume in bits 0-15, note in 16-31
};
ZEPT_SIZE(SSfxEntry, 8);

inline constexpr u32 SFX_SOUNDS = 175;
inline constexpr u32 SFX_TONE_MASK = 0xFFFF;
inline constexpr u32 SFX_LEVEL_BANK = 1u << 30;
inline constexpr u32 SFX_HELD = 1u << 31;
inline constexpr u32 sfx_program(u32 word0) { return (word0 >> 16) & 0x7F; }

PSX_VAR(SSfxEntry[SFX_SOUNDS], SfxTable, 0x800b8a9c);

// ---- VAB sound banks ------------------------------------------------------------------------

struct VabHeader {
  char magic[4];      // "pBAV" (not checked)
  u32 version;        // 7
  u32 bank_id;
  u32 size;           // the file's size; once loaded, the sound-memory address of the bodies
  u16 reserved16;
  u16 programs;       // ps
  u16 tones;
  u16 samples;
  u8 master_volume;
  u8 master_pan;
  u16 attributes;
  u32 reserved28;
};
ZEPT_OFFSET(VabHeader, size, 12);
ZEPT_OFFSET(VabHeader, programs, 18);
ZEPT_OFFSET(VabHeader, master_volume, 24);
ZEPT_SIZE(VabHeader, 32);

struct VabProgram {
  u8 tones, volume, priority, mode, pan, reserved5;
  u16 attribute;
  u32 reserved8, reserved12;
};
ZEPT_SIZE(VabProgram, 16);

struct VabTone {
  u8 priority, mode, volume, pan;
  u8 centre_note;     // +4
  u8 fine_tune;       // +5
  u8 min_note, max_note;
  u8 vibrato_width, vibrato_time, portamento_width, portamento_time, bend_min, bend_max;
  u16 reserved14;
  u16 adsr1;          // +16
  u16 adsr2;          // +18
  u16 program;        // +20
  u16 sample;         // +22 sample number (1 = the first body)
  u16 reserved24[4];
};
ZEPT_OFFSET(VabTone, centre_note, 4);
ZEPT_OFFSET(VabTone, adsr1, 16);
ZEPT_OFFSET(VabTone, sample, 22);
ZEPT_SIZE(VabTone, 32);

inline constexpr u32 VAB_PROGRAM_RECORDS = 128;
inline constexpr u32 VAB_TONES_PER_PROGRAM = 16;
inline constexpr u32 VAB_SIZE_ENTRIES = 256;
inline constexpr u32 VAB_TONE_TABLE = 32 + VAB_PROGRAM_RECORDS * 16;  // 2080
// The header as it stays in memory: records, tones of ps programs and the sample-size table.
inline constexpr u32 vab_header_bytes(u32 programs) {
  return VAB_TONE_TABLE + 512 * programs + 2 * VAB_SIZE_ENTRIES;
}
inline const VabTone* vab_tone(const VabHeader* h, u32 program, u32 tone) {
  return reinterpret_cast<const VabTone*>(reinterpret_cast<const u8*>(h) + VAB_TONE_TABLE + 512 * program + 32 * tone);
}
// Sample sizes in units of 8 bytes, by sample number.
inline const u16* vab_sample_sizes(const VabHeader* h) {
  return reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(h) + VAB_TONE_TABLE + 512 * h->programs);
}

// ---- module state ---------------------------------------------------------------------------

inline constexpr u32 SFX_VOICES = 24;
inline constexpr u32 SFX_ALL_VOICES = 0xFFFFFF;

PSX_VAR(u32[2], SfxBankHeader, 0x800d1ad0);  // VabHeader* of bank 0 (main) and 1 (level); 0 = none
PSX_VAR(s32[2], SfxBankLoaded, 0x800d1a94);  // 1 loaded, -1 none
PSX_VAR(u32, SfxPaused, 0x800d1a9c);
PSX_VAR(u32, SfxStarted, 0x800d1aa4);        // voices started since the last vertical blank
PSX_VAR(u32, SfxKeyOn, 0x800d1aa8);          // to key on at the next vertical blank
PSX_VAR(u32, SfxKeyOff, 0x800d1aac);         // to key off at the next vertical blank
PSX_VAR(u32, SfxPlaying, 0x800d1ab0);
PSX_VAR(u32, SfxSilentOnce, 0x800d1ab4);     // found silent once (cleared only by a reset)
PSX_VAR(u32, SfxHeld, 0x800d1ab8);           // voices of held sounds
PSX_VAR(u32, SfxFree, 0x800d1abc);
PSX_VAR(u8, SfxReverbPending, 0x800d1ac0);   // reverb voices to apply at the next vertical blank
PSX_VAR(u32, SfxReverbMask, 0x800d1ac8);
PSX_VAR(s32, SfxLastBaseVolume, 0x800d1acc);  // of the last sound played (gameplay reads it)
PSX_VAR(u16[SFX_VOICES], SfxVoicePitch, 0x800d2b5c);  // as last set by a play
PSX_VAR(u16[SFX_VOICES], SfxSavedPitch, 0x800d2b8c);  // kept by SFX_Pause
PSX_VAR(u8[16 * 8 + 8], SfxSpuAllocTable, 0x800b9014);  // SpuInitMalloc's table of 16 blocks

// The effect and music-stream volume scales (0..0x3fff: the preference level 0..12 x 1365), and
// the CD level the full-screen movies mix at (16384; nothing changes it).
PSX_VAR(s32, GSfxVolume, 0x800d13cc);
PSX_VAR(s32, GMusicVolume, 0x800d13d0);
PSX_VAR(s32, GCdVolume, 0x800d13c8);

// CD audio may play (the trigger command's flag; nothing reads it).
PSX_VAR(u32, CdAudioAllowed, 0x800d1694);

// ---- functions ------------------------------------------------------------------------------

void SFX_InitAtStart();
void SFX_LoadMainBank(const char* name);
void SFX_LoadLevelBank(const char* level);
s32 SFX_LoadVAB(const char* name, u32* header_out);
u32 SFX_PlayX(s32 sound, s32 volume, s32 variation);
u32 SFX_PlayLR(s32 sound, s32 left, s32 right, s32 variation);
u32 SFX_PlayPos(s32 sound, const CVector* position, s32 variation);
u32 playSFX(u32 word0, s32 note, s32 left, s32 right, s32 variation);
s32 allocateVoice();
void SFX_Stop(u32 handle);
void SFX_ModifyVol(u32 handle, s32 left, s32 right);
void SFX_ModifyPos(u32 handle, const CVector* position, s32 shift);
void SFX_SetVoicePitch(u32 handle, s32 pitch);
s32 SFX_GetVoicePitch(u32 handle);
void SFX_Pause();
void SFX_Unpause();
void SFX_ClearPause();
void SFX_ResetVoices();
void SFX_ProcessingPerFrame();
void SFX_SetReverbType(s32 type);
void SFX_SetReverbDepth(s32 left, s32 right);
void SFX_ReverbOff();

void Redbook_XAAllow(s32 flag);
s32 Redbook_ScaleVolume(s32 volume);
void Redbook_SetSpatialVolume(const CVector* position);

PSX_FN(0x8004b038, SFX_InitAtStart, void());
PSX_FN(0x8004b09c, SFX_LoadMainBank, void(const char*));
PSX_FN(0x8004b0e4, SFX_LoadLevelBank, void(const char*));
PSX_FN(0x8004b188, SFX_LoadVAB, s32(const char*, u32*));
PSX_FN(0x8004b250, SFX_PlayX, u32(s32, s32, s32));
PSX_FN(0x8004b364, SFX_PlayLR, u32(s32, s32, s32, s32));
PSX_FN(0x8004b464, SFX_PlayPos, u32(s32, const CVector*, s32));
PSX_FN(0x8004bb74, playSFX, u32(u32, s32, s32, s32, s32));
PSX_FN(0x8004bef4, allocateVoice, s32());
PSX_FN(0x8004b9ec, SFX_Stop, void(u32));
PSX_FN(0x8004b7cc, SFX_ModifyVol, void(u32, s32, s32));
PSX_FN(0x8004b65c, SFX_ModifyPos, void(u32, const CVector*, s32));
PSX_FN(0x8004b5d0, SFX_SetVoicePitch, void(u32, s32));
PSX_FN(0x8004b590, SFX_GetVoicePitch, s32(u32));
PSX_FN(0x8004b8f4, SFX_Pause, void());
PSX_FN(0x8004b974, SFX_Unpause, void());
PSX_FN(0x8004b8e8, SFX_ClearPause, void());
PSX_FN(0x8004ba34, SFX_ResetVoices, void());
PSX_FN(0x8004bf30, SFX_ProcessingPerFrame, void());
PSX_FN(0x8004ba7c, SFX_SetReverbType, void(s32));
PSX_FN(0x8004bb1c, SFX_SetReverbDepth, void(s32, s32));
PSX_FN(0x8004bafc, SFX_ReverbOff, void());
// Empty in this build: the game calls them at level load and clean-up and for MIDI music.
PSX_FN(0x8004b180, SFX_EmptyHookA, void());
PSX_FN(0x8004bb5c, SFX_EmptyHookB, void());
PSX_FN(0x8004b8e0, SFX_EmptyHookC, void());
PSX_FN(0x8004b178, SFX_SpoolInMIDI, void(const char*));
PSX_FN(0x8004bb54, SFX_MIDIFadeOut, void(s32));
PSX_FN(0x8004bb64, SFX_MIDIFadeIn, void(s32));
PSX_FN(0x8004bb6c, SFX_MIDIChannelMute, void(s32));

PSX_FN(0x80024004, Redbook_XAAllow, void(s32));
PSX_FN(0x80023fb0, Redbook_ScaleVolume, s32(s32));
PSX_FN(0x80024010, Redbook_SetSpatialVolume, void(const CVector*));
