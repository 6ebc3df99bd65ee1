// The world's drawing costs beside the frame they must fit in: the effect bits of a busy view
// (200 sparks, 20 glows, 10 ribbons of 8 segments) drawn into one view, as a share of a 1/60 s
// tick.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/texture/texture.h"
#include "game/engine/trigger/trigger.h"
#include "game/world/bits/bits.h"
#include "game/world/render/render.h"
#include "gpu/gl/gl_internal.h"
#include "gpu/gte/gte.h"
#include "gpu/libgpu/libgpu.h"
#include "gpu/window/video_settings.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_image.h"

namespace {

using clock_type = std::chrono::steady_clock;
constexpr double tick_us = 1e6 / 60;

// The four areas follow one another without overlap: the heap ends at kWork, 64 KB of work memory
// ends at kPrims, and the primitives end at kOt. The table's 4,096 words take 16 KB.
constexpr u32 kHeap = 0x80100000, kHeapSize = 0x80000;
constexpr u32 kWork = 0x80180000;
constexpr u32 kPrims = 0x80190000, kPrimBytes = 0x20000;
constexpr u32 kOt = 0x801b0000, kViewEntries = 4096;

u32 work_at = kWork;
// Hands out PS1 memory by moving work_at forward, rounded up to whole words: 6 bytes take 8.
// Nothing is given back or cleared, and all requests together must fit in the 64 KB before kPrims.
template <class T>
T* work(u32 count = 1) {
  T* p = psx_ptr<T>(work_at);
  work_at += (sizeof(T) * count + 3) & ~3u;
  return p;
}

// Positions are fixed point with 12 fraction bits, so 10 units are stored as 40,960.
CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }

// A "ribbon" animation of one 16-pixel frame.
void add_ribbon_animation() {
  // Built from the inside out, since each part holds the PS1 address of the one before: the frame
  // points to the record, the node to the packet, and AnimPacketList to the node.
  auto* record = work<STextureRecord>();
  *record = {0x7c100000u | 16 | 16 << 8, 0x00090000u | 31 | 16 << 8, 16 | 31 << 8, 31 | 31 << 8};
  // One leading word, three for the header (eight bytes of name and the frame count) and two for
  // the single frame.
  u32* packet = work<u32>(1 + 3 + 2);
  packet[0] = 1;
  auto* header = reinterpret_cast<TextureAnimHeader*>(packet + 1);
  // Fills all eight bytes of the name, which make_bits later passes to CFT4Bit_SetAnim; the two
  // must agree.
  std::memcpy(header->name, "ribbon\0\0", 8);
  header->frame_count = 1;
  auto* frame = reinterpret_cast<SAnimFrame*>(header + 1);
  *frame = {0, 0, 16, 16, psx_addr(record)};
  auto* node = work<AnimPacketNode>();
  *node = {psx_addr(packet), 0};
  AnimPacketList = psx_addr(node);
}

