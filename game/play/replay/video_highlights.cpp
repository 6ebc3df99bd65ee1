// Highlights: the first player's five best tricks of a recording (scored by the height covered
// and the trick's bonus) with a frame range around each, put in time order and merged before
// they are offered; the replay header a save stores; advancing the world to a highlight's start;
// and pausing and stepping a replay from the pad.
#include <cstdlib>

#include "game/engine/game/game.h"
#include "game/engine/pad/pad.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay_internal.h"
#include "runtime/bind/psx_bind.h"

using namespace video;

namespace {

constexpr s32 kLeadIn = 15;           // frames kept before a trick
constexpr s32 kAfterLanding = 8, kAfterBail = 30;
constexpr s32 kLastFrame = 3599;      // what a saved highlight may reach
constexpr s32 kMergeGap = 15;
// Competition screens during which a replay plays behind the standings: no stepping.
constexpr s32 kSlowStep = 6, kFastStep = 1;  // frames held back between steps (buttons 2, 0)

}  // namespace

// A panel without its skater (a record not yet owned) keeps no highlight.
void Video_HighlightStart(CRindo* skater) {
  if (VideoHighlightOn || !skater) return;
  VideoHighlightOn = 1;
  VideoHighlightStart = video_info_of(skater)->frame_count;
  VideoHighlightStartY = item_position(skater).y;
}

void Video_HighlightEnd(CRindo* skater, s32 bonus) {
  if (!skater) return;
  SVideoInfo* info = video_info_of(skater);
  VideoHighlightOn = 0;
  VideoHighlightEnd = info->frame_count;
  VideoHighlightEndY = item_position(skater).y;
  const s32 h = std::abs(VideoHighlightEndY - VideoHighlightStartY);
  const s32 score = bonus != 0 ? (h >> 13) + std::abs(bonus) : h >> 11;
  const s32 start = std::max(0, VideoHighlightStart - kLeadIn);
  const s32 end = std::min(VideoHighlightEnd + (bonus < 0 ? kAfterBail : kAfterLanding), kLastFrame);
  // A trick that starts past the last frame a highlight may reach is not kept.
  if (end < start) return;
  SHighlight* slots = info->highlights;
  for (s32 i = 0; i < HIGHLIGHTS; ++i) {
    if (slots[i].score >= score) continue;
    for (s32 j = HIGHLIGHTS - 1; j > i; --j) slots[j] = slots[j - 1];
    slots[i] = {static_cast<s16>(start), static_cast<s16>(end), score};
    VideoHighlightStart = start;
    VideoHighlightEnd = end;
    return;
  }
}

void Video_SortAndMerge() {
  SVideoInfo& info = VideoInfo[0];
  SHighlight* slots = info.highlights;
  const s32 n = info.frame_count;
  SHighlight sorted[HIGHLIGHTS] = {};
  for (s32 pass = 0; pass < HIGHLIGHTS; ++pass) {
    s32 best = -1;
    for (s32 i = 0; i < HIGHLIGHTS; ++i) {
      if (slots[i].last >= n) slots[i].last = static_cast<s16>(n - 1);
      if (slots[i].score != 0 && (best < 0 || slots[i].first < slots[best].first)) best = i;
    }
    if (best < 0) continue;
    sorted[pass] = slots[best];
    slots[best] = {};
  }
  for (s32 i = HIGHLIGHTS - 2; i >= 0; --i) {
    SHighlight& a = sorted[i];
    SHighlight& b = sorted[i + 1];
    if (b.first <= a.last + kMergeGap && b.first > a.first) {
      a.last = std::max(a.last, b.last);
      a.score += b.score;
      b = {};
    }
  }
  s32 to = 0;
  for (s32 i = 0; i < HIGHLIGHTS; ++i) slots[i] = {};
  for (const SHighlight& h : sorted)
    if (h.score != 0) slots[to++] = h;
}

void Video_SetHeader(SVideoHead* head, s32 player) {
  const SVideoInfo& info = VideoInfo[player == 1 ? 1 : 0];
  head->frame_count = info.frame_count;
  for (s32 i = 0; i < HIGHLIGHTS; ++i) head->highlights[i] = info.highlights[i];
  const CRindo* first = static_cast<const CRindo*>(SkaterList);
  const CRindo* second = first ? static_cast<const CRindo*>(next_body(first)) : nullptr;
  const CRindo* own = player == 1 ? second : first;
  const CRindo* other = player == 1 ? first : second;
  head->players = static_cast<s16>(NumPlayers);
  if (own) head->skater = static_cast<s16>(own->roster_row);
  if (other) head->other_skater = static_cast<s16>(other->roster_row);
  head->level = static_cast<s16>(LevelIndex);
  head->game_mode = static_cast<s16>(GameMode);
  head->checksum = 0;
}

void Video_SyncObsIfNeeded() {
  const s32 k = HighlightIndex;
  const SHighlight* h = VideoInfo[0].highlights;
  if (k == 1) {
    if (h[0].first != 1) Video_SyncObs(h[0].first - 1);
  } else if (k >= 2 && k <= HIGHLIGHTS) {
    Video_SyncObs(h[k - 1].first - 2 - h[k - 2].last);
  }
}
PSX_C(0x800695f4, "Video_SyncObsIfNeeded", Video_SyncObsIfNeeded);

namespace {

bool pressed(SControl& c, s32 button) { return c.button[button].pressed != 0; }
bool held(SControl& c, s32 button) { return c.button[button].held != 0; }

// Button 1 toggles the pause; while paused a held button 2 lets a frame through every seventh
// frame and a held button 0 every second one.
void step_replay() {
  SControl& one = Controls[0];
  SControl& two = Controls[1];
  const bool both = NumPlayers == 2;
  if (pressed(one, PAD_FLIP) || (both && pressed(two, PAD_FLIP))) {
    one.button[PAD_FLIP].pressed = two.button[PAD_FLIP].pressed = 0;
    SVideoInfo& info = VideoInfo[0];
    info.paused = !info.paused;
    InMenu = info.paused;
    VideoStepping = info.paused;
  }
  if (!VideoInfo[0].paused) return;
  InMenu = 1;
  const bool slow = held(one, PAD_GRAB) || (both && held(two, PAD_GRAB));
  const bool fast = held(one, PAD_GRIND) || (both && held(two, PAD_GRIND));
  if (!slow && !fast) {
    VideoStepCounter = 0;
    return;
  }
  if (VideoStepCounter == 0) {
    VideoStepCounter = slow ? kSlowStep : kFastStep;
    InMenu = 0;
  } else {
    --VideoStepCounter;
  }
}

// Any of the buttons a player might press to leave the attract demo marks button 3.
void mark_leave_demo(SControl& c) {
  for (s32 b : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 15})
    if (c.button[b].pressed) c.button[PAD_OLLIE].pressed = 1;
}

}  // namespace

void Video_HandleStepping() {
  if (IdleCountdown == 0) {
    mark_leave_demo(Controls[0]);
    mark_leave_demo(Controls[1]);
    return;
  }
  if (VideoInfo[0].mode != VIDEO_PLAYBACK) return;
  if (competition_screen_up()) return;
  step_replay();
}
PSX_C(0x8006ac84, "Video_HandleStepping", Video_HandleStepping);
