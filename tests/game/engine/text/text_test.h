// The world the text tests run in: the heap, video memory with the packer and palettes set up,
// a Data folder holding the synthetic game's fonts, the text module's data seeded, no font
// loaded, and a display buffer whose ordering table and primitive memory are the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/engine/display/display.h"
#include "game/engine/text/text.h"
#include "tests/support/streaming_fixture.h"
#include "tools/game_image/game_image.h"
#include "tools/make_fnt/fnt_writer.h"

namespace text_test {

inline constexpr u32 kPrims = 0x801F0000, kPrimsEnd = 0x801F8000;

class TextTest : public streaming_test::StreamingTest {
 protected:
  void SetUp() override {
    StreamingTest::SetUp();
    game_image_seed("text");
    std::memset(&FontSlots[0], 0, sizeof(FontSlot) * FONT_SLOTS);
    FontSlotsUsed = 0;
    CurrentFont = 0;
    UseFntFonts = 0;
    TextJustify = TEXT_LEFT;
    TextScale = 256;
    TextOTLayer = 5;
    CurrentFallingText = 0;
    MessageList = 0;
    FontFrames = FontSmallFrames = 0;
    CurDispBuf = &DisplayBuffers[0];
    std::memset(CurDispBuf->ot, 0, sizeof CurDispBuf->ot);
    psx_test_clear(kPrims, kPrimsEnd - kPrims);
    PrimPtr = kPrims;
    PrimLimit = kPrimsEnd;
    // The test font's glyphs of odd widths and heights, under the game's font names.
    use_data_files({{"INGAME1.FNT", fnt_build(fnt_test_font(49))},
                    {"FRONT.FNT", fnt_build(fnt_test_font(40))},
                    {"TIME.FNT", fnt_build(fnt_test_font(14))},
                    {"SCORE.FNT", fnt_build(fnt_test_font(10))}});
  }

  static s32 load(const char* name, s32 gap = -1, s32 shadow = -1, s32 advance = -1) {
    return Mess_LoadFont(const_cast<char*>(name), gap, shadow, advance);
  }
  static const FontGlyph& glyph(s32 slot, s32 i) { return psx_ptr<const FontGlyph>(FontSlots[slot].glyphs)[i]; }

  // The packets linked at an ordering-table entry, in the order the GPU takes them.
  static std::vector<u32> packets_at(u32 entry) {
    std::vector<u32> out;
    for (u32 p = CurDispBuf->ot[entry] & 0xFFFFFF; p && p != 0xFFFFFF && out.size() < 10000;
         p = psx_ref<u32>(0x80000000u | p) & 0xFFFFFF)
      out.push_back(0x80000000u | p);
    return out;
  }
  static u8 code_of(u32 packet) { return psx_ptr<P_TAG>(packet)->code; }
};

}  // namespace text_test
