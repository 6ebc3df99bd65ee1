// The world query's cost beside the frame it must fit in: 64 line queries a frame (two
// skaters' ground, wall and movement probes and the camera's) on the synthetic level's two
// environments, as a share of a 1/60 s tick, with the face-box cache and with it emptied
// before every query.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "bench/support/measure.h"
#include "bench/support/level_world.h"
#include "game/engine/spool/spool.h"
#include "game/world/collide/collide.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;
constexpr s32 unit = 4096;

// The two environments prepared by the loader, as after their loads.
void load_level() {
  bench_world_restart();
  const char* names[2] = {"ZENVA", "ZENVB"};
  for (s32 slot = 0; slot < 2; ++slot) {
    bench_region_loaded(slot, names[slot], psx_region::demo_level_file(names[slot]), spool_type_environment);
    Spool_Continue();
  }
}

struct Probe {
  CVector a, b;
};

// A frame's 64 lines: per skater ground probes down, movement lines and wall feelers around
// its position, and the camera's lines to both skaters.
std::vector<Probe> frame_lines(std::mt19937& rng) {
  std::uniform_int_distribution<s32> x(-150, 550), z(-150, 150), dir(-40, 40);
  std::vector<Probe> out;
  for (int skater = 0; skater < 2; ++skater) {
    const s32 sx = x(rng), sz = z(rng), sy = -20;
    for (int i = 0; i < 8; ++i) out.push_back({{(sx + i) * unit, sy * unit, sz * unit}, {(sx + i) * unit, (sy + 60) * unit, sz * unit}});
    for (int i = 0; i < 16; ++i)
      out.push_back({{sx * unit, sy * unit, sz * unit}, {(sx + dir(rng)) * unit, (sy + dir(rng) / 4) * unit, (sz + dir(rng)) * unit}});
    for (int i = 0; i < 6; ++i)
      out.push_back({{sx * unit, (sy - 5) * unit, sz * unit}, {(sx + dir(rng)) * unit, (sy - 5) * unit, (sz + dir(rng)) * unit}});
    for (int i = 0; i < 2; ++i)
      out.push_back({{(sx - 200) * unit, -120 * unit, sz * unit}, {sx * unit, sy * unit, sz * unit}});
  }
  return out;
}

double run(const std::vector<std::vector<Probe>>& frames, bool cached, s32* hits) {
  BenchRuns runs;
  for (int round = 0; round < 5; ++round) {
    at::M3dColij_ResetCache();
    *hits = 0;
    const auto start = clock_type::now();
    for (const auto& frame : frames)
      for (const Probe& p : frame) {
        if (!cached) at::M3dColij_ResetCache();
        SLineInfo li{};
        li.start = p.a;
        li.end = p.b;
        at::M3dColij_InitLineInfo(&li);
        *hits += at::M3dZone_LineToItemNotSCached(&li, 1);
      }
    const double us = std::chrono::duration<double, std::micro>(clock_type::now() - start).count() / frames.size();
    runs.add(us);
  }
  return runs.median();
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "collide_bench: cannot map PS1 memory\n");
    return 1;
  }
  bindings_install();
  game_image_seed_all();
  load_level();
  if (!M3dZone_Grids[0].active || !M3dZone_Grids[1].active) {
    std::fprintf(stderr, "collide_bench: the level's grids are not installed\n");
    return 1;
  }
  std::mt19937 rng(1);
  std::vector<std::vector<Probe>> frames;
  for (int f = 0; f < 600; ++f) frames.push_back(frame_lines(rng));
  s32 hits_cached = 0, hits_uncached = 0;
  const double cached = run(frames, true, &hits_cached);
  const double uncached = run(frames, false, &hits_uncached);
  std::printf("collide: 64 world queries a frame: %.1f us cached (%.2f %% of a tick), %.1f us with the cache emptied "
              "before each (%.2f %%); uncached/cached %.2f; hits %d / %d\n",
              cached, 100 * cached / tick_us, uncached, 100 * uncached / tick_us, uncached / cached, hits_cached,
              hits_uncached);
  return 0;
}
