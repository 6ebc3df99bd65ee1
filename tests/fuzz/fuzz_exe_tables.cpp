// The executable's tables as the game reads them: the synthetic executable's image, damaged by
// the input, is walked as placing it walks it; an image the walk accepts is then read by the
// game's own readers of those tables (the file sets, the effects' animation names, the in-game
// texts, the movie table).
//
// The input is a run of 8-byte patches {u8 kind, u8 table, u16 word, u32 value}: kind 0 puts the
// value in that word of the table, kind 1 puts the value's low byte at offset `value >> 8 & 63`
// of the text the word points at (when that lies in RAM), so a text can lose its end.
#include <cstring>
#include <string>
#include <vector>

#include "game/engine/heap/heap.h"
#include "game/engine/texture/texture.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/resources/resources.h"
#include "game/world/bits/bits.h"
#include "media/data/movie_list.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/startup/exe_tables.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr u32 kHeap = 0x80100000, kHeapSize = 0x40000;

// The tables the patches reach: where each starts and how many words it has.
struct Span {
  u32 address, words;
};
const Span kSpans[] = {
    {GShellFileSets_addr, FILE_SETS * sizeof(SFileSet) / 4},
    {Bit_AnimNames_addr, BIT_ANIM_COUNT},
    {GFrontText_addr, FRONT_TEXTS},
    {MovieTable_addr, MOVIE_TABLE_ENTRIES * sizeof(MovieTableEntry) / 4},
};

std::vector<u8> pristine;

void damage(const u8* data, std::size_t size) {
  for (std::size_t at = 0; at + 8 <= size; at += 8) {
    const u8 kind = data[at], table = data[at + 1];
    u16 word;
    u32 value;
    std::memcpy(&word, data + at + 2, 2);
    std::memcpy(&value, data + at + 4, 4);
    const Span& span = kSpans[table % (sizeof kSpans / sizeof kSpans[0])];
    const u32 address = span.address + 4 * (word % span.words);
    if (kind % 2 == 0) {
      psx_ref<u32>(address) = value;
    } else {
      const u32 text = psx_ref<u32>(address) + ((value >> 8) & 63);
      if (text >= PSX_KSEG0 && text < psx_ram_end) psx_ref<u8>(text) = u8(value);
    }
  }
}

// A texture animation packet of the effects' names, so that looking them up compares them.
void register_anim_packet() {
  u32* packet = static_cast<u32*>(Mem_NewX(4 + 12, 1, 1));
  packet[0] = 1;
  std::memcpy(packet + 1, "SHADOW\0\0", 8);
  packet[3] = 0;
  u32* node = static_cast<u32*>(Mem_NewX(8, 1, 1));
  node[0] = psx_addr(packet);
  node[1] = 0;
  AnimPacketList = psx_addr(node);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  static const bool ready = [] {
    game_image_seed_all();
    bindings_install();
    pristine.assign(psx_ptr<const u8>(PSX_IMAGE_BASE), psx_ptr<const u8>(PSX_IMAGE_BASE) + PSX_IMAGE_SIZE);
    return true;
  }();
  (void)ready;
  if (size > 64 * 8) return 0;
  std::memcpy(psx_ptr(PSX_IMAGE_BASE), pristine.data(), PSX_IMAGE_SIZE);
  damage(data, size);
  if (exe_tables_problem()) return 0;  // refused, as start-up refuses it

  fuzz_reset_heap(kHeap, kHeapSize);
  fuzz_run([] {
    register_anim_packet();
    for (u32 i = 0; i < BIT_ANIM_COUNT; ++i) {
      const u32 name = Bit_AnimNames[i];
      if (name) Spool_FindAnim(psx_ptr<const char>(name));
    }
    for (s32 set = 0; set < s32(FILE_SETS); ++set) Shell_StartFileSet(set);
    for (u32 i = 0; i < FRONT_TEXTS; ++i) (void)std::strlen(Front_Text(i));
    const DataMovieList movies = movie_list_build();
    (void)movies;
  });
  return 0;
}
