#include "runtime/debug/drawn_text.h"

#include <cstring>

bool drawn_text_recording = false;

namespace {

u32 building_buffer = 0, last_primitives = 0;
std::vector<std::string> building, finished;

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

void drawn_text_note_slow(u32 buffer, u32 primitives, const char* text) {
  finish_if_moved(buffer);
  if (primitives < last_primitives) finish();  // the same buffer built anew
  last_primitives = primitives;
  if (building.size() >= 256) return;  // a runaway frame keeps its first strings
  building.emplace_back(text, strnlen(text, DRAWN_TEXT_MAX));
}

const std::vector<std::string>& drawn_text_last_frame(u32 building_now) {
  finish_if_moved(building_now);
  return finished;
}

void drawn_text_forget() {
  building_buffer = last_primitives = 0;
  building.clear();
  finished.clear();
}
