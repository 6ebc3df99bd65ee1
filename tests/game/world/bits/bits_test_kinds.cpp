// The bit kinds of the tests: recorded Move, destructor and Display.
#include <string>

#include "runtime/vcall/psx_vcall.h"

#include "tests/game/world/bits/bits_fixture.h"

// Gives the tests a bit kind whose Move, Display and destructor log themselves and then act on the
// record kept in the bit's own padding. make_test_bit runs the base constructor first, then swaps
// in the "TestBit" table, so the engine's passes reach these functions through its slots. The log
// is one static vector that keeps growing until a test clears it.
std::vector<std::string>& bit_calls() {
  static std::vector<std::string> calls;
  return calls;
}

namespace {

std::string named(const char* what, CBit* bit) { return std::string(what) + " " + std::to_string(test_info(bit).id); }

void Test_Destructor(CBit* self, s32 flags) {
  bit_calls().push_back(named("delete", self));
  if (test_info(self).behaviour & TEST_OWNER) vdelete<VTABLE_AT_EFFECT>(psx_ptr<CBit>(test_info(self).owned));
  // The list index saved at creation picks the head to unlink from.
  CBit_DeleteFrom(self, &BitLists[test_info(self).list]);
  at::CBit_Destructor(self, 0);
  // Bit 0 of flags asks for the memory to be freed too.
  if (flags & 1) CBit_Delete(self);
}

void Test_Move(CBit* self) {
  bit_calls().push_back(named("move", self));
  const TestBitInfo info = test_info(self);
  if (info.behaviour & TEST_DIE_IN_MOVE) CBit_Die(self);
  if (info.behaviour & TEST_SPAWN_IN_MOVE) make_test_bit(sizeof(CBit), info.list, static_cast<u8>(info.id + 100));
}

void Test_Display(CBit* self) {
  bit_calls().push_back(named("display", self));
  u32* p = Bit_TakePrimWords(3);
  if (!p) return;
  p[0] = 2u << 24;
  p[1] = 0x68ffffff;
  p[2] = 0;
  Bit_LinkPrim(TEST_SPECIAL_SLOT, p);
}

}  // namespace

PSX_OWN_VSLOT("TestBit", 1, "TestBit::~TestBit", Test_Destructor);
PSX_OWN_VSLOT("TestBit", 2, "TestBit::Move", Test_Move);
PSX_OWN_VSLOT("TestBit", 3, "TestBit::Display", Test_Display);

CBit* make_test_bit(u32 size, u32 list, u8 id, u8 behaviour) {
  auto* bit = static_cast<CBit*>(at::CBit_New(size));
  CBit_CBit(bit);
  bit->vtable = psx_owned_table("TestBit");
  test_info(bit) = {id, static_cast<u8>(list), behaviour, 0, 0};
  CBit_AttachTo(bit, &BitLists[list]);
  return bit;
}
