/*
 * Builds each tick's state as text and appends it to the trace when it differs from the last line
 * written. The tick function updates the run's figures first, so they advance even with no trace
 * open. With one open, it then gathers the fields and texts, runs the screen check and compares.
 */
#include "tools/game_run/state_trace.h"

#include <cstdio>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "runtime/debug/drawn_text.h"
#include "tools/game_run/screen_check.h"

namespace {

std::FILE* trace_file = nullptr;
TraceLine line, previous;
std::string previous_texts;
RunFigures figures = {};

void follow_heap() {
  u32 used = 0, size = 0;
  for (u32 heap = 0; heap < heap_count; ++heap) {
    const HeapRange& r = HeapTable[heap];
    // An empty or reversed range is skipped, as its difference would wrap the unsigned total.
    if (r.end > r.start) size += r.end - r.start;
    used += static_cast<u32>(HeapUsed[heap]);
  }
  if (used > figures.heap_peak) {
    figures.heap_peak = used;
    figures.heap_size = size;
  }
}

}  // namespace

void TraceLine::name(const char* name) {
  if (!text_.empty()) text_ += ' ';
  text_ += name;
  text_ += '=';
}

// Object "skater", 0 and then field "pos" give "skater[0] pos=1,2,3".
void TraceLine::object(const char* name, int index) {
  if (!text_.empty()) text_ += ' ';
  text_ += name;
  text_ += '[' + std::to_string(index) + ']';
}

void TraceLine::field(const char* name, s32 value) {
  this->name(name);
  text_ += std::to_string(value);
}

void TraceLine::field(const char* name, const CVector& v) {
  this->name(name);
  text_ += std::to_string(v.x) + ',' + std::to_string(v.y) + ',' + std::to_string(v.z);
}

void TraceLine::field(const char* name, const char* text) {
  this->name(name);
  text_ += text;
}

bool state_trace_open(const char* path) {
  trace_file = std::fopen(path, "wb");
  drawn_text_recording = trace_file != nullptr;
  return trace_file != nullptr;
}

void state_trace_tick() {
  ++figures.ticks;
  if (SkaterList) ++figures.level_ticks;
  follow_heap();
  if (!trace_file) return;
  line.clear();
  trace_game_state(line);
  const std::string texts = trace_drawn_texts();
  // Tick 1 counts as changed because previous_texts starts empty: a first frame without texts
  // still gets its "text=".
  const bool texts_changed = figures.ticks == 1 || texts != previous_texts;
  // Comes before the early return, so the screen check also gets the ticks that write no line.
  screen_check_tick(figures.ticks, texts_changed, drawn_text_last_frame(psx_addr(CurDispBuf)));
  if (!texts_changed && line.text() == previous.text()) return;
  std::fprintf(trace_file, "%u: %s", figures.ticks, line.text().c_str());
  if (texts_changed) std::fprintf(trace_file, " text=%s", texts.c_str());
  std::fputc('\n', trace_file);
  // Flushed per line, so a later crash loses no line already written.
  std::fflush(trace_file);
  previous = line;
  previous_texts = texts;
}

void state_trace_close() {
  if (trace_file) std::fclose(trace_file);
  // The null pointer makes later ticks stop after the figures.
  trace_file = nullptr;
  drawn_text_recording = false;
}

const RunFigures& run_figures() { return figures; }
