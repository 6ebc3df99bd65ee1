// Starting and stopping a player's replay, recording one frame record per logic frame, the queue
// of sounds a recording takes one of per frame, the frame's event slots, and the rotation as
// three 12-bit angles.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/run_state.h"
#include "game/engine/heap/heap.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay_internal.h"
#include "game/play/skater/skater.h"
#include "gpu/geom/geom.h"
#include "runtime/bind/psx_bind.h"

ZEPT_HOOK_DEFINE(video_hook_switch_on_video_screen, Front_SwitchOnVideoScreen);

using namespace video;

namespace {

constexpr s32 kLongestFrame = 5;  // vertical blanks a frame record can hold
constexpr s32 kShortestFrame = 2;

// The class whose width holds every residual (the last class when none does).
s32 class_of(const s32 (&widths)[7], s32 needed) {
  for (s32 k = 0; k < 7; ++k)
    if (widths[k] >= needed) return k;
  return 6;
}

void put_residuals(SVideoInfo* info, const s32 (&widths)[7], const s32 (&r)[3]) {
  s32 needed = 0;
  for (s32 v : r) needed = std::max(needed, BitsRequired(v));
  const s32 k = class_of(widths, needed);
  PutPrefix(info, k);
  for (s32 v : r) PutNBits(info, v, widths[k]);
}

void put_spin(SVideoInfo* info, const CRindo* s) {
  if (s->board_spins == 0) {
    PutNBits(info, 0, 1);
    info->spin_angle = info->spin_residual = 0;
    return;
  }
  PutNBits(info, 1, 1);
  const s32 predicted = info->spin_angle + info->spin_residual;
  s32 residual = s->board_spin_angle - predicted;
  s32 k = 0;
  if (residual != 0) {
    k = class_of(VideoSpinWidths, BitsRequired(residual));
    if (VideoSpinWidths[k] < 0 || BitsRequired(residual) > VideoSpinWidths[k]) {
      // No class holds it: the widest one, with the residual clamped to it; the predictor
      // follows what playback will make of it.
      k = kWidestSpinClass;
      residual = std::clamp(residual, -2048, 2047);
    }
  }
  PutPrefix(info, k);
  if (VideoSpinWidths[k] > 0) PutNBits(info, residual, VideoSpinWidths[k]);
  info->spin_angle = predicted + residual;
  info->spin_residual = residual;
}

}  // namespace

SVideoInfo* video_info_of(const CRindo* skater) { return &VideoInfo[skater && skater == SkaterList ? 0 : 1]; }

void Video_InitOnce() {
  for (int p = 0; p < 2; ++p) {
    SVideoInfo& info = VideoInfo[p];
    if (p == 1 && NumPlayers != 2) {
      info.buffer = info.stream = 0;
      continue;
    }
    info.buffer = psx_addr(at::Mem_NewX(REPLAY_BUFFER_SIZE, 1, 1));
    info.stream = info.buffer ? info.buffer + REPLAY_STREAM_AT : 0;
  }
}
PSX_C(0x800694a0, "Video_InitOnce", Video_InitOnce);

void Video_Nop() {}
PSX_C(0x8006952c, "Video_Nop", Video_Nop);

void Video_Start(CRindo* skater, s32 mode, s32 first, s32 last) {
  SVideoInfo* info = video_info_of(skater);
  VideoHighlightOn = 0;
  Video_ResetSoundQueue();
  Video_ResetBloodSplats();
  Video_ResetTrickObEvents();
  // A player without a buffer (the second of a one-player run) neither records nor plays.
  info->mode = info->buffer ? mode : VIDEO_OFF;
  if (mode == VIDEO_RECORD) {
    info->frame_count = 0;
    info->bits_free = 32;
    for (SHighlight& h : info->highlights) h.score = 0;
    info->highlight = 0;
    if (info->buffer) std::memset(psx_ptr<u8>(info->buffer), 0, REPLAY_BUFFER_SIZE);
  } else {
    info->bits_free = 0;
  }
  info->frames_left = last == WHOLE_REPLAY ? info->frame_count : last - first + 1;
  info->bits = 0;
  info->cursor = info->stream;
  info->campt_current = -1;
  info->campt_previous = -2;
  info->campt_switch_time = 0;
  info->campt_excluded = -1;
  info->campt_hidden = 0;
  info->last_state = 0;
  info->last_anim = 0;
  info->last_frame = 0;
  for (int i = 0; i < 3; ++i) {
    info->last_angles[i] = 0;
    info->last_pos[i] = info->prev_pos[i] = 0;
  }
  info->spin_angle = info->spin_residual = 0;
  info->record_clock = info->play_clock = GameClock;
  if (!skater) return;
  skater->anim = 0;
  skater->frame = 0;
  skater->board_spin_angle = 0;
  CRindo_BoardOn(skater);
}
PSX_C(0x80069684, "Video_Start", Video_Start);

