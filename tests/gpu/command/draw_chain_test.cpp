// The ordering-table walk: order, the overlay entries, cycles, packets outside RAM, nesting.
#include <vector>

#include "gpu/command/gpu_state.h"
#include "tests/gpu/command/gpu_fixture.h"
#include "tests/support/psx_test_memory.h"

namespace {

constexpr u32 TABLE = 0x800A89A0;  // a display buffer's table: entries 0 and 1 are front-most
constexpr u32 PACKETS = 0x80120000;
constexpr u32 END = 0xFFFFFF;

u32& word(u32 address) { return psx_ref<u32>(address); }
void link(u32 from, u32 to) { word(from) = (word(from) & 0xFF000000u) | (to & 0xFFFFFF); }

// A flat triangle packet whose first vertex x tells it apart.
u32 triangle(u32 at, s32 x) {
  word(at) = 4u << 24 | END;
  word(at + 4) = 0x20000000;
  word(at + 8) = static_cast<u32>(x) & 0x7FF;
  word(at + 12) = 1;
  word(at + 16) = 1u << 16;
  return at;
}

// A table of n entries linked backwards as the library clears it; the walk starts at n - 1.
void backward_table(u32 base, int n) {
  for (int i = n - 1; i >= 1; --i) word(base + 4 * i) = (base + 4 * (i - 1)) & 0xFFFFFF;
  word(base) = END;
}
// Links a packet after entry i (so it is drawn between entries i and i - 1).
void add_after(u32 base, int i, u32 packet) {
  link(packet, word(base + 4 * i));
  link(base + 4 * i, packet);
}

struct Hooks {
  static inline std::vector<u32> offered;
  static inline int ends = 0;
  static inline bool consume = false;
  static inline u32 nested_at = 0, nested_list = 0;
  static inline bool may_answer = true;
  static inline int asked = 0;
  static int offer(u32 packet, u32 count) {
    offered.push_back(packet);
    if (packet == nested_at && nested_list) DrawChain(nested_list);
    return consume && count > 0;
  }
  static void end() { ++ends; }
  static bool answers() { return may_answer; }
  static int precise(const u32*, int n, float* x, float* y, float* z) {
    ++asked;
    for (int i = 0; i < n; ++i) {
      x[i] = 0.25f;
      y[i] = 0.5f;
      z[i] = 100.0f;
    }
    return 1;
  }
};

class Walk : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    psx_test_clear(TABLE, 0x100);
    psx_test_clear(PACKETS, 0x1000);
    Hooks::offered.clear();
    Hooks::ends = 0;
    Hooks::consume = false;
    Hooks::nested_at = Hooks::nested_list = 0;
    Hooks::may_answer = true;
    Hooks::asked = 0;
    saved_precise_ = gpu_hook_resolve_precise;
    saved_may_answer_ = gpu_hook_precise_may_answer;
    gpu_hook_offer_packet = &Hooks::offer;
    gpu_hook_end_chain = &Hooks::end;
    gpu_hook_resolve_precise = &Hooks::precise;
    gpu_hook_precise_may_answer = &Hooks::answers;
    open_clip();
  }
  void TearDown() override {
    gpu_hook_offer_packet = nullptr;
    gpu_hook_end_chain = nullptr;
    gpu_hook_resolve_precise = saved_precise_;
    gpu_hook_precise_may_answer = saved_may_answer_;
  }
  gpu_hook_resolve_precise_fn saved_precise_ = nullptr;
  gpu_hook_precise_may_answer_fn saved_may_answer_ = nullptr;
  std::vector<s32> drawn_x() {
    std::vector<s32> xs;
    for (const GpuCall& c : rec().drawn()) xs.push_back(c.v[0].x);
    return xs;
  }
};

