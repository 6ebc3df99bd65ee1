#include "runtime/debug/drawn_text.h"

#include <cstring>

bool drawn_text_recording = false;
const char* drawn_text_hidden = nullptr;

bool drawn_text_hides(const char* text) { return drawn_text_hidden && std::strcmp(text, drawn_text_hidden) == 0; }

namespace {

constexpr std::size_t FRAME_TEXTS_MAX = 256, TEXT_GLYPHS_MAX = DRAWN_TEXT_MAX;

u32 building_buffer = 0, last_primitives = 0;
std::vector<DrawnText> building, finished;
bool last_kept = false;  // the string noted last was kept, so its glyphs go with it

void finish() {
  finished.swap(building);
  building.clear();
}

void finish_if_moved(u32 buffer) {
  if (buffer == building_buffer) return;
  finish();
  building_buffer = buffer;
  last_primitives = 0;
}

}  // namespace

void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text, const DrawnTextStyle& style) {
  finish_if_moved(buffer);
  if (primitives < last_primitives) finish();  // the same buffer built anew
  last_primitives = primitives;
  last_kept = building.size() < FRAME_TEXTS_MAX;  // a runaway frame keeps its first strings
  if (last_kept) building.push_back({buffer, std::string(text, strnlen(text, DRAWN_TEXT_MAX)), style, {}});
}

void drawn_text_glyph_slow(const DrawnGlyph& glyph) {
  if (last_kept && !building.empty() && building.back().glyphs.size() < TEXT_GLYPHS_MAX)
    building.back().glyphs.push_back(glyph);
}

const std::vector<DrawnText>& drawn_text_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished;
}

void drawn_text_forget() {
  building_buffer = last_primitives = 0;
  last_kept = false;
  building.clear();
  finished.clear();
}
