// The bit lists: allocation, the passes' list orders, death and removal, the level's tear-down
// and the per-level set-up.
#include <gtest/gtest.h>

#include "tests/game/world/bits/bits_fixture.h"
#include "tests/support/psx_redirect.h"

namespace {

// Drives the move, removal, display and tear-down passes over bits made by the fixture, and checks
// what they did through the call log, the live count and the list heads. Dying and being removed
// are separate steps: CBit_Die leaves a bit linked and counted until the removal pass deletes it.
// Set-up empties the log once the fixture is ready, and tests empty it again between passes, so
// that an expected sequence covers one pass. Tests that redirect a PS1 address put the jumps back
// before they end.
class Bits : public BitWorld {
 protected:
  void SetUp() override {
    BitWorld::SetUp();
    bit_calls().clear();
  }
};

std::vector<std::string> names(const char* what, std::initializer_list<int> ids) {
  std::vector<std::string> out;
  for (int id : ids) out.push_back(std::string(what) + " " + std::to_string(id));
  return out;
}

}  // namespace

TEST_F(Bits, PassesVisitTheListsInTheirOrders) {
  // Each bit's id is the number of its list, so the logged ids read directly as the order in which
  // a pass visits the lists.
  for (u32 list = 0; list < BIT_LIST_COUNT; ++list) make_bit<CBit>(list, static_cast<u8>(list));
  EXPECT_EQ(Bit_LiveCount, 13);
  at::Bit_MoveAll();
  EXPECT_EQ(bit_calls(), names("move", {3, 1, 8, 5, 6, 4, 7, 0, 2, 10, 11, 12, 9}));
  bit_calls().clear();
  for (CBit* head : BitLists) CBit_Die(head);
  at::Bit_MoveAll();
  EXPECT_TRUE(bit_calls().empty()) << "dead bits are not moved";
  at::Bit_RemoveDeadBits();
  EXPECT_EQ(bit_calls(), names("delete", {0, 1, 2, 3, 10, 11, 4, 5, 6, 7, 8, 12, 9}));
  EXPECT_EQ(Bit_LiveCount, 0);
  for (CBit* head : BitLists) EXPECT_EQ(head, nullptr);
  bit_calls().clear();
  // The removal pass emptied the lists, so they are refilled. These bits are alive, and the
  // tear-down deletes them in the same order as the removal pass.
  for (u32 list = 0; list < BIT_LIST_COUNT; ++list) make_bit<CBit>(list, static_cast<u8>(list));
  at::Bit_DeleteAll();
  EXPECT_EQ(bit_calls(), names("delete", {0, 1, 2, 3, 10, 11, 4, 5, 6, 7, 8, 12, 9}));
  // Empty lists everywhere: nothing to do.
  bit_calls().clear();
  at::Bit_MoveAll();
  at::Bit_RemoveDeadBits();
  at::Bit_DeleteAll();
  EXPECT_TRUE(bit_calls().empty());
  EXPECT_EQ(Bit_LiveCount, 0);
}

TEST_F(Bits, DeathRemovalAndBitsMadeDuringAWalk) {
  // Taken before the first bit is made; the last check compares against it to show that the bits'
  // blocks went back to the heap.
  const u32 free = at::Mem_GetFree(1);
  auto pixel = [&](u8 id, u8 behaviour) {
    CPixel* p = make_bit<CPixel>(BIT_LIST_PIXEL, id, behaviour);
    p->tag_template = 2u << 24;
    p->colour = 0x68ffffff;
    p->size = 1;
    p->position = units(0, 0, 1000);
    return p;
  };
  pixel(1, TEST_DIE_IN_MOVE);
  // Made second, so it heads the pixel list and moves before pixel 1.
  CPixel* later = pixel(2, 0);
  make_bit<CBit>(BIT_LIST_NON_RENDERED, 3, TEST_SPAWN_IN_MOVE);
  EXPECT_EQ(Bit_LiveCount, 3);

  // The bit made by a Move goes to the head of the list being walked: it waits a step.
  at::Bit_MoveAll();
  EXPECT_EQ(bit_calls(), names("move", {2, 1, 3}));
  // Three bits plus the one made during the walk; pixel 1 is dead but still counted.
  EXPECT_EQ(Bit_LiveCount, 4);
  at::Bit_RemoveDeadBits();
  EXPECT_EQ(Bit_LiveCount, 3) << "died in its Move: removed the same step";
  EXPECT_EQ(count(PixelBitList), 1);
  at::Bit_DisplayAll();
  EXPECT_EQ(packets().size(), 1u) << "the dead pixel is not drawn again";
  bit_calls().clear();
  at::Bit_MoveAll();
  EXPECT_EQ(bit_calls(), names("move", {2, 103, 3}));

  // Dead after the removal pass (a trigger kill): still drawn in this frame's views, gone the next step.
  CBit_Die(later);
  EXPECT_EQ(later->dead, 1);
  set_up_view();
  at::Bit_DisplayAll();
  EXPECT_EQ(shapes(), (std::vector<Shape>{{250, 0x68, 2}}));
  at::Bit_RemoveDeadBits();
  EXPECT_EQ(PixelBitList, nullptr);
  at::Bit_DeleteAll();
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(at::Mem_GetFree(1), free);
}