TEST_F(Walk, BackwardTableIsDrawnFromItsLastEntryAndOverlaysUseIntegerPositions) {
  backward_table(TABLE, 8);
  add_after(TABLE, 6, triangle(PACKETS, 6));
  add_after(TABLE, 2, triangle(PACKETS + 0x20, 2));
  add_after(TABLE, 1, triangle(PACKETS + 0x40, 1));    // after a front-most entry
  add_after(TABLE, 6, triangle(PACKETS + 0x60, 60));   // added last: drawn first within entry 6
  DrawChain(TABLE + 4 * 7);
  EXPECT_EQ(drawn_x(), (std::vector<s32>{60, 6, 2, 1}));
  const auto d = rec().drawn();
  EXPECT_FLOAT_EQ(d[2].v[0].px, 0.25f);  // precise: offset 0 plus the resolved 0.25
  EXPECT_FLOAT_EQ(d[2].v[0].pz, 100.0f);
  EXPECT_EQ(d[3].v[0].pz, 0.0f);  // linked after entry 1: integer positions
  EXPECT_EQ(Hooks::ends, 1);
  EXPECT_FALSE(gpu_precise_off);
  // Every entry and packet was offered, in walk order, entries with count 0.
  EXPECT_EQ(Hooks::offered.size(), 12u);
  EXPECT_EQ(Hooks::offered.front(), TABLE + 4 * 7);
  EXPECT_EQ(Hooks::offered.back(), TABLE);
}

TEST_F(Walk, PolygonsDoNotAskForPrecisePositionsThatCannotBeThere) {
  // The table says at the walk's start that it can answer nothing: no polygon of the walk asks,
  // a nested walk included, and the walk leaves the switch as it found it.
  Hooks::may_answer = false;
  backward_table(TABLE + 0x40, 3);
  add_after(TABLE + 0x40, 2, triangle(PACKETS, 1));
  Hooks::nested_at = PACKETS;
  Hooks::nested_list = triangle(PACKETS + 0x20, 2);
  DrawChain(TABLE + 0x40 + 8);
  EXPECT_EQ(drawn_x(), (std::vector<s32>{2, 1}));
  EXPECT_EQ(Hooks::asked, 0);
  EXPECT_EQ(rec().drawn()[1].v[0].pz, 0.0f);
  EXPECT_FALSE(gpu_precise_off);
  // A polygon written to the port outside a walk still asks.
  gp0({0x20000000, 3, 1, 1u << 16});
  EXPECT_EQ(Hooks::asked, 1);
  EXPECT_FLOAT_EQ(rec().drawn()[2].v[0].pz, 100.0f);
}

TEST_F(Walk, ConsumedPacketsAreNotDecoded) {
  Hooks::consume = true;
  DrawChain(triangle(PACKETS, 5));
  EXPECT_TRUE(rec().drawn().empty());
  EXPECT_EQ(Hooks::offered.size(), 1u);
}

TEST_F(Walk, CycleIsStoppedWithOneMessageAndACleanState) {
  const u32 a = triangle(PACKETS, 1), b = triangle(PACKETS + 0x20, 2);
  link(TABLE + 4, a);  // front-most entry first: precise positions off for the walk
  link(a, b);
  link(b, TABLE + 4);
  testing::internal::CaptureStderr();
  DrawChain(TABLE + 4);
  DrawChain(TABLE + 4);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[gpu] DrawChain: cyclic ordering table at"), std::string::npos);
  EXPECT_EQ(log.find("cyclic"), log.rfind("cyclic"));  // once per process
  EXPECT_FALSE(gpu_precise_off);
  EXPECT_EQ(Hooks::ends, 2);
  EXPECT_GE(rec().drawn().size(), 2u);
  EXPECT_LT(rec().drawn().size(), 16u);
}

