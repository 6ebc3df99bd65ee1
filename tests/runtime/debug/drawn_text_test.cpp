// The texts of the last finished frame: a frame ends when drawing moves to the other buffer or
// starts again at the front of the same one, an empty frame shows nothing, and nothing is kept
// unless recording is on.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/debug/drawn_text.h"

namespace {

using Texts = std::vector<std::string>;
constexpr u32 kBufferA = 0x800f0000, kBufferB = 0x800f8000;

// The strings of the last finished frame.
Texts last_frame(u32 building) {
  Texts texts;
  for (const DrawnText& t : drawn_text_last_frame(building)) texts.push_back(t.text);
  return texts;
}

void note(u32 buffer, u32 primitives, const char* text) {
  drawn_text_note(buffer, primitives, text, {"ingame1.fnt", 49, 0x808080, 256, false, false});
}

struct DrawnTexts : ::testing::Test {
  void SetUp() override {
    drawn_text_forget();
    drawn_text_recording = true;
  }
  void TearDown() override {
    drawn_text_recording = drawn_area_recording = false;
    drawn_text_forget();
  }
};

// The strings of the frame finished before the last one.
Texts frame_before() {
  Texts texts;
  for (const DrawnText& t : drawn_text_frame_before()) texts.push_back(t.text);
  return texts;
}

// Each finished frame is counted, and the one finished before it is kept with it (a loop that
// draws a frame and shows the one before, as the credits' does, shows that one).
TEST_F(DrawnTexts, AFrameIsFinishedWhenDrawingMovesOrStartsAgain) {
  note(kBufferA, 0x80100000, "SCORE");
  note(kBufferA, 0x80100100, "0:59");
  EXPECT_EQ(last_frame(kBufferA), Texts{}) << "the frame is still being built";
  const u32 finished = drawn_frames_finished();
  EXPECT_EQ(last_frame(kBufferB), (Texts{"SCORE", "0:59"}));
  EXPECT_EQ(frame_before(), Texts{});
  // The next frame in B; the same texts again are kept twice, as drawn twice.
  note(kBufferB, 0x80180000, "P1");
  note(kBufferB, 0x80180000, "P1");
  EXPECT_EQ(last_frame(kBufferB), (Texts{"SCORE", "0:59"}));
  EXPECT_EQ(drawn_frames_finished(), finished + 1);
  // B drawn again from the front of its primitives, without a swap.
  note(kBufferB, 0x80180000 - 0x40, "loading...");
  EXPECT_EQ(last_frame(kBufferB), (Texts{"P1", "P1"}));
  EXPECT_EQ(frame_before(), (Texts{"SCORE", "0:59"}));
  // A frame that draws no text finishes empty.
  EXPECT_EQ(last_frame(kBufferA), Texts{"loading..."});
  EXPECT_EQ(frame_before(), (Texts{"P1", "P1"}));
  EXPECT_EQ(last_frame(kBufferB), Texts{});
  EXPECT_EQ(frame_before(), Texts{"loading..."});
  EXPECT_EQ(drawn_frames_finished(), finished + 4);
}

TEST_F(DrawnTexts, LongTextsAreCutAndNothingIsKeptWhenNotRecording) {
  const std::string long_text(DRAWN_TEXT_MAX + 40, 'x');
  note(kBufferA, 0x80100000, long_text.c_str());
  EXPECT_EQ(last_frame(kBufferB), Texts{long_text.substr(0, DRAWN_TEXT_MAX)});
  drawn_text_recording = false;
  note(kBufferB, 0x80100000, "unseen");
  EXPECT_EQ(last_frame(kBufferA), Texts{});
}

// Each glyph goes with the string noted last, with the string's font and colour; the strings a
// runaway frame does not keep take no glyphs.
TEST_F(DrawnTexts, GlyphsGoWithTheirString) {
  drawn_text_note(kBufferA, 0x80100000, "AB", {"score.fnt", 10, 0x000080, 256, false, true});
  drawn_text_glyph({10, 20, 14, 27, 1});
  drawn_text_glyph({15, 20, 27, 28, 2});
  note(kBufferA, 0x80100100, "C");
  drawn_text_glyph({30, 20, 34, 27, 2});
  for (int i = 0; i < 300; ++i) {
    note(kBufferA, 0x80100200, "runaway");
    drawn_text_glyph({0, 0, 4, 7, 0});
  }
  const std::vector<DrawnText>& frame = drawn_text_last_frame(kBufferB);
  ASSERT_EQ(frame.size(), 256u);
  EXPECT_STREQ(frame[0].style.font, "score.fnt");
  EXPECT_EQ(frame[0].style.colour, 0x000080u);
  EXPECT_TRUE(frame[0].style.panel);
  ASSERT_EQ(frame[0].glyphs.size(), 2u);
  EXPECT_EQ(frame[0].glyphs[1].left, 15);
  EXPECT_EQ(frame[0].glyphs[1].index, 2);
  ASSERT_EQ(frame[1].glyphs.size(), 1u);
  EXPECT_EQ(frame[1].glyphs[0].left, 30);
  for (std::size_t i = 2; i < frame.size(); ++i) ASSERT_EQ(frame[i].glyphs.size(), 1u) << i;
}

}  // namespace