TEST_F(Bits, TearDownLeavesPersistentBitsToTheirOwners) {
  make_bit<CBit>(BIT_LIST_NON_RENDERED, 1);
  CBit* owned = make_bit<CBit>(BIT_LIST_GLOW, 2);
  owned->persistent = 1;
  // Linked in front of the persistent bit, so the tear-down has to take out the head and keep the
  // bit behind it.
  make_bit<CBit>(BIT_LIST_GLOW, 3);
  at::Bit_DeleteAll();
  EXPECT_EQ(bit_calls(), names("delete", {1, 3}));
  EXPECT_EQ(GlowBitList, owned);
  EXPECT_EQ(Bit_LiveCount, 1);
  vdelete<VTABLE_AT_EFFECT>(owned);  // its owner's destructor
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(GlowBitList, nullptr);
}

TEST_F(Bits, OperatorNewAsksTheHeapAndZeroFills) {
  // Static because a lambda that captures nothing is needed to convert to a plain function
  // pointer.
  static u32 asked[3];
  static u32 block;
  block = kWork + 0x100;
  // A non-zero fill shows how far the clearing reaches: 13 bytes round up to 16, and byte 16 keeps
  // its 0xaa.
  std::memset(psx_ptr(block), 0xaa, 64);
  psx_test_redirect(at::Mem_NewX.address, +[](u32 size, s32 heap, s32 fatal) -> void* {
    asked[0] = size, asked[1] = static_cast<u32>(heap), asked[2] = static_cast<u32>(fatal);
    return psx_ptr(block);
  });
  EXPECT_EQ(at::CBit_New(13), psx_ptr(block));
  EXPECT_EQ(asked[0], 13u);
  EXPECT_EQ(asked[1], 0u);
  EXPECT_EQ(asked[2], 1u);
  const u8* bytes = psx_ptr<u8>(block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0) << i;  // (13 + 3) / 4 words
  EXPECT_EQ(bytes[16], 0xaa);
  bindings_write_jumps();
}

TEST_F(Bits, InitBuildsTheAdditivePageAndFindsTheAnimations) {
  // In the order of the Bit_Anims indices, since the check below compares them by position.
  std::vector<SAnimFrame*> anims;
  for (const char* name : {"shadow", "Smoke", "ORBIT", "ribbon", "smtile", "buttons"})
    anims.push_back(add_anim(name, {{8, texture_record()}}));
  Texture* shadow = NewTextureEntry(BIT_SHADOW_TEXTURE);
  static std::vector<std::string> calls;
  calls.clear();
  // Records the arguments, then calls the real function, so Bit_Init still gets a true page value:
  // blend mode 1 in bits 5 and 6 gives the 32 passed on to SetDrawTPage.
  psx_test_redirect(at::GetTPage.address, +[](int depth, int abr, int x, int y) -> u16 {
    calls.push_back("GetTPage " + std::to_string(depth) + " " + std::to_string(abr) + " " + std::to_string(x) + " " +
                    std::to_string(y));
    return GetTPage(depth, abr, x, y);
  });
  psx_test_redirect(at::SetDrawTPage.address, +[](DR_TPAGE* p, int dfe, int dtd, int page) {
    calls.push_back("SetDrawTPage " + std::to_string(psx_addr(p) == Bit_SemiTransPage_addr) + " " +
                    std::to_string(dfe) + " " + std::to_string(dtd) + " " + std::to_string(page));
    SetDrawTPage(p, dfe, dtd, page);
  });
  // A bit left over from before, to show that the set-up empties the lists.
  make_bit<CBit>(BIT_LIST_QUAD, 1);
  Bit_Init();
  bindings_write_jumps();
  EXPECT_EQ(calls, (std::vector<std::string>{"GetTPage 0 1 0 0", "SetDrawTPage 1 1 1 32"}));
  EXPECT_EQ(Bit_SemiTransPage[0] >> 24, 1u);
  // 0xe1 is the draw mode command; 0x400 allows drawing to the displayed area, 0x200 dithers and
  // 0x20 is the page.
  EXPECT_EQ(Bit_SemiTransPage[1], 0xe1000620u) << "dithered, into the displayed area, additive page";
  EXPECT_EQ(Bit_LiveCount, 0);
  EXPECT_EQ(QuadBitList, nullptr);
  for (u32 i = 0; i < BIT_ANIM_COUNT; ++i) EXPECT_EQ(Bit_Anims[i], psx_addr(anims[i])) << i;
  EXPECT_EQ(Bit_ButtonsAnim, psx_addr(anims[5]));
  EXPECT_EQ(Bit_ShadowTexture, psx_addr(shadow));
}