void Video_Stop(CRindo* skater) {
  SVideoInfo* info = video_info_of(skater);
  if (info->mode == VIDEO_RECORD) FlushBits(info);
  info->mode = VIDEO_OFF;
  HighlightIndex = 0;
}

void Video_Record(CRindo* skater) {
  if (RunOver) Video_Stop(skater);
  else PutDataChunk(skater);
}

void Video_Cleanup() { VideoInfo[0].mode = VideoInfo[1].mode = VIDEO_OFF; }
PSX_C(0x80069670, "Video_Cleanup", Video_Cleanup);

// ---- sounds and events ---------------------------------------------------------------------------

void Video_ResetSoundQueue() { VideoSoundRead = VideoSoundWrite = 0; }
void Video_ResetBloodSplats() { VideoBloodSplats[0] = VideoBloodSplats[1] = -1; }
void Video_ResetTrickObEvents() { VideoTrickObEvents[0] = VideoTrickObEvents[1] = -1; }

// Read = write is an empty queue, so it holds 29 commands: one more is refused (storing it would
// make the queue read as empty and lose every queued sound).
void QueueSoundCmd(s32 type, s32 sound) {
  const s32 write = VideoSoundWrite;
  const s32 next = (write + 1) % static_cast<s32>(SOUND_QUEUE_SLOTS);
  if (write < 0 || write >= static_cast<s32>(SOUND_QUEUE_SLOTS) || next == VideoSoundRead) return;
  VideoSoundQueue[write] = {type, sound};
  VideoSoundWrite = next;
}

s32 HasSoundCmd() { return VideoSoundRead != VideoSoundWrite; }

void DequeueSoundCmd(s32* type, s32* sound) {
  const s32 read = VideoSoundRead;
  if (read < 0 || read >= static_cast<s32>(SOUND_QUEUE_SLOTS)) {
    Video_ResetSoundQueue();
    *type = *sound = 0;
    return;
  }
  *type = VideoSoundQueue[read].type;
  *sound = VideoSoundQueue[read].sound;
  VideoSoundRead = (read + 1) % static_cast<s32>(SOUND_QUEUE_SLOTS);
}

void Video_SFXPlay(s32 sound, s32, s32) {
  if (VideoInfo[0].mode == VIDEO_RECORD && !GamePaused) QueueSoundCmd(SOUND_CMD_PLAY, sound);
}
PSX_C(0x80068e8c, "Video_SFXPlay", Video_SFXPlay);

void Video_BloodSplat(CRindo* skater, s32 value) {
  if (VideoInfo[0].mode == VIDEO_RECORD) VideoBloodSplats[player_number(skater) - 1] = value;
}

void Video_TrickObEvent(s32 player, s32 index) {
  if (VideoInfo[0].mode == VIDEO_RECORD && (player == 1 || player == 2)) VideoTrickObEvents[player - 1] = index;
}

// ---- one frame record ------------------------------------------------------------------------

void Matrix2Euler(const MATRIX* m, SVECTOR* out) {
  MATRIX l = *m;
  for (int r = 0; r < 3; ++r) l.m[r][1] = static_cast<s16>(-l.m[r][1]);
  const s32 y = at::ratan2(l.m[0][2], l.m[2][2]) & 4095;
  RotMatrixY(-y, &l);
  const s32 x = at::ratan2(-l.m[1][2], l.m[2][2]) & 4095;
  RotMatrixY(-x, &l);
  const s32 z = at::ratan2(l.m[1][0], l.m[1][1]) & 4095;
  out->vx = static_cast<s16>(x);
  out->vy = static_cast<s16>(y);
  out->vz = static_cast<s16>(z);
}

