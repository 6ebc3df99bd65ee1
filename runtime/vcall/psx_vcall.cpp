#include "runtime/vcall/psx_vcall.h"

u32 psx_delete_virtual(u32 table, s32 k, void* object) {
  if (!object) return 0;
  const PsxVtableEntry& e = psx_ref<const PsxVtableEntry>(table + 8 * static_cast<u32>(k + 1));
  u32 self = psx_addr(object) + static_cast<u32>(static_cast<s32>(e.this_adjust));
  return psx_callee<u32(u32, s32, void*)>(e.function)(self, DESTROY_AND_FREE, object);
}

void psx_virtual_destroy(void* object) {
  if (!object) return;
  const PsxVtableEntry& e = vtable_entry<VTABLE_AT_FRONT_END, VSLOT_DESTRUCTOR>(object);
  u32 self = psx_addr(object) + static_cast<u32>(static_cast<s32>(e.this_adjust));
  psx_callee<u32(u32, s32)>(e.function)(self, DESTROY_ONLY);
}

// The base classes' destructors, game functions of the object model and the effect objects.
namespace {
PSX_FN_ABOVE(0x80043584, CItem_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80043860, CBody_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80043d5c, CSuper_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x8003faa8, CBaddy_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80027e80, CBit_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80027fa4, CNonRenderedBit_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80027f04, CSpecialDisplay_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80028054, CFT4Bit_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80029368, CFlatBit_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80029408, CLinked2EndedBit_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x800294a8, CPixel_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80029ad8, CMotionBlur_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x800275ec, CGLine_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x8002e290, CTexturedRibbon_Destructor, u32(void*, s32));
PSX_FN_ABOVE(0x80064720, VerticalMenu_Destructor, u32(void*, s32));

template <class Destructor>
void destroy(const Destructor& destructor, void* object) {
  if (object) destructor(object, DESTROY_ONLY);
}
}  // namespace

void psx_destroy_CItem(void* object) { destroy(above::CItem_Destructor, object); }
void psx_destroy_CBody(void* object) { destroy(above::CBody_Destructor, object); }
void psx_destroy_CSuper(void* object) { destroy(above::CSuper_Destructor, object); }
void psx_destroy_CBaddy(void* object) { destroy(above::CBaddy_Destructor, object); }
void psx_destroy_CBit(void* object) { destroy(above::CBit_Destructor, object); }
void psx_destroy_CNonRenderedBit(void* object) { destroy(above::CNonRenderedBit_Destructor, object); }
void psx_destroy_CSpecialDisplay(void* object) { destroy(above::CSpecialDisplay_Destructor, object); }
void psx_destroy_CFT4Bit(void* object) { destroy(above::CFT4Bit_Destructor, object); }
void psx_destroy_CFlatBit(void* object) { destroy(above::CFlatBit_Destructor, object); }
void psx_destroy_CLinked2EndedBit(void* object) { destroy(above::CLinked2EndedBit_Destructor, object); }
void psx_destroy_CPixel(void* object) { destroy(above::CPixel_Destructor, object); }
void psx_destroy_CMotionBlur(void* object) { destroy(above::CMotionBlur_Destructor, object); }
void psx_destroy_CGLine(void* object) { destroy(above::CGLine_Destructor, object); }
void psx_destroy_CTexturedRibbon(void* object) { destroy(above::CTexturedRibbon_Destructor, object); }
void psx_destroy_VerticalMenu(void* object) { destroy(above::VerticalMenu_Destructor, object); }

// The helpers' way to an address that nothing binds.
extern "C" void* psx_vcall_entry(u32 address) { return psx_bound_entry(address, false); }

// The helpers as tail calls: replace the object argument on the stack by the adjusted object
// and jump to the row's function, which then returns straight to the helper's caller. A null
// object returns 0 without a call. A row whose KSEG0 address is bound (psx_bound_bits) is
// jumped to; any other goes through psx_vcall_entry (the stack kept 16-byte aligned for it),
// which takes a mirror to its KSEG0 address and reports one with nothing bound, giving an entry
// that returns 0.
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
      "  movl (8*" #slot "+4)(%ecx), %ecx\n"                        \
      "  leal -0x80000000(%ecx), %edx\n"                            \
      "  cmpl $0x800000, %edx\n"                                    \
      "  jae 2f\n"                                                  \
      "  testb $3, %cl\n"                                           \
      "  jnz 2f\n"                                                  \
      "  shrl $2, %edx\n"                                           \
      "  btl %edx, " ZEPT_ASM_SYMBOL(psx_bound_bits) "\n"           \
      "  jnc 2f\n"                                                  \
      "  jmp *%ecx\n"                                               \
      "1:\n"                                                        \
      "  xorl %edx, %edx\n"                                         \
      "  ret\n"                                                     \
      "2:\n"                                                        \
      "  subl $8, %esp\n"                                           \
      "  pushl %ecx\n"                                              \
      "  call " ZEPT_ASM_SYMBOL(psx_vcall_entry) "\n"               \
      "  addl $12, %esp\n"                                          \
      "  jmp *%eax\n");
#include "runtime/vcall/vcall_helpers.inc"
#undef ZEPT_VCALL_HELPER