void make_bits() {
  // A fixed seed gives the same view in every execution, so figures can be compared.
  u32 seed = 12345;
  auto rnd = [&](s32 n) {
    seed = seed * 1103515245u + 12345u;
    // Drops the low 8 bits, which repeat with short periods in a generator of this kind; the
    // result is 0 to n - 1.
    return static_cast<s32>((seed >> 8) % static_cast<u32>(n));
  };
  for (int i = 0; i < 200; ++i) {
    auto* p = static_cast<CPixel*>(at::CBit_New(sizeof(CPixel)));
    CBit_CBit(p);
    CBit_AttachTo(p, &PixelBitList);
    const bool one = i % 2;
    // The top byte is the packet's length in words. Sparks alternate between 2 words for one pixel
    // and 3 for two by two pixels, which also carry a size word.
    p->tag_template = (one ? 2u : 3u) << 24;
    p->colour = one ? 0x6a80a0ff : 0x62ffffff;
    p->size = one ? 1 : 2 | 2 << 16;
    p->position = units(rnd(600) - 300, rnd(300) - 150, 400 + rnd(3000));
  }
  for (int i = 0; i < 20; ++i) {
    auto* g = static_cast<CGlow*>(at::CBit_New(sizeof(CGlow)));
    CBit_CBit(g);
    CBit_AttachTo(g, &GlowBitList);
    const u32 n = 8, m = 1;
    // Sixteen entries for each glow: the first 8 are the radial ones, the next 8 its single ring.
    SGlowEntry* entries = work<SGlowEntry>(n * (m + 1));
    for (u32 k = 0; k < n; ++k) entries[k] = {20, 0x00c0a040};
    for (u32 k = n; k < n * (m + 1); ++k) entries[k] = {10, 0x3a000000};
    g->radial = psx_addr(entries);
    g->rings = psx_addr(entries + n);
    g->count = n;
    g->ring_count = m;
    g->centre_colour = 0x32ffffff;
    // 4096 is a full turn, so the 8 steps are 512 each.
    g->angle_step = 4096 / n;
    g->segment_mask = 0xffffffff;
    g->position = units(rnd(400) - 200, rnd(200) - 100, 300 + rnd(2000));
  }
  for (int r = 0; r < 10; ++r) {
    const CVector base = units(rnd(400) - 200, rnd(200) - 100, 500 + rnd(2000));
    for (int s = 7; s >= 0; --s) {  // made tail last: the list holds the start first
      auto* seg = static_cast<CRibbonBit*>(at::CBit_New(sizeof(CRibbonBit)));
      CRibbonBit_CRibbonBit(seg);
      CFT4Bit_SetAnim(seg, "ribbon");
      seg->strip_flags = s == 0 ? STRIP_START : 0;
      // Each segment ends where the next begins: segment 3 runs from (30, 6) to (40, 8) off the
      // base, and segment 4 starts at (40, 8).
      seg->end_a = base + units(10 * s, 2 * s, 0);
      seg->end_b = base + units(10 * (s + 1), 2 * (s + 1), 0);
    }
  }
}

SViewport viewport;

// Repeated before each run: it empties the ordering table and rewinds PrimPtr, so that runs do not
// pile up primitives until the 128 KB are full.
void set_up_view() {
  CurDispBuf = &DisplayBuffers[0];
  PrimPtr = kPrims;
  PrimLimit = kPrims + kPrimBytes;
  ClearOTagR(psx_ptr<u32>(kOt), kViewEntries);
  CurDispBuf->view_ot = kOt;
  CurViewport = 0;
  viewport = {512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
  at::M3d_RenderSetup(&SCameras[0], &viewport, psx_ptr<u32>(kOt));
}

// The heap must exist before any bit is allocated, and the bit lists and the ribbon animation
// before make_bits uses them.
void bench_bits() {
  std::memset(psx_ptr(kHeap), 0, kHeapSize);
  HeapTable[0] = {kHeap, kHeap + 0x10};
  HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
  Mem_Init();
  for (const char* module : {"libgeom", "geom", "render", "bits"}) game_image_seed(module);
  bindings_install();
  gte_reset();
  video_default_settings();
  gl.margin = 0;
  at::M3dInit_Init();
  std::memset(&SCameras[0], 0, sizeof(SCamera));
  // 4096 is 1.0, so this is the identity: with the rest of the camera zero, the z given to units
  // is the depth in the view.
  SCameras[0].view.m[0][0] = SCameras[0].view.m[1][1] = SCameras[0].view.m[2][2] = 4096;
  EnvRegion[0] = EnvRegion[1] = -1;
  ExtraAnimatedRegion = 0xff;
  AnimPacketList = 0;
  Bit_Init();
  add_ribbon_animation();
  make_bits();

  std::vector<double> runs;
  u32 bytes = 0;
  // The bits are made once and drawn 200 times; only the drawing call is timed.
  for (int run = 0; run < 200; ++run) {
    set_up_view();
    const u32 start_ptr = PrimPtr;
    const auto start = clock_type::now();
    at::Bit_DisplayAll();
    runs.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    // How far the primitive pointer moved; the last run's value is the one printed.
    bytes = PrimPtr - start_ptr;
  }
  std::sort(runs.begin(), runs.end());
  // With 200 sorted runs this is the 101st, the upper of the two middle ones.
  const double median = runs[runs.size() / 2];
  std::printf("bits of a busy view (200 sparks, 20 glows, 10 ribbons of 8 segments), %u primitive bytes: "
              "median %.1f us, best %.1f us, %.2f%% of a 1/60 s tick (goal: under 2%%)\n",
              bytes, median, runs.front(), 100 * median / tick_us);
}

}  // namespace

int main() {
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "world_bench: cannot map PS1 memory\n");
    return 1;
  }
  bench_bits();
  return 0;
}
