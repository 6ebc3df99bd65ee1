#include "runtime/vcall/psx_vcall.h"

u32 psx_delete_virtual(u32 table, s32 k, void* object) {
  if (!object) return 0;
  const PsxVtableEntry& e = psx_ref<const PsxVtableEntry>(table + 8 * static_cast<u32>(k + 1));
  u32 self = psx_addr(object) + static_cast<u32>(static_cast<s32>(e.this_adjust));
  return psx_fn<u32(u32, s32, void*)>(e.function)(self, DESTROY_AND_FREE, object);
}

void psx_virtual_destroy(void* object) {
  if (!object) return;
  const PsxVtableEntry& e = vtable_entry<VTABLE_AT_FRONT_END, VSLOT_DESTRUCTOR>(object);
  u32 self = psx_addr(object) + static_cast<u32>(static_cast<s32>(e.this_adjust));
  psx_fn<u32(u32, s32)>(e.function)(self, DESTROY_ONLY);
}

namespace {
void destroy_at(u32 destructor, void* object) {
  if (object) psx_fn<u32(void*, s32)>(destructor)(object, DESTROY_ONLY);
}
}  // namespace

void psx_destroy_CItem(void* object) { destroy_at(0x80043584, object); }
void psx_destroy_CBody(void* object) { destroy_at(0x80043860, object); }
void psx_destroy_CSuper(void* object) { destroy_at(0x80043d5c, object); }
void psx_destroy_CBaddy(void* object) { destroy_at(0x8003faa8, object); }
void psx_destroy_CBit(void* object) { destroy_at(0x80027e80, object); }
void psx_destroy_CNonRenderedBit(void* object) { destroy_at(0x80027fa4, object); }
void psx_destroy_CSpecialDisplay(void* object) { destroy_at(0x80027f04, object); }
void psx_destroy_CFT4Bit(void* object) { destroy_at(0x80028054, object); }
void psx_destroy_CFlatBit(void* object) { destroy_at(0x80029368, object); }
void psx_destroy_CLinked2EndedBit(void* object) { destroy_at(0x80029408, object); }
void psx_destroy_CPixel(void* object) { destroy_at(0x800294a8, object); }
void psx_destroy_CMotionBlur(void* object) { destroy_at(0x80029ad8, object); }
void psx_destroy_CGLine(void* object) { destroy_at(0x800275ec, object); }
void psx_destroy_CTexturedRibbon(void* object) { destroy_at(0x8002e290, object); }
void psx_destroy_VerticalMenu(void* object) { destroy_at(0x80064720, object); }

// The helpers as tail calls: replace the object argument on the stack by the adjusted object
// and jump to the row's function, which then returns straight to the helper's caller. A null
// object returns 0 without a call.
#if defined(_WIN32)
#define ZEPT_ASM_SYMBOL(name) "_" #name
#define ZEPT_ASM_FUNCTION_TYPE(name)
#else
#define ZEPT_ASM_SYMBOL(name) #name
#define ZEPT_ASM_FUNCTION_TYPE(name) ".type " #name ", @function\n"
#endif

#define ZEPT_VCALL_HELPER(name, table_at, slot)                     \
  asm(".text\n"                                                     \
      ".globl " ZEPT_ASM_SYMBOL(name) "\n" ZEPT_ASM_FUNCTION_TYPE(name) \
      ".p2align 4\n" ZEPT_ASM_SYMBOL(name) ":\n"                    \
      "  movl 4(%esp), %eax\n"                                      \
      "  testl %eax, %eax\n"                                        \
      "  jz 1f\n"                                                   \
      "  movl " #table_at "(%eax), %ecx\n"                          \
      "  movswl (8*" #slot ")(%ecx), %edx\n"                        \
      "  addl %edx, %eax\n"                                         \
      "  movl %eax, 4(%esp)\n"                                      \
      "  jmp *(8*" #slot "+4)(%ecx)\n"                              \
      "1:\n"                                                        \
      "  xorl %edx, %edx\n"                                         \
      "  ret\n");
#include "runtime/vcall/vcall_helpers.inc"
#undef ZEPT_VCALL_HELPER