namespace {

// The names of the sprites of the last finished frame.
Texts last_sprites(u32 building) {
  Texts names;
  for (const DrawnSprite& s : drawn_sprites_last_frame(building)) names.push_back(s.name);
  return names;
}

void note_sprite(u32 buffer, u32 primitives, u32 image) {
  drawn_sprite_note(buffer, primitives, image,
                    {0, {}, 10, 20, 74, 52, 0x8A, 0x7810, 0, 0, 64, 32, 128, 128, 128, false, false, primitives});
}

// The sprites go with the texts of their frame, named by the picture they were made from (a
// later picture at a freed one's address takes its own name); the hidden one is known by name.
TEST_F(DrawnTexts, SpritesGoWithTheTextsOfTheirFrameUnderTheirPicturesNames) {
  constexpr u32 kPanel = 0x80120000, kBar = 0x80120040, kCaptured = 0x80120080, kUnnamed = 0x801200c0;
  drawn_sprite_named(kPanel, "scorep.bmp");
  drawn_sprite_named(kBar, "spec_bar.bmp");
  drawn_sprite_named(kCaptured, "(captured)");
  note(kBufferA, 0x80100000, "SCORE");
  note_sprite(kBufferA, 0x80100100, kPanel);
  note_sprite(kBufferA, 0x80100140, kBar);
  note_sprite(kBufferA, 0x80100180, kCaptured);
  note_sprite(kBufferA, 0x801001c0, kUnnamed);
  EXPECT_EQ(last_sprites(kBufferA), Texts{}) << "the frame is still being built";
  EXPECT_EQ(last_sprites(kBufferB), (Texts{"scorep.bmp", "spec_bar.bmp", "(captured)", "(picture)"}));
  EXPECT_EQ(drawn_sprites_last_frame(kBufferB)[0].buffer, kBufferA);
  EXPECT_EQ(last_frame(kBufferB), Texts{"SCORE"});
  // A sprite alone starts a frame anew as a text does.
  drawn_sprite_named(kBar, "bar1.bmp");
  note_sprite(kBufferB, 0x80180000, kBar);
  note_sprite(kBufferB, 0x80180000 - 0x40, kPanel);
  EXPECT_EQ(last_sprites(kBufferB), Texts{"bar1.bmp"});
  EXPECT_EQ(last_frame(kBufferB), Texts{});
  drawn_sprite_hidden = "scorep.bmp";
  EXPECT_TRUE(drawn_sprite_hides(kPanel));
  EXPECT_FALSE(drawn_sprite_hides(kBar));
  drawn_sprite_hidden = nullptr;
  EXPECT_FALSE(drawn_sprite_hides(kPanel));
}

}  // namespace

