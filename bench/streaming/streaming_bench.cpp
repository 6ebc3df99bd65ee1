// Level streaming's costs beside the frame they must fit in: the preparation step of a large
// environment region (300 KB, 150 textures) as a share of a 1/60 s tick, and a full
// defragmentation of the video-memory packer over 500 used rectangles.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench/support/measure.h"
#include "bench/support/level_world.h"
#include "game/engine/pack/pack.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/make_psx_region/psx_region.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;

psx_region::Region big_environment() {
  using namespace psx_region;
  Region r;
  for (u32 p = 0; p < 10; ++p) r.palettes.push_back(gradient_palette(0x1000 + p, 256, s32(p)));
  for (u32 t = 0; t < 150; ++t)
    r.textures.push_back(checker_texture(0x2000 + t, kind_8bit, 44, 40, 0x1000 + t % 10, t));
  for (u32 m = 0; m < 60; ++m) r.models.push_back(box_model(0x3000 + m, 20, 20, 20, s32(m % 150)));
  for (u32 i = 0; i < 400; ++i) r.items.push_back(psx_region::Item{0, {s32(i) << 16, 0, 0}, {0, 0, 0}, u16(i % 60), 0});
  return r;
}

void bench_preparation() {
  std::string file = psx_region::write_region(big_environment());
  BenchRuns runs;
  for (int run = 0; run < 20; ++run) {
    bench_world_restart();
    bench_region_loaded(0, "BIGENV", file, spool_type_environment);
    auto start = clock_type::now();
    Spool_Continue();
    runs.add(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
  }
  const double best = runs.median();
  std::printf("prepare a %zu KB environment with 150 textures: %.0f us, %.1f%% of a 1/60 s tick\n", file.size() / 1024,
              best, 100 * best / tick_us);
}

void bench_defragment() {
  // Each run packs anew and gives every other rectangle back, so the free space is in pieces:
  // a run after the first would otherwise find the packer compact already.
  u32 placed = 0, used = 0;
  BenchRuns runs;
  for (int run = 0; run < 20; ++run) {
    bench_world_restart();
    s32 x, y;
    placed = 0;
    for (u32 i = 0; i < 1000; ++i) placed += Pack_Pack(0, 8 + 4 * (i % 5), 8 + 2 * (i % 7), &x, &y, 4, 0, 0) != nullptr;
    u32 n = 0;
    for (u32 at = PackUsedList; at;) {
      TSPack* u = psx_ptr<TSPack>(at);
      at = u->next;
      if (u->owner == 0 && n++ % 2) Pack_Unpack(u->x, u->y);
    }
    used = 0;
    for (u32 at = PackUsedList; at; at = psx_ptr<TSPack>(at)->next) ++used;
    auto start = clock_type::now();
    Pack_DefragmentFully();
    runs.add(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
  }
  const double best = runs.median();
  std::printf("defragment the packer over %u used rectangles (%u placed): %.0f us, %.1f%% of a 1/60 s tick\n", used,
              placed, best, 100 * best / tick_us);
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "streaming_bench: cannot map PS1 memory\n");
    return 1;
  }
  bindings_install();
  bench_preparation();
  bench_defragment();
  return 0;
}