void PutDataChunk(CRindo* s) {
  SVideoInfo* info = video_info_of(s);
  if (info->cursor + 24 >= info->stream + REPLAY_STREAM_BYTES) {
    Video_Stop(s);
    return;
  }
  ++info->frame_count;

  // 1: position, predicted on from the last two records.
  const CVector& p = item_position(s);
  const s32 now[3] = {p.x >> 12, p.y >> 12, p.z >> 12};
  s32 r[3];
  for (int i = 0; i < 3; ++i) r[i] = now[i] - (2 * info->last_pos[i] - info->prev_pos[i]);
  put_residuals(info, VideoPosWidths, r);
  for (int i = 0; i < 3; ++i) {
    info->prev_pos[i] = info->last_pos[i];
    info->last_pos[i] = now[i];
  }

  // 2: rotation as three 12-bit angles, each against the last.
  SVECTOR angles;
  Matrix2Euler(&s->matrix, &angles);
  const s16 a[3] = {angles.vx, angles.vy, angles.vz};
  for (int i = 0; i < 3; ++i) {
    info->angles[i] = a[i];
    r[i] = angle_residual(a[i], info->last_angles[i]);
  }
  put_residuals(info, VideoAngleWidths, r);
  for (int i = 0; i < 3; ++i) info->last_angles[i] = a[i];

  // 3-5: state, animation and frame, each when it changed.
  const s32 state = s->physics_state & STATE_FIELD_MASK;
  put_changed(info, state != info->last_state, state, STATE_BITS);
  info->last_state = state;
  const u32 anim = s->anim & ANIM_FIELD_MASK;
  put_changed(info, anim != info->last_anim, static_cast<s32>(anim), ANIM_BITS);
  info->last_anim = anim;
  const s32 frame = s->frame & FRAME_FIELD_MASK;
  const s32 step = frame - info->last_frame;
  if (step >= 0 && step <= 3) {
    PutNBits(info, 0, 1);
    PutNBits(info, step, 2);
  } else {
    PutNBits(info, 1, 1);
    PutNBits(info, frame, FRAME_BITS);
  }
  info->last_frame = frame;

  // 6, 7: the board.
  PutNBits(info, (s->display_flags >> 1) & 1, 1);
  put_spin(info, s);

  // 8: the frame's length in blanks, 2..5; a longer frame's excess goes into later frames.
  s32 d = GameClock - info->record_clock;
  if (d > kLongestFrame) {
    d = kLongestFrame;
    info->record_clock += kLongestFrame;
  } else {
    info->record_clock = GameClock;
  }
  if (d < kShortestFrame) d = kShortestFrame;
  PutNBits(info, d - kShortestFrame, 2);

  // 9: at most one sound command.
  if (HasSoundCmd()) {
    s32 type = 0, sound = 0;
    DequeueSoundCmd(&type, &sound);
    PutNBits(info, 1, 1);
    PutNBits(info, type == SOUND_CMD_PLAY ? 1 : 0, 1);
    PutNBits(info, sound, SOUND_BITS);
  } else {
    PutNBits(info, 0, 1);
  }

  // 10: this skater's events, when any player has one pending.
  const bool any = VideoBloodSplats[0] != -1 || VideoBloodSplats[1] != -1 || VideoTrickObEvents[0] != -1 ||
                   VideoTrickObEvents[1] != -1;
  if (!any) {
    PutNBits(info, 0, 1);
    return;
  }
  PutNBits(info, 1, 1);
  // The events of this skater's player: its own tags and splats go into its own records.
  const int slot = player_number(s) - 1;
  s32& splat = VideoBloodSplats[slot];
  put_changed(info, splat != -1, splat, SPLAT_BITS);
  splat = -1;
  s32& event = VideoTrickObEvents[slot];
  put_changed(info, event != -1, event, TRICKOB_BITS);
  event = -1;
}
