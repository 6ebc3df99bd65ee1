/*
 * Splits an x86 memory operand into its fields, and maps register numbers and condition codes onto
 * a saved CPU context.
 */
#include "runtime/crash/x86_decode.h"

#include <cstring>

ModrmOperand decode_modrm(const u8* p) {
  ModrmOperand op{};
  u8 modrm = p[0];
  op.mod = modrm >> 6;
  op.reg = (modrm >> 3) & 7;
  op.rm = modrm & 7;
  op.length = 1;
  op.has_base = op.mod != 3;
  op.base = op.rm;
  // An rm of 4 announces a SIB byte: 44 24 08 gives mod 1, base 4 (esp), no index, displacement 8
  // and length 3.
  if (op.mod != 3 && op.rm == 4) {
    u8 sib = p[1];
    op.has_sib = true;
    op.scale = static_cast<u8>(1u << (sib >> 6));
    op.index = (sib >> 3) & 7;
    op.base = sib & 7;
    op.has_index = op.index != 4;
    op.length = 2;
    // With mod 0, base 5 means a bare 32-bit displacement instead of ebp.
    if (op.mod == 0 && op.base == 5) {
      op.has_base = false;
      std::memcpy(&op.displacement, p + op.length, 4);
      op.length += 4;
    }
  } else if (op.mod == 0 && op.rm == 5) {
    op.has_base = false;
    std::memcpy(&op.displacement, p + op.length, 4);
    op.length += 4;
  }
  if (op.mod == 1) {
    // The byte is sign-extended, so F8 is -8.
    op.displacement = static_cast<s8>(p[op.length]);
    op.length += 1;
  } else if (op.mod == 2) {
    std::memcpy(&op.displacement, p + op.length, 4);
    op.length += 4;
  }
  return op;
}

u32& cpu_register(CpuContext& cpu, u8 number) {
  switch (number & 7) {
    case 0: return cpu.eax;
    case 1: return cpu.ecx;
    case 2: return cpu.edx;
    case 3: return cpu.ebx;
    case 4: return cpu.esp;
    case 5: return cpu.ebp;
    case 6: return cpu.esi;
    default: return cpu.edi;
  }
}

bool condition_holds(u8 cc, u32 f) {
  bool cf = f & 0x1, zf = f & 0x40, sf = f & 0x80, of = f & 0x800, pf = f & 0x4;
  bool r;
  switch ((cc >> 1) & 7) {
    case 0: r = of; break;
    case 1: r = cf; break;
    case 2: r = zf; break;
    case 3: r = cf || zf; break;
    case 4: r = sf; break;
    case 5: r = pf; break;
    case 6: r = sf != of; break;
    default: r = zf || sf != of; break;
  }
  // Odd codes negate the even one below: 4 holds when ZF is set, 5 when it is clear.
  return (cc & 1) ? !r : r;
}
