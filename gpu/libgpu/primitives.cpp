// Ordering tables and the packets linked into them.
#include "gpu/command/gpu.h"
#include "gpu/command/psx_span.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

// Links each entry to the one below it, so a walk that starts at the highest entry runs down to
// ot[0], which holds the 0xFFFFFF end mark. An n of 0 or less writes nothing.
u32* ClearOTagR(u32* ot, int n) {
  for (int i = n - 1; i >= 1; --i) ot[i] = psx_addr(&ot[i - 1]) & 0xFFFFFF;
  if (n > 0) ot[0] = 0xFFFFFF;
  return ot;
}
PSX_HLE(0x8008C7D4, "ClearOTagR", ClearOTagR);

void DrawPrim(const void* packet) {
  const u32* words = static_cast<const u32*>(packet);
  gpu_note_drawn_packet(packet);
  // The tag's top byte counts the words after the tag, which is itself not sent.
  gpu_write_gp0_words(words + 1, words[0] >> 24);
}
PSX_HLE(0x8008C880, "DrawPrim", DrawPrim);

void AddPrim(u32* entry, void* packet) {
  u32& tag = *static_cast<u32*>(packet);
  // The packet must take over the entry's old link before the entry is pointed at the packet, or
  // the rest of the chain is lost. The last packet added to an entry is therefore walked first.
  tag = (tag & 0xFF000000u) | (*entry & 0xFFFFFF);
  *entry = (*entry & 0xFF000000u) | (psx_addr(packet) & 0xFFFFFF);
}
PSX_HLE(0x80099498, "AddPrim", AddPrim);

void* TermPrim(void* packet) {
  *static_cast<u32*>(packet) |= 0xFFFFFF;
  return packet;
}
PSX_HLE(0x80099478, "TermPrim", TermPrim);

void SetPolyF4(POLY_F4* packet) {
  set_packet_words(packet, 5);
  set_packet_code(packet, 0x28);
}
PSX_HLE(0x80091F7C, "SetPolyF4", SetPolyF4);

void SetSprt8(SPRT_8* packet) {
  set_packet_words(packet, 3);
  set_packet_code(packet, 0x74);
}
PSX_HLE(0x80099458, "SetSprt8", SetSprt8);

void SetTile(TILE* packet) {
  set_packet_words(packet, 3);
  set_packet_code(packet, 0x60);
}
PSX_HLE(0x80099408, "SetTile", SetTile);

void SetSemiTrans(void* packet, int on) {
  P_TAG* p = static_cast<P_TAG*>(packet);
  // Changes bit 1 of the code byte alone: 0x28 becomes 0x2A.
  p->code = static_cast<u8>(on ? p->code | 2 : p->code & ~2);
}
PSX_HLE(0x80099428, "SetSemiTrans", SetSemiTrans);
