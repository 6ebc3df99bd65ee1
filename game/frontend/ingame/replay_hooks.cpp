// The in-game menus' calls into the replays (a player's mode, its pause, the highlight it plays
// next, its length, stopping it, merging the highlights) and the statistics lines' start.
#include "game/engine/game/players.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/replay/replay.h"

namespace {

s32 replay_mode(CRindo* skater) { return video_info_of(skater)->mode; }
void replay_clear_pause(CRindo* skater) { video_info_of(skater)->paused = 0; }
// Playback of the whole recording starts again from its first highlight.
void replay_clear_position(CRindo* skater) { video_info_of(skater)->highlight = 0; }
s32 replay_frames(CRindo* skater) { return video_info_of(skater)->frame_count; }

}  // namespace

ZEPT_FILL_HOOK(ingame_hook_replay_mode, replay_mode);
ZEPT_FILL_HOOK(ingame_hook_replay_clear_pause, replay_clear_pause);
ZEPT_FILL_HOOK(ingame_hook_replay_clear_position, replay_clear_position);
ZEPT_FILL_HOOK(ingame_hook_replay_frames, replay_frames);
ZEPT_FILL_HOOK(ingame_hook_video_stop, Video_Stop);
ZEPT_FILL_HOOK(ingame_hook_video_sort_and_merge, Video_SortAndMerge);
ZEPT_FILL_HOOK(ingame_hook_init_stats_swisch, InitStatsSwisch);
