// A small world for the bit system's tests: a game heap, empty bit lists, the synthetic
// executable's tables and the bindings, a full-screen view set up by the renderer (camera at
// the origin looking along +z, H 191, centre (256, 120), depths 10..8048), level animations
// behind Spool_FindAnim, and the packets of the view's ordering table as the GPU walks it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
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
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"
#include "tests/support/object_lists.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"

// A packet of the view's table: its slot, its code (top byte of its first word) and its words.
struct BitPacket {
  u32 slot;
  u32 address;
  std::vector<u32> words;
  u8 code() const { return words.empty() ? 0 : static_cast<u8>(words[0] >> 24); }
  u32 count() const { return static_cast<u32>(words.size()); }
};

// ---- test kinds (bits_test_kinds.cpp) -----------------------------------------------------

// The test kinds' calls, in order: "move <id>", "delete <id>", "display <id>".
std::vector<std::string>& bit_calls();

// What a test bit does in its Move (pad byte 2 of the record).
// An owner deletes the bit it owns (through its table) in its destructor.
inline constexpr u8 TEST_DIE_IN_MOVE = 1, TEST_SPAWN_IN_MOVE = 2, TEST_OWNER = 4;
struct TestBitInfo {
  u8 id;
  u8 list;
  u8 behaviour;
  u8 pad;
  u32 owned;  // CBit*
};
inline TestBitInfo& test_info(CBit* bit) { return *reinterpret_cast<TestBitInfo*>(bit->pad12); }

// A zero-filled bit of record T on a list, of the test class (Move and destructor recorded;
// on the special list also Display, which draws a TILE_1 at slot 7 when it gets the words).
CBit* make_test_bit(u32 size, u32 list, u8 id, u8 behaviour = 0);
template <class T>
T* make_bit(u32 list, u8 id = 0, u8 behaviour = 0) {
  return static_cast<T*>(make_test_bit(sizeof(T), list, id, behaviour));
}
inline constexpr u32 TEST_SPECIAL_SLOT = 7;

class BitWorld : public ::testing::Test {
 protected:
  static constexpr u32 kHeap = 0x80100000, kHeapSize = 0x40000;
  static constexpr u32 kWork = 0x80180000, kWorkSize = 0x8000;  // animations, texture records, points
  static constexpr u32 kPrims = 0x80190000, kPrimBytes = 0x10000;
  static constexpr u32 kOt = 0x801a0000;
  static constexpr u32 kViewEntries = 4096;

  void SetUp() override {
    psx_test_clear(kHeap, kHeapSize);
    psx_test_clear(kWork, kWorkSize);
    psx_test_clear(kPrims, kPrimBytes);
    HeapTable[0] = {kHeap, kHeap + 0x10};
    HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
    MemSerial = 0;
    Mem_Init();
    forget_object_lists();
    AnimPacketList = 0;
    for (u32 b = 0; b < texture_bucket_count; ++b) TextureBuckets[b] = 0;
    work_ = kWork;
    FrameScale = 256;
    GamePaused = InMenu = 0;
    for (const char* module : {"libgeom", "geom", "render", "utils", "object_model", "math", "bits", "effects"})
      game_image_seed(module);
    bindings_install();
    Bit_Init();  // no bits, the additive page
    gte_reset();
    set_up_view();
    record_ = texture_record();
    add_anim("ribbon", {{100, record_}});
  }

  // ---- the view -------------------------------------------------------------------------
  void set_up_view() {
    video_default_settings();
    gl.margin = 0;
    at::M3dInit_Init();
    psx_test_clear(SCameras_addr, sizeof SCameras);
    SCamera& c = SCameras[0];
    c.view.m[0][0] = c.view.m[1][1] = c.view.m[2][2] = 4096;
    EnvRegion[0] = EnvRegion[1] = -1;
    ExtraAnimatedRegion = 0xff;
    CurDispBuf = &DisplayBuffers[0];
    PrimPtr = kPrims;
    PrimLimit = kPrims + kPrimBytes;
    ClearOTagR(ot(), kViewEntries);
    CurDispBuf->view_ot = kOt;
    CurViewport = 0;
    viewport_ = {512, 240, 0, 0, 10, 30000, 3413, 0, 0, 0};
    at::M3d_RenderSetup(&SCameras[0], &viewport_, ot());
    first_bit_packet_ = PrimPtr;  // past the set-up's draw-area packet
  }
  static u32* ot() { return psx_ptr<u32>(kOt); }

