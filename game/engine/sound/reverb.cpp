// Reverb settings (reverb itself is not heard: the sound library's reverb calls do nothing),
// and the module's empty entry points.
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"

namespace {
constexpr s32 REVERB_SETTLE_BLANKS = 240;
}

void SFX_SetReverbType(s32 type) {
  SpuReverbAttr attr{};
  attr.mask = 1;
  attr.mode = type;
  if (at::SpuSetReverbModeParam(&attr) == -1) return;
  if (type == 0) {
    ReverbCountdown = 0;
    at::SpuSetReverbVoice(0, SFX_ALL_VOICES);
  } else if (at::SpuSetReverb(1) != 0) {
    ReverbCountdown = REVERB_SETTLE_BLANKS;
    at::SpuSetReverbVoice(1, SFX_ALL_VOICES);
  } else {
    at::SpuSetReverbVoice(0, SFX_ALL_VOICES);
  }
}
PSX_C(0x8004ba7c, "SFX_SetReverbType", SFX_SetReverbType);

void SFX_SetReverbDepth(s32 left, s32 right) {
  SpuReverbAttr attr{};
  attr.mask = 6;
  attr.depth_left = static_cast<s16>(left * 256);
  attr.depth_right = static_cast<s16>(right * 256);
  at::SpuSetReverbModeParam(&attr);
}
PSX_C(0x8004bb1c, "SFX_SetReverbDepth", SFX_SetReverbDepth);

void SFX_ReverbOff() { at::SFX_SetReverbType(0); }
PSX_C(0x8004bafc, "SFX_ReverbOff", SFX_ReverbOff);

// Music is streamed from the CD in this build, never played through MIDI.
void SFX_EmptyHookA() {}
PSX_C(0x8004b180, "SFX_EmptyHookA", SFX_EmptyHookA);
void SFX_EmptyHookB() {}
PSX_C(0x8004bb5c, "SFX_EmptyHookB", SFX_EmptyHookB);
void SFX_EmptyHookC() {}
PSX_C(0x8004b8e0, "SFX_EmptyHookC", SFX_EmptyHookC);
void SFX_SpoolInMIDI(const char*) {}
PSX_C(0x8004b178, "SFX_SpoolInMIDI", SFX_SpoolInMIDI);
void SFX_MIDIFadeOut(s32) {}
PSX_C(0x8004bb54, "SFX_MIDIFadeOut", SFX_MIDIFadeOut);
void SFX_MIDIFadeIn(s32) {}
PSX_C(0x8004bb64, "SFX_MIDIFadeIn", SFX_MIDIFadeIn);
void SFX_MIDIChannelMute(s32) {}
PSX_C(0x8004bb6c, "SFX_MIDIChannelMute", SFX_MIDIChannelMute);
