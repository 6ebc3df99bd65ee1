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