  // The bits' packets in the order the GPU draws them (entry 4095 down to 0).
  std::vector<BitPacket> packets() const {
    std::vector<BitPacket> out;
    const u32 table = kOt & 0xffffff, end = table + 4 * kViewEntries;
    for (s32 slot = kViewEntries - 1; slot >= 0; --slot) {
      u32 next = ot()[slot] & 0xffffff;
      while (next != 0xffffff && !(next >= table && next < end)) {
        const u32 address = 0x80000000u | next;
        const u32 tag = psx_ref<u32>(address);
        BitPacket p{static_cast<u32>(slot), address, {}};
        for (u32 i = 0; i < tag >> 24; ++i) p.words.push_back(psx_ref<u32>(address + 4 + 4 * i));
        if (address >= first_bit_packet_) out.push_back(p);
        next = tag & 0xffffff;
      }
    }
    return out;
  }
  struct Shape {
    u32 slot;
    u8 code;
    u32 words;
    bool operator==(const Shape&) const = default;
  };
  std::vector<Shape> shapes() const {
    std::vector<Shape> out;
    for (const BitPacket& p : packets()) out.push_back({p.slot, p.code(), p.count()});
    return out;
  }

  // ---- memory for the tests' records ---------------------------------------------------
  template <class T>
  T* work(u32 count = 1) {
    T* p = psx_ptr<T>(work_);
    work_ += (sizeof(T) * count + 3) & ~3u;
    return p;
  }

