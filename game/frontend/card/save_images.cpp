// The save image's card header, the save name as Shift-JIS and back, the card file name's two
// letters and the data checksum.
#include <cstring>

#include "game/frontend/card/card.h"

namespace {

constexpr u8 kSjisLetter = 0x82, kSjisSpace1 = 0x81, kSjisSpace2 = 0x40;
// For 'A', 0x41 + 31 gives 0x60, so the pair written is 0x82 0x60; extraction subtracts the same
// 31.
constexpr s32 kLetterOffset = 31;  // a capital's code + 31 is its full-width letter's second byte

bool blank(char c) { return c == 0 || c == ' '; }

// Callers pass five bits, so 0 to 25 give 'A' to 'Z' and 26 to 31 give '0' to '5'.
char file_letter(u32 v) { return v < 26 ? static_cast<char>('A' + v) : static_cast<char>('0' + (v - 26)); }

}  // namespace

void Card_SetHeader(SCardHead* head, s32 blocks, const u8* palette, const u8* icon) {
  head->magic[0] = 'S';
  head->magic[1] = 'C';
  head->icon_flag = 0x11;
  head->blocks = static_cast<u8>(blocks);
  // The prefix is copied without its zero, so this clearing is what ends the title;
  // SetSJISChecksum stops at the first zero pair.
  std::memset(head->title, 0, sizeof head->title);
  const u8* prefix = GSaveAction == SAVE_ACTION_CAREER ? GCareerTitlePrefix : GReplayTitlePrefix;
  const u32 prefix_size = GSaveAction == SAVE_ACTION_CAREER ? sizeof GCareerTitlePrefix : sizeof GReplayTitlePrefix;
  for (u32 i = 0; i < prefix_size && prefix[i]; ++i) head->title[i] = prefix[i];
  std::memset(head->pad68, 0, sizeof head->pad68);
  std::memcpy(head->palette, palette, sizeof head->palette);
  // The source pointer does not advance: every frame gets the same picture.
  for (auto& frame : head->icons) std::memcpy(frame, icon, sizeof frame);
}

void Front_SetSJISName(char* dst) {
  char* name = GNameEntry;
  // Trailing blanks end the name; blanks before them are spaces.
  s32 i = CARD_NAME_CHARS - 1;
  // Works on GNameEntry itself. The trim stops at index 1, so an empty entry becomes one space and
  // is stored as 0x81 0x40, not as an empty name.
  for (; i >= 1 && blank(name[i]); --i) name[i] = 0;
  for (; i >= 0; --i)
    if (name[i] == 0) name[i] = ' ';
  u8* out = reinterpret_cast<u8*>(dst);
  for (s32 k = 0; k < CARD_NAME_CHARS; ++k) {
    const char c = name[k];
    if (c == 0) {
      *out = 0;
      return;
    }
    if (c >= 'A' && c <= 'Z') {
      *out++ = kSjisLetter;
      *out++ = static_cast<u8>(c + kLetterOffset);
    } else if (c == ' ') {
      *out++ = kSjisSpace1;
      *out++ = kSjisSpace2;
    }
  }
}

void Front_ExtractASCIINameFromSJIS(const char* src, char* dst) {
  const u8* in = reinterpret_cast<const u8*>(src);
  for (s32 k = 0; k < CARD_NAME_CHARS; ++k) {
    const u8 lead = *in;
    if (lead == 0) {
      *dst = 0;
      return;
    }
    // The reverse of Front_SetSJISName: 0x82 0x60 becomes 0x60 - 31 = 'A'.
    if (lead == kSjisLetter)
      *dst++ = static_cast<char>(in[1] - kLetterOffset);
    else if (lead == kSjisSpace1)
      *dst++ = ' ';
    else
      return;
    in += 2;
  }
}

void SetSJISChecksum(const char* title, char* out) {
  const u8* t = reinterpret_cast<const u8*>(title);
  constexpr s32 kUnits = sizeof(SCardHead::title) / 2;
  if (t[0] == 0 && t[1] == 0) {
    out[0] = out[1] = 'A';
    return;
  }
  u32 d = 0;
  // Only the second byte of each pair is mixed in. The title "A" leaves d = 0x60, whose bits 5 to
  // 9 are 3 and low five bits 0, giving "DA"; "AB" goes on to 0x180 ^ 0x61 = 0x1E1, giving "PB".
  // Just ten bits reach the letters, so different names can share them.
  for (s32 k = 0; k < kUnits && (t[2 * k] | t[2 * k + 1]); ++k)
    d = (((d >> 10) + (d << 2)) & 0xFFFF) ^ t[2 * k + 1];
  out[0] = file_letter((d >> 5) & 31);
  out[1] = file_letter(d & 31);
}

u16 CalcChecksum(const void* data, u32 length) {
  const u8* p = static_cast<const u8*>(data);
  u32 sum = 0;
  // The extra 1 per byte makes the length count: three zero bytes sum to 3, not 0.
  for (u32 i = 0; i < length; ++i) sum += p[i] + 1u;
  return static_cast<u16>(sum);
}