TEST_F(Walk, EndlessListStopsAtTheStepCapWithTheSharedMessage) {
  // A list longer than the cap cannot fit in 2 MB: use the 8 MB of the larger edition.
  const u32 saved_end = psx_ram_end;
  psx_ram_end = PSX_KSEG0 + PSX_RAM_SIZE;
  constexpr u32 base = 0x80300000, entries = 0x100000 + 16;
  for (u32 i = 0; i < entries; ++i) word(base + 4 * i) = (base + 4 * (i + 1)) & 0xFFFFFF;
  gpu_hook_offer_packet = nullptr;
  testing::internal::CaptureStderr();
  DrawChain(base);
  DrawChain(base);
  const std::string log = testing::internal::GetCapturedStderr();
  psx_ram_end = saved_end;
  EXPECT_EQ(log, "[gpu] DrawChain: iteration cap hit (cyclic ordering table?)\n");
  EXPECT_EQ(Hooks::ends, 2);
  psx_test_clear(base, 4 * entries);
}

TEST_F(Walk, PacketOutsideRamEndsTheWalk) {
  const u32 a = triangle(PACKETS, 1);
  word(a) = 4u << 24 | 0x7FFFF0;  // next packet far past the end of RAM
  testing::internal::CaptureStderr();
  DrawChain(a);
  DrawChain(0);
  word(psx_ram_end - 8) = 12u << 24 | END;  // tag inside, words beyond
  DrawChain(psx_ram_end - 8);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[gpu] DrawChain: packet at 807ffff0 lies outside PS1 RAM"), std::string::npos);
  EXPECT_NE(log.find("packet at 00000000 lies outside"), std::string::npos);
  EXPECT_EQ(rec().drawn().size(), 1u);
  EXPECT_EQ(Hooks::ends, 3);
}

TEST_F(Walk, LinksAreWordAddresses) {
  // The low two bits of a link (and of the start) are not followed: no word straddles two.
  const u32 a = triangle(PACKETS, 1), b = triangle(PACKETS + 0x20, 2);
  word(a) = 4u << 24 | ((b + 3) & 0xFFFFFF);
  DrawChain(a + 2);
  EXPECT_EQ(drawn_x(), (std::vector<s32>{1, 2}));
  EXPECT_EQ(Hooks::offered, (std::vector<u32>{a, b}));
}

TEST_F(Walk, OversizedPacketIsDrawnAfterOneMessage) {
  word(PACKETS) = 17u << 24 | END;
  const u32 body[17] = {0xE1000001, 0xE1000002, 0xE1000003, 0xE1000004, 0xE1000005, 0x20000000, 7, 1, 1u << 16,
                        0xE1000006, 0xE1000007, 0xE1000008, 0xE1000009, 0x20000000, 9, 1, 1u << 16};
  for (int i = 0; i < 17; ++i) word(PACKETS + 4 + 4 * i) = body[i];
  testing::internal::CaptureStderr();
  DrawChain(PACKETS);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[gpu] DrawChain: packet at 80120000 has 17 words (tag 11ffffff)"), std::string::npos);
  EXPECT_EQ(drawn_x(), (std::vector<s32>{7, 9}));
}

TEST_F(Walk, NestedWalkLeavesTheOuterWalkAsItWas) {
  backward_table(TABLE, 3);
  add_after(TABLE, 1, triangle(PACKETS, 1));
  const u32 inner = triangle(PACKETS + 0x40, 50);
  Hooks::nested_at = PACKETS;  // the inner list is walked while the outer one is at its packet
  Hooks::nested_list = inner;
  const u32 after = triangle(PACKETS + 0x20, 0);  // linked after entry 0's successor
  link(PACKETS, after);
  link(after, TABLE);
  DrawChain(TABLE + 8);
  EXPECT_EQ(drawn_x(), (std::vector<s32>{50, 1, 0}));
  // The outer walk passed entry 1 before the inner walk: its packets stay integer after it.
  EXPECT_EQ(rec().drawn()[2].v[0].pz, 0.0f);
  EXPECT_EQ(Hooks::ends, 1);  // the end of the nested walk does not end the outer one
}

}  // namespace

#include "gpu/gte/precise_vertex.h"

namespace {

TEST(PrecisePositions, PolygonsAskTheGteTable) {
  EXPECT_EQ(gpu_hook_resolve_precise, &gte_resolve_precise);
  EXPECT_EQ(gpu_hook_precise_may_answer, &gte_precise_may_answer);
}

}  // namespace
