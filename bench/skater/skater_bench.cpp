// The skater's physics step beside the tick it must fit in: two skaters pushing, steering,
// jumping and spinning over the synthetic park, the time of one skater's step and of one of its
// line queries (replayed on their own), with the number of queries a step casts.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/measure.h"
#include "bench/support/level_world.h"
#include "game/engine/game/game.h"
#include "game/engine/object/object.h"
#include "game/engine/pad/pad.h"
#include "game/engine/spool/spool.h"
#include "game/engine/utils/utils.h"
#include "game/play/skater/skater.h"
#include "game/world/collide/collide.h"
#include "gpu/gte/gte.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vcall.h"
#include "tools/game_image/game_image.h"
#include "tools/game_image/game_tables.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;
constexpr s32 unit = 4096;

// A region file into a slot, prepared as after its load.
void load(s32 slot, const char* name, const std::string& file, u8 type) {
  bench_region_loaded(slot, name, file, type);
  Spool_Continue();
}

// The queries of the run, kept to be replayed on their own.
std::vector<SLineInfo> lines;
bool keep_lines = false;
s32 (*real_query)(SLineInfo*, s32) = nullptr;
s32 counted_query(SLineInfo* line, s32 platforms) {
  if (keep_lines) lines.push_back(*line);
  return real_query(line, platforms);
}

// A button word of the controller record (bits by button number) for this step.
u32 buttons_at(s32 step) {
  const s32 phase = step % 120;
  if (phase < 30) return 1u << PAD_FLIP;                     // push
  if (phase < 50) return 1u << PAD_RIGHT;                    // steer
  if (phase < 60) return 1u << PAD_OLLIE;                    // charge
  if (phase == 70 || phase == 74) return 1u << PAD_TAP_SPIN_RIGHT;  // spins in the air
  if (phase >= 100) return 1u << PAD_DOWN;                   // brake
  return 0;
}

void write_pads(s32 step) {
  const u32 word = buttons_at(step);
  for (SControl& c : Controls)
    for (int b = 0; b < PAD_BUTTONS; ++b) Pad_Button(&c.button[b], (word >> b) & 1);
}

CRindo* skater_at(s32 player, s32 x, s32 z) {
  CRindo* s = static_cast<CRindo*>(at::CItem_New(RINDO_SIZE));
  at::CRindo_CRindo(s);
  s->player = player;
  at::CRindo_InitItem(s, "SKATER1");
  s->attributes = player == 0 ? Player1Attributes : Player2Attributes;
  at::CRindo_GetStats(s, player);
  item_position(s) = s->pos_before = s->safe_pos = {x * unit, -38 * unit, z * unit};
  s->physics_state = s->prev_state = STATE_GROUND;
  return s;
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "skater_bench: cannot map PS1 memory\n");
    return 1;
  }
  game_image_seed_all();
  bindings_install();
  gte_reset();
  bench_world_restart();
  load(0, "ZENVA", psx_region::demo_level_file("ZENVA"), spool_type_environment);
  load(1, "SKATER1", psx_region::demo_skater_file({synthetic_board_checksum(0), {0, 0}}), spool_type_region);
  if (!M3dZone_Grids[0].active) {
    std::fprintf(stderr, "skater_bench: the park's grid is not installed\n");
    return 1;
  }
  real_query = reinterpret_cast<s32 (*)(SLineInfo*, s32)>(c_implementation_find(at::M3dZone_LineToItemNotSCached.address));
  bindings_redirect(at::M3dZone_LineToItemNotSCached.address, reinterpret_cast<void*>(&counted_query));

  NumPlayers = 2;
  GameMode = 2;
  FrameScale = FrameScaleSquared = 256;
  Redbook_InitialRand(RANDOM_LEVEL_SEED);
  constexpr s32 steps = 1200;
  BenchRuns step_runs;
  s32 queries = 0;
  for (int round = 0; round < 5; ++round) {
    SkaterList = nullptr;
    SkaterCount = 0;
    GameTime = GameTimeTicks = 0;
    CRindo* a = skater_at(0, -150, -190);
    CRindo* b = skater_at(1, 0, 220);
    a->partner = b, b->partner = a;
    keep_lines = round == 0;
    const auto start = clock_type::now();
    for (s32 i = 0; i < steps; ++i) {
      GameTime += 2 * FrameScale;
      GameTimeTicks = GameTime >> 8;
      write_pads(i);
      at::Ob_AI(&SkaterList);
    }
    const double us = std::chrono::duration<double, std::micro>(clock_type::now() - start).count() / (2 * steps);
    step_runs.add(us);
    if (round == 0) queries = s32(lines.size());
    vdelete<VTABLE_AT_GAME_OBJECT>(a);
    vdelete<VTABLE_AT_GAME_OBJECT>(b);
  }
  keep_lines = false;
  const double best = step_runs.median();
  BenchRuns query_runs;
  for (int round = 0; round < 5; ++round) {
    const auto start = clock_type::now();
    for (SLineInfo line : lines) {
      at::M3dColij_InitLineInfo(&line);
      line.fire_triggers = 0;
      real_query(&line, 1);
    }
    query_runs.add(std::chrono::duration<double, std::micro>(clock_type::now() - start).count() / lines.size());
  }
  const double per_query = query_runs.median();
  const double per_step = double(queries) / (2 * steps);
  std::printf("skater: one skater's physics step %.2f us (%.3f %% of a tick), %.1f line queries a step at %.2f us each "
              "(%.2f us, %.0f %% of the step)\n",
              best, 100 * best / tick_us, per_step, per_query, per_step * per_query, 100 * per_step * per_query / best);
  return 0;
}
