// The crowd of the competition arenas: a loop whose two sides wander between random volumes,
// cheers for landed tricks by their score, groans for bails, and scattered noises that small
// bails queue. Only in career runs on a level whose row has the crowd flag.
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "game/engine/utils/utils.h"
#include "game/play/competition/competition.h"
#include "game/play/skater/skater.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/libc_replacements.h"

namespace {

// Runs a looping crowd sound in career runs on crowd levels and answers tricks and bails with
// single sounds. Crowd_Start opens the loop at zero volume and resets the shared volumes, targets
// and noise queue, which Crowd_Update then works through on each call. Small bails add to that
// queue, while bigger tricks and bails empty it.
constexpr s32 kLoopSound = 44, kCheer = 46, kGroan = 47, kCheerHigh = 48, kCheerTop = 49, kNoise = 50;
constexpr s32 kFullVolume = 16384;

bool crowd_here() { return GameMode == GAMEMODE_CAREER && current_level().crowd_level != 0; }

void play(s32 sound, s32 volume) { at::SFX_PlayX(sound, volume, 0); }

}  // namespace

s32 Crowd_MoveTowards(s32& value, s32 target, s32 step) {
  if (value == target) return 0;
  const s32 gap = target - value;
  // With a step of 100, a gap of 250 closes in three calls: 100, 100, then the last 50 exactly,
  // without overshooting.
  if (gap < step && gap > -step) value = target;
  else value += gap > 0 ? step : -step;
  return 1;
}

void Crowd_Nop() {}
void Crowd_Cheer(s32) {}
PSX_C(0x800109b0, "Crowd_Nop", Crowd_Nop);

void Crowd_Start() {
  if (!crowd_here()) return;
  CrowdPendingNoises = 0;
  CrowdVoice = at::SFX_PlayX(kLoopSound, 0, 0);
  psx::printf("Pitch = %d \n", at::SFX_GetVoicePitch(CrowdVoice));
  CrowdVolumeL = CrowdVolumeR = CrowdTargetL = CrowdTargetR = 0;
}
PSX_C(0x800109b8, "Crowd_Start", Crowd_Start);

void Crowd_Stop() {
  if (!crowd_here()) return;
  if (CrowdVoice != 0) at::SFX_Stop(CrowdVoice);
  // Zero marks that no loop is playing, so Crowd_Update leaves the volumes alone.
  CrowdVoice = 0;
}
PSX_C(0x80010ac0, "Crowd_Stop", Crowd_Stop);

void Crowd_RandomNoise(s32 volume) {
  if (!crowd_here()) return;
  const s32 left = (90 + Redbook_Rnd(20)) * volume / 100;
  const s32 right = (90 + Redbook_Rnd(20)) * volume / 100;
  at::SFX_PlayLR(kNoise, left, right, 0);
}

void Crowd_Update() {
  if (!crowd_here()) return;
  if (CrowdVoice != 0) {
    s32& left = CrowdVolumeL;
    s32& right = CrowdVolumeR;
    // The right side moves only in calls where the left is already on target, and new targets are
    // drawn only once both have arrived.
    if (Crowd_MoveTowards(left, CrowdTargetL, 100) || Crowd_MoveTowards(right, CrowdTargetR, 100)) {
      at::SFX_ModifyVol(CrowdVoice, left * 2 / 3, right * 2 / 3);
    } else if (Redbook_Rnd(30) == 0) {
      CrowdTargetL = Redbook_Rnd(8192);
      CrowdTargetR = Redbook_Rnd(8192);
    }
  }
  if (CrowdPendingNoises != 0 && Redbook_Rnd(50) == 0) {
    // Loudness follows the queue before it shrinks: three waiting noises play at 24576, 16384 and
    // 8192.
    Crowd_RandomNoise(CrowdPendingNoises * 8192);
    --CrowdPendingNoises;
  }
}
PSX_C(0x80010bb8, "Crowd_Update", Crowd_Update);

void Crowd_TrickLanded(s32 score) {
  if (!crowd_here() || score == 0) return;
  if (CrowdPendingNoises != 0) CrowdPendingNoises = score >= 100 ? 0 : CrowdPendingNoises - 1;
  // Scales linearly up to full volume at 1000, so a score of 500 cheers at 8192.
  const s32 v = score * kFullVolume / 1000;
  if (score > 1000) {
    play(kCheerHigh, kFullVolume);
    play(kCheer, kFullVolume);
    if (score >= 8000) play(kCheerTop, kFullVolume);
  } else if (score >= 126) {
    play(kCheerHigh, v);
    play(kCheer, v);
  }
}

void Crowd_Bail(s32 value) {
  if (!crowd_here()) return;
  CrowdPendingNoises = value < 100 ? CrowdPendingNoises + 2 : 0;
  if (value > 1000) {
    play(kCheer, 8192);
    play(kGroan, kFullVolume);
  } else if (value >= 250) {
    // A lost score of 500 groans at 8192 and cheers at half that, 4096.
    const s32 v = value * kFullVolume / 1000;
    play(kCheer, v / 2);
    play(kGroan, v);
  } else {
    play(kGroan, 4096);
  }
}
