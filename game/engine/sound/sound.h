// The game's sound effects: numbered sounds from the main and level VAB banks played on the
// 24 voices, their volumes, positions and pitch, reverb, and the per-blank voice processing.
#pragma once

#include "game/engine/math/vector.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

PSX_FN(0x8004b038, SFX_InitAtStart, void());
PSX_FN(0x8004b09c, SFX_LoadMainBank, void(const char*));
PSX_FN(0x8004b9ec, SFX_Stop, void(u32));
PSX_FN(0x8004b8e8, SFX_ClearPause, void());
PSX_FN(0x8004ba34, SFX_ResetVoices, void());
PSX_FN(0x8004bf30, SFX_ProcessingPerFrame, void());
PSX_FN(0x8004bb1c, SFX_SetReverbDepth, void(s32, s32));
PSX_FN(0x8004bafc, SFX_ReverbOff, void());
PSX_FN(0x8004b180, SFX_EmptyHookA, void());
PSX_FN(0x8004bb5c, SFX_EmptyHookB, void());
PSX_FN(0x8004b8e0, SFX_EmptyHookC, void());
PSX_FN(0x8004b0e4, SFX_LoadLevelBank, void(const char*));
PSX_FN(0x8004b188, SFX_LoadVAB, s32(const char*, u32*));
PSX_FN(0x8004b250, SFX_PlayX, u32(s32, s32, s32));
PSX_FN(0x8004b364, SFX_PlayLR, u32(s32, s32, s32, s32));
PSX_FN(0x8004b464, SFX_PlayPos, u32(s32, const CVector*, s32));
PSX_FN(0x8004bb74, playSFX, u32(u32, s32, s32, s32, s32));
PSX_FN(0x8004bef4, allocateVoice, s32());
PSX_FN(0x8004b7cc, SFX_ModifyVol, void(u32, s32, s32));
PSX_FN(0x8004b65c, SFX_ModifyPos, void(u32, const CVector*, s32));
PSX_FN(0x8004b5d0, SFX_SetVoicePitch, void(u32, s32));
PSX_FN(0x8004b590, SFX_GetVoicePitch, s32(u32));
PSX_FN(0x8004b8f4, SFX_Pause, void());
PSX_FN(0x8004b974, SFX_Unpause, void());
PSX_FN(0x8004ba7c, SFX_SetReverbType, void(s32));
PSX_FN(0x8004b178, SFX_SpoolInMIDI, void(const char*));
PSX_FN(0x8004bb54, SFX_MIDIFadeOut, void(s32));
PSX_FN(0x8004bb64, SFX_MIDIFadeIn, void(s32));
PSX_FN(0x8004bb6c, SFX_MIDIChannelMute, void(s32));

// The effect and music-stream volume scales (0..0x3fff: the preference level 0..12 x 1365).
PSX_VAR(s32, GSfxVolume, 0x800d13cc);
PSX_VAR(s32, GMusicVolume, 0x800d13d0);

// CD audio: permission and the stream's volume by distance.
PSX_FN(0x80024004, Redbook_XAAllow, void(s32));
PSX_FN(0x80023fb0, Redbook_ScaleVolume, s32(s32));
PSX_FN(0x80024010, Redbook_SetSpatialVolume, void(const CVector*));
