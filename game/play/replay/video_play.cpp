// Playback: one frame record decoded into the skater in place of its physics (with the frame's
// wait, sound and events, and the command points and pick-ups on its path), the loop of the
// replay behind the competition screens, the next highlight, and advancing the world unseen.
#include <algorithm>

#include "game/engine/game/game.h"
#include "game/engine/game/run_state.h"
#include "game/engine/math/vector.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/objects/objects.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay_internal.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "game/world/collide/collide.h"
#include "game/world/effects/effects.h"
#include "game/world/render/render.h"
#include "gpu/geom/geom.h"
#include "runtime/clock/vsync.h"
#include "runtime/log/log.h"
#include "runtime/vcall/psx_vcall.h"

using namespace video;

namespace {

constexpr s32 kReplayVolume = 0x2000;
constexpr s32 kSplatCount = 50;
constexpr s32 kSpinning = 1000;
constexpr s32 kLongestWait = 5;  // blanks
constexpr s32 kGrindSparks = 9;
constexpr s32 kSparksAcross = 40000;  // sideways speed below which a grind throws sparks
constexpr u32 kSmithAnim = 58;        // throws sparks at any speed
// The competition's judges and standings screens, behind which the whole replay loops.

s32 get_changed(SVideoInfo* info, s32 last, s32 n) { return GetBit(info) ? static_cast<s32>(GetNBitsUnsigned(info, n)) : last; }

void get_residuals(SVideoInfo* info, const s32 (&widths)[7], s32 (&r)[3]) {
  const s32 k = GetPrefix(info);
  for (s32& v : r) v = GetNBitsSigned(info, widths[k]);
}

// The animation and frame of a record, kept within what the skater's animation table holds, as
// the skater's own animation start does.
void apply_anim(CRindo* s, u32 anim, s32 frame) {
  const SAnimTable* table = CSuper_AnimTable(s);
  if (table && table->count > 0) {
    if (anim >= table->count) anim = ANIM_FALLBACK < table->count ? ANIM_FALLBACK : 0;
    const s32 frames = table->entries[anim].frame_count;
    const s32 last = frames > 0 ? frames - 1 : 0;
    frame = std::clamp(frame, 0, last);
  }
  s->anim = static_cast<u16>(anim);
  s->frame = static_cast<s16>(frame);
}

// A trick object tagged in the recording: the i-th of the list. An index past the list's end,
// or an object whose item this level does not have (a damaged replay, or one of another
// level), is ignored.
void replay_tag(const CRindo* s, s32 index) {
  CTrickOb* ob = TrickObList;
  for (s32 i = 0; i < index && ob; ++i) ob = ob->next;
  if (!ob) {
    LOG_ONCE("replay: trick object %d is not in this level, its tag is ignored", index);
    return;
  }
  Item* item = Spool_FindEnviroItem(ob->checksum);
  if (!item) {
    LOG_ONCE("replay: the item of trick object %d is not in this level, its tag is ignored", index);
    return;
  }
  ob->item = item;
  trickob_darken(item);
  ob->tagged = 1;
  ob->owner = player_number(s);
  LastTagOwner = ob->owner;
  Trig_SendPulse(Trig_GetLinksPointer(ob->node));
}

// The path from the last record to this one: the command points it crosses fire and the
// pick-ups it touches die, as in live play.
void replay_path(CRindo* s, const CVector& from) {
  SLineInfo line{};
  line.start = from;
  line.end = item_position(s);
  at::M3dColij_InitLineInfo(&line);
  line.fire_triggers = 1;
  const u8 player = player_number(s);
  Trig_ResetCPCollisionFlags(player);
  ActiveSkater = s;
  at::M3dZone_LineToItemNotSCached(&line, 1);
  ActiveSkater = nullptr;
  Trig_ResetCPExecutedFlags(player);
  CVector hit{};
  if (CBody* taken = at::M3dColij_LineToSphere(&from, &item_position(s), &hit, PowerUpList, nullptr, 0))
    vcall<VTABLE_AT_GAME_OBJECT, VSLOT_DIE>(taken);
}

// What live play does around the skater each frame, for the played one: grind sparks, the
// shadow, the glow, the bouncy platforms and the water.
void playback_effects(CRindo* s, const SVideoInfo* info) {
  const s32 across = Mips_DotProd2(-s->forward.z, s->velocity.x, s->forward.x, s->velocity.z);
  if (s->physics_state == STATE_GRIND && ((across > -kSparksAcross && across < kSparksAcross) || s->anim == kSmithAnim) &&
      Bit_LiveCount < BIT_SPARK_LIMIT) {
    const CSVector angles{info->angles[0], info->angles[1], info->angles[2]};
    CGrindSpark_Burst(s, &angles, &ZeroVector, kGrindSparks, true);
  }
  CRindo_FollowShadow(s);
  CRindo_GlowUpdate(s);
  Platform_HandleBounce();
  CRindo_HandleWater(s);
}

bool board_off_in(u32 anim, s32 frame) { return (anim == 54 && frame < 112) || anim == 44 || anim == 46 || anim == 55; }

}  // namespace

