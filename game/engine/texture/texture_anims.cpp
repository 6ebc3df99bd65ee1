// Texture animation packets: registration and look-up by name.
#include "game/engine/heap/heap.h"
#include "game/engine/spool/spool.h"
#include "game/engine/spool/spool_file.h"
#include "game/engine/texture/texture.h"
#include "runtime/log/log.h"

namespace {

// Names of up to 8 characters, with bit 5 of every character ignored; a character that is 0
// without bit 5 (NUL or space) ends a name.
bool same_anim_name(const char* a, const char* b) {
  for (u32 i = 0; i < 8; ++i) {
    char x = char(a[i] & ~0x20), y = char(b[i] & ~0x20);
    if (x != y) return false;
    // x equals y here, so one test covers both names; stopping now keeps the loop from reading
    // beyond the end of a short `name`.
    if (!x) return true;
  }
  return true;
}

TextureAnimHeader* first_anim(u32* packet) { return reinterpret_cast<TextureAnimHeader*>(packet + 1); }
// Steps over the 12-byte header and its 8-byte frames: with 3 frames the next animation starts 36
// bytes on.
TextureAnimHeader* next_anim(TextureAnimHeader* a) {
  return reinterpret_cast<TextureAnimHeader*>(reinterpret_cast<u8*>(a + 1) + sizeof(TextureAnimFrame) * a->frame_count);
}
TextureAnimFrame* frames_of(TextureAnimHeader* a) { return reinterpret_cast<TextureAnimFrame*>(a + 1); }

}  // namespace

// Rewrites the packet in place, turning texture indices into addresses, so it must run just once
// for a packet. The list node keeps the packet's address, not a copy, so the packet has to stay in
// memory while it is listed.
void PreProcessAnimPacket(const u8* file, u32* packet) {
  AnimPacketNode* node = static_cast<AnimPacketNode*>(at::Mem_NewX(sizeof(AnimPacketNode), 0, 1));
  node->packet = psx_addr(packet);
  node->next = AnimPacketList;
  AnimPacketList = psx_addr(node);
  // The frames name entries of the region's texture table, which follows its model checksums.
  const PsxFileHeader* header = reinterpret_cast<const PsxFileHeader*>(file);
  u32 model_count = *reinterpret_cast<const u32*>(file + sizeof(PsxFileHeader) + sizeof(Item) * header->item_count);
  const u32* table = reinterpret_cast<const u32*>(Spool_SkipPackets(file)) + model_count;
  u32 texture_count = table[0];
  TextureAnimHeader* a = first_anim(packet);
  for (u32 n = 0; n < packet[0]; ++n, a = next_anim(a)) {
    TextureAnimFrame* f = frames_of(a);
    for (u32 i = 0; i < a->frame_count; ++i) {
      if (f[i].texture >= texture_count) {
        log_line("textures: animation %.8s frame %u names texture %u of %u", a->name, i, f[i].texture, texture_count);
        f[i].texture = 0;
        continue;
      }
      // table[0] is the count, so index 0 is found at table[1].
      Texture* t = psx_ptr<Texture>(table[1 + f[i].texture]);
      f[i].texture = psx_addr(t);
      // These edits go into the shared entry. place_indexed assigns the same fields outright, so
      // an upload after this point would lose them.
      t->tpage |= 0x20;
      t->u1 += 1;
      t->v2 += 1;
      t->u3 += 1;
      t->v3 += 1;
    }
  }
}

// Packets are pushed at the list's head, so a name found in two of them resolves to the one
// registered last. The result points at the first frame; the frame count is the word just before
// it.
TextureAnimFrame* Spool_FindAnim(const char* name) {
  for (u32 at = AnimPacketList; at; at = psx_ptr<AnimPacketNode>(at)->next) {
    u32* packet = psx_ptr<u32>(psx_ptr<AnimPacketNode>(at)->packet);
    TextureAnimHeader* a = first_anim(packet);
    for (u32 n = 0; n < packet[0]; ++n, a = next_anim(a))
      if (same_anim_name(name, a->name)) return frames_of(a);
  }
  return nullptr;
}