namespace {

std::array<int, 4> corners(const DrawnArea& a) { return {a.left, a.top, a.right, a.bottom}; }
constexpr std::array<int, 4> kWholePlane = {-32768, -32768, 32767, 32767};

// The draw area the GPU draws a noted glyph or slice in goes with it, in the frame being built or
// the one finished before it (the table of a finished frame is drawn after the next is begun);
// a packet drawn again takes the later area, and nothing else takes any.
TEST_F(DrawnTexts, TheDrawAreaAPacketIsDrawnInGoesWithItsGlyphOrSlice) {
  drawn_area_recording = true;
  constexpr u32 kGlyph = 0x80100010, kSlice = 0x80100100, kOther = 0x80100200;
  note(kBufferA, 0x80100000, "AB");
  drawn_text_glyph({10, 20, 22, 32, 1, kGlyph});
  drawn_text_glyph({22, 20, 34, 32, 2});  // hidden: no packet
  note_sprite(kBufferA, kSlice, 0x80120000);
  drawn_packet_drawn_slow(kSlice, {100, 50, 160, 80}, nullptr);
  drawn_packet_drawn_slow(kOther, {0, 0, 1, 1}, nullptr);
  drawn_packet_drawn_slow(0, {0, 0, 1, 1}, nullptr);
  // Frame A is finished by the first note into B, and its table drawn after.
  note(kBufferB, 0x80180000, "C");
  drawn_text_glyph({0, 0, 12, 12, 3, 0x80180010});
  drawn_packet_drawn_slow(kGlyph, {0, 0, 320, 240}, nullptr);
  drawn_packet_drawn_slow(kGlyph, {-4, 8, 632, 480, 0, 256}, nullptr);
  const std::vector<DrawnText>& texts = drawn_text_last_frame(kBufferB);
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(texts[0].glyphs.size(), 2u);
  EXPECT_EQ(corners(texts[0].glyphs[0].area), (std::array<int, 4>{-4, 8, 632, 480}));
  EXPECT_TRUE(texts[0].glyphs[0].area.drawn);
  EXPECT_EQ(texts[0].glyphs[0].area.offset_y, 256) << "where in video memory the GPU drew it";
  EXPECT_EQ(corners(texts[0].glyphs[1].area), kWholePlane) << "a glyph not drawn has no draw area";
  EXPECT_FALSE(texts[0].glyphs[1].area.drawn);
  ASSERT_EQ(drawn_sprites_last_frame(kBufferB).size(), 1u);
  EXPECT_EQ(corners(drawn_sprites_last_frame(kBufferB)[0].clip), (std::array<int, 4>{100, 50, 160, 80}));
  // Without the switch the GPU's notes go nowhere; a packet address used again in a later frame
  // starts with the whole plane.
  drawn_area_recording = false;
  note(kBufferA, 0x80100000, "AB");
  drawn_text_glyph({10, 20, 22, 32, 1, kGlyph});
  drawn_packet_drawn(reinterpret_cast<const void*>(static_cast<uintptr_t>(kGlyph)), 0, 0, 8, 8, 0, 0, nullptr);
  note(kBufferB, 0x80180000, "C");
  ASSERT_EQ(drawn_text_last_frame(kBufferB).size(), 1u);
  EXPECT_EQ(corners(drawn_text_last_frame(kBufferB)[0].glyphs[0].area), kWholePlane);
}

// A slice takes the texels and the palette the GPU reads as it draws it (an 8-bit picture: two
// texels a halfword, a palette of 256), and keeps them when video memory changes after; one not
// drawn takes none, and is read from video memory as it lies at the check.
TEST_F(DrawnTexts, ASliceKeepsTheTexelsAndPaletteTheGpuDrewItFrom) {
  drawn_area_recording = true;
  constexpr u32 kSlice = 0x80100100, kUndrawn = 0x80100140;
  std::vector<u16> vram(1024 * 512, 0);
  // Texture page 0x8A: x 640, y 0, 8-bit; palette 0x7810: x 256, y 480.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) vram[static_cast<std::size_t>(y) * 1024 + 640 + x] = u16(y << 8 | x);
  for (int i = 0; i < 256; ++i) vram[480 * 1024 + 256 + i] = u16(0x4000 | i);
  note_sprite(kBufferA, kSlice, 0x80120000);
  note_sprite(kBufferA, kUndrawn, 0x80120000);
  drawn_packet_drawn_slow(kSlice, {0, 0, 640, 480}, vram.data());
  std::fill(vram.begin(), vram.end(), u16(0x7FFF));
  ASSERT_EQ(drawn_sprites_building().size(), 2u);
  EXPECT_TRUE(drawn_sprites_building()[0].clip.drawn) << "drawn in the frame being built";
  note(kBufferB, 0x80180000, "C");
  const std::vector<DrawnSprite>& sprites = drawn_sprites_last_frame(kBufferB);
  ASSERT_EQ(sprites.size(), 2u);
  const DrawnSprite& s = sprites[0];
  EXPECT_TRUE(s.clip.drawn);
  ASSERT_EQ(s.loaded_wide, 32u) << "64 texels of 8 bits";
  ASSERT_EQ(s.loaded.size(), 32u * 32u);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) EXPECT_EQ(s.loaded[static_cast<std::size_t>(y) * 32 + x], u16(y << 8 | x)) << x << "," << y;
  ASSERT_EQ(s.palette.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s.palette[static_cast<std::size_t>(i)], u16(0x4000 | i)) << i;
  EXPECT_FALSE(sprites[1].clip.drawn);
  EXPECT_TRUE(sprites[1].loaded.empty());
  EXPECT_TRUE(sprites[1].palette.empty());
}

}  // namespace