  // A texture record of distinct corners, CLUT and page.
  STextureRecord* texture_record(u8 u = 16, u8 v = 32, u16 clut = 0x7c10, u16 page = 0x0009) {
    STextureRecord* t = work<STextureRecord>();
    t->uv0_clut = u | v << 8 | static_cast<u32>(clut) << 16;
    t->uv1_page = (u + 15u) | v << 8 | static_cast<u32>(page) << 16;
    t->uv2 = static_cast<u16>(u | (v + 15) << 8);
    t->uv3 = static_cast<u16>((u + 15) | (v + 15) << 8);
    return t;
  }
  // A registered animation of frames {width, texture record}: its first frame.
  SAnimFrame* add_anim(const char* name, const std::vector<std::pair<u8, STextureRecord*>>& frames) {
    u32* packet = work<u32>(1 + 3 + 2 * static_cast<u32>(frames.size()));
    packet[0] = 1;
    auto* header = reinterpret_cast<TextureAnimHeader*>(packet + 1);
    std::memset(header->name, 0, sizeof header->name);
    std::memcpy(header->name, name, std::min<std::size_t>(sizeof header->name, std::strlen(name)));
    header->frame_count = static_cast<u32>(frames.size());
    auto* first = reinterpret_cast<SAnimFrame*>(header + 1);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      first[i] = {0, 0, frames[i].first, 8, psx_addr(frames[i].second)};
    }
    auto* node = work<AnimPacketNode>();
    node->packet = psx_addr(packet);
    node->next = AnimPacketList;
    AnimPacketList = psx_addr(node);
    return first;
  }

  static CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }

  // ---- bits of every drawn kind, in front of the camera ----------------------------------
  // N points, M rings: radius, ring width and colours given, the segments all drawn.
  CGlow* glow(const CVector& position, u32 n = 2, u32 m = 1, s32 radius = 10, s32 width = 5,
              u32 centre = 0x32c8c8c8) {
    CGlow* g = make_bit<CGlow>(BIT_LIST_GLOW, 1);
    SGlowEntry* entries = work<SGlowEntry>(n * (m + 1));
    for (u32 i = 0; i < n; ++i) entries[i] = {radius, 0x00646464};
    for (u32 i = n; i < n * (m + 1); ++i) entries[i] = {width, 0x3a000000};
    g->radial = psx_addr(entries);
    g->rings = psx_addr(entries + n);
    g->count = n;
    g->ring_count = m;
    g->centre_colour = centre;
    g->angle_step = static_cast<s16>(4096 / n);
    g->segment_mask = 0xffffffff;
    g->position = position;
    return g;
  }
  template <class Line>
  Line* poly_line(u32 list, const CVector& start, std::initializer_list<std::pair<CVector, u32>> points) {
    Line* l = make_bit<Line>(list, 2);
    SPolyPoint* p = work<SPolyPoint>(static_cast<u32>(points.size()));
    u32 i = 0;
    for (const auto& [at, colour] : points) p[i++] = {at, colour};
    l->count = static_cast<s32>(points.size());
    l->points = psx_addr(p);
    l->start = start;
    return l;
  }
  // Corners at depths z, z + 200 and z + 1000.
  CGlassBit* glass(u8 r, u8 g, u8 b, s32 z = 1000) {
    CGlassBit* s = make_bit<CGlassBit>(BIT_LIST_GLASS, 3);
    s->corners[0] = units(0, 0, z);
    s->corners[1] = units(50, 0, z + 200);
    s->corners[2] = units(0, 50, z + 1000);
    s->rgb[0] = r, s->rgb[1] = g, s->rgb[2] = b;
    return s;
  }
  // A 20 x 20 square 50 units below the camera, centred at depth z.
  CQuadBit* quad(s32 z, bool subtractive) {
    auto* q = static_cast<CQuadBit*>(at::CBit_New(sizeof(CQuadBit)));
    at::CQuadBit_CQuadBit(q);
    q->texture = psx_addr(record_);
    q->position = units(-10, 50, z - 10);
    q->corners[0] = units(10, 50, z - 10);
    q->corners[1] = units(-10, 50, z + 10);
    q->corners[2] = units(10, 50, z + 10);
    if (subtractive) {
      at::CQuadBit_FlagOn(q, QUAD_SUBTRACTIVE);
      at::CQuadBit_SetSemiTransparent(q);
    }
    return q;
  }
  // Three faces seen from the camera, the farthest corners at depth z.
  CChunkBit* chunk(u32 window = 0, s32 z = 1000) {
    CChunkBit* c = make_bit<CChunkBit>(BIT_LIST_CHUNK, 4);
    c->world[0] = {0, 0, z};
    c->world[1] = {100, 0, z};
    c->world[2] = {0, 100, z};
    c->world[3] = {30, 30, z - 50};
    c->uv0_clut = record_->uv0_clut;
    c->uv1_page = record_->uv1_page;
    c->uv2 = record_->uv2;
    for (u32 f = 0; f < 4; ++f) c->face_colour[f] = 0x101010u * (f + 1);
    c->window = window;
    return c;
  }
  CPixel* pixel(const CVector& at, u32 size, u32 colour = 0x68ffffff) {
    CPixel* p = make_bit<CPixel>(BIT_LIST_PIXEL, 5);
    p->tag_template = ((size & 0xf) == 1 ? 2u : 3u) << 24;
    p->colour = colour;
    p->size = size;
    p->position = at;
    return p;
  }
  // A segment with the animation of that name (the tests' "ribbon": frames 100 wide).
  CLinked2EndedBit* segment(const CVector& a, const CVector& b, u8 flags, const char* anim = "ribbon") {
    auto* s = static_cast<CLinked2EndedBit*>(at::CBit_New(sizeof(CLinked2EndedBit)));
    CLinked2EndedBit_CLinked2EndedBit(s);
    CFT4Bit_SetAnim(s, anim);
    s->strip_flags = flags;
    s->end_a = a;
    s->end_b = b;
    return s;
  }
  static s32 count(CBit* list) {
    s32 n = 0;
    for (CBit* b = list; b; b = next_bit(b)) ++n;
    return n;
  }

  SViewport viewport_{};
  u32 first_bit_packet_ = 0;
  STextureRecord* record_ = nullptr;  // of the "ribbon" animation's frame
  u32 work_ = kWork;
};