void GetDataChunk(CRindo* s, s32 mode) {
  SVideoInfo* info = video_info_of(s);
  const CVector before = item_position(s);

  // 1: position.
  s32 r[3];
  get_residuals(info, VideoPosWidths, r);
  s32 now[3];
  for (int i = 0; i < 3; ++i) {
    now[i] = r[i] + (2 * info->last_pos[i] - info->prev_pos[i]);
    info->prev_pos[i] = info->last_pos[i];
    info->last_pos[i] = now[i];
  }
  // The path runs from the previous record, once there is one (the first record has none).
  const bool had_path = info->prev_pos[0] != 0 || info->prev_pos[1] != 0 || info->prev_pos[2] != 0;
  const CVector last{info->prev_pos[0] << 12, info->prev_pos[1] << 12, info->prev_pos[2] << 12};
  item_position(s) = {now[0] << 12, now[1] << 12, now[2] << 12};
  s->velocity = item_position(s) - before;

  // 2: rotation.
  get_residuals(info, VideoAngleWidths, r);
  for (int i = 0; i < 3; ++i) {
    info->angles[i] = static_cast<s16>((r[i] + info->last_angles[i]) & 4095);
    info->last_angles[i] = info->angles[i];
  }
  if (mode == 1) {
    SVECTOR angles{info->angles[0], info->angles[1], info->angles[2], 0};
    RotMatrixYXZ_gte(&angles, &s->matrix);
    for (int row = 0; row < 3; ++row) s->matrix.m[row][1] = static_cast<s16>(-s->matrix.m[row][1]);
    CRindo_FRUVectorsFromRotMatrix(s);
    at::M3d_BuildTransform(s);
  }

  // 3-6: state, animation, frame, board.
  info->last_state = get_changed(info, info->last_state, STATE_BITS);
  s->physics_state = info->last_state;
  const u32 anim = static_cast<u32>(get_changed(info, static_cast<s32>(info->last_anim), ANIM_BITS));
  s32 frame = GetBit(info) ? static_cast<s32>(GetNBitsUnsigned(info, FRAME_BITS))
                           : info->last_frame + static_cast<s32>(GetNBitsUnsigned(info, 2));
  info->last_anim = anim;
  info->last_frame = frame;
  apply_anim(s, anim, frame);
  if (GetBit(info)) s->display_flags |= 2;
  else s->display_flags &= ~2u;

  // 7: board spin.
  if (!GetBit(info)) {
    s->board_spins = 0;
    s->board_spin_angle = 0;
    info->spin_angle = info->spin_residual = 0;
  } else {
    const s32 k = GetPrefix(info);
    const s32 width = VideoSpinWidths[k];
    const s32 residual = width > 0 ? GetNBitsSigned(info, width) : 0;
    s->board_spins = kSpinning;
    s->board_spin_angle = info->spin_angle + info->spin_residual + residual;
    info->spin_angle = s->board_spin_angle;
    info->spin_residual = residual;
  }

  // 8: the frame's time; played frames wait for it.
  info->play_clock += static_cast<s32>(GetNBitsUnsigned(info, 2)) + 2;
  // (A record lasts at most five blanks: a clock that does not move cannot hold the game.)
  if (mode == 1)
    for (s32 waits = 0; GameClock - info->play_clock < 0 && waits < kLongestWait; ++waits) at::VSync(0);

  // 9: a sound.
  if (GetBit(info)) {
    const bool play = GetBit(info) != 0;
    const s32 sound = static_cast<s32>(GetNBitsUnsigned(info, SOUND_BITS));
    if (!VideoMuted) {
      if (play) at::SFX_PlayX(sound, kReplayVolume, 0);
      else at::SFX_Stop(static_cast<u32>(sound));
    }
  }

  // 10: events.
  if (GetBit(info)) {
    if (GetBit(info)) CRindo_BloodSplat(s, static_cast<s32>(GetNBitsUnsigned(info, SPLAT_BITS)), kSplatCount);
    if (GetBit(info)) replay_tag(s, static_cast<s32>(GetNBitsUnsigned(info, TRICKOB_BITS)));
  }

  if (had_path) replay_path(s, last);
  if (board_off_in(s->anim, s->frame)) CRindo_BoardOff(s);
  else CRindo_BoardOn(s);
  if (roster_row(s->roster_row).special_trick_base == 0x4000) {
    if (s->anim == 63) s->hidden_parts &= ~RINDO_EXTRA_PART;
    else s->hidden_parts |= RINDO_EXTRA_PART;
  }
  if (mode != 1) info->play_clock = GameClock;
}

void Video_Playback(CRindo* s) {
  SVideoInfo* info = video_info_of(s);
  CamPt_SetClosestCamera(s);
  // A replay that claims more than its buffer holds ends where the buffer does.
  if (video_stream_overrun(info)) info->frames_left = 0;
  if (info->frames_left <= 0 && competition_screen_up()) {
    RestartCompFrig();
    at::Video_Start(s, VIDEO_PLAYBACK, 1, WHOLE_REPLAY);
    return;
  }
  if (info->frames_left <= 0) {
    const s32 k = info->highlight;
    if (k >= 1 && k <= 4 && info->highlights[k].score != 0) {
      info->frames_left = info->highlights[k].last + 1 - info->highlights[k].first;
      info->highlight = k + 1;
      ++HighlightIndex;
      at::Video_SyncObsIfNeeded();
      return;
    }
    Video_Stop(s);
    if (NumPlayers == 1 || s == SkaterList) zept_call(video_hook_switch_on_video_screen);
    return;
  }
  GetDataChunk(s, 1);
  --info->frames_left;
  playback_effects(s, info);
  if (video_stream_overrun(info)) info->frames_left = 0;
}

void Video_SyncObs(s32 frames) {
  VideoMuted = 1;
  for (s32 i = 0; i < frames; ++i) {
    at::Ob_ClearInputFlags(BaddyList);
    at::Ob_ClearInputFlags(PlatformList);
    CRindo* first = static_cast<CRindo*>(SkaterList);
    if (first) {
      GetDataChunk(first, -1);
      if (CRindo* second = static_cast<CRindo*>(next_body(first))) GetDataChunk(second, -1);
    }
    at::Ob_QuickAI(&PlatformList);
    at::Ob_AI(&BaddyList);
  }
  VideoMuted = 0;
}
