// The gap command of a command point: it closes the skater's pending gaps that end at the
// point's id (awarding them, or leaving a rail gap to the rail code) and opens the gap that
// begins there.
#include "game/engine/game/players.h"
#include "game/engine/sound/sound.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor_internal.h"

namespace {

inline constexpr s32 GAP_TRICK = 77;
inline constexpr s32 GAP_SOUND = 161;

void close_gap(CRindo* skater, u32 gap) {
  const SGap* row = trig_find_gap(gap);
  if (!row) return;
  if (row->id < GAP_RAIL_FIRST) {
    CRindo_Trick_Trick(skater, GAP_TRICK, psx_ptr<const char>(row->name), -s32(row->score), 0);
    at::SFX_PlayX(GAP_SOUND, 0x2000, 0);
  } else {
    skater->rail_gap = psx_addr(row);
  }
}

}  // namespace

void trig_command_gap(SCommandPoint* point, u32 end_id, u16 gap) {
  CRindo* skater = active_skater();
  if (!point || !skater || VideoInfo[0].mode == VIDEO_PLAYBACK) return;
  s32& count = skater->gap_count;
  count = count < 0 ? 0 : count > s32(PENDING_GAPS) ? s32(PENDING_GAPS) : count;
  for (s32 i = 0; i < count; ++i) {
    u32& pending_end = skater->gap_end_ids[i];
    if (pending_end == 0 || pending_end != point->id) continue;
    pending_end = 0;
    if (!skater->bailing) close_gap(skater, skater->gap_ids[i]);
  }
  if (end_id != 0 && count < s32(PENDING_GAPS)) {
    skater->gap_end_ids[count] = end_id;
    skater->gap_ids[count] = gap;
    ++count;
  }
}
