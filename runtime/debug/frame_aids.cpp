/*
 * Serves the debugging switches taken from the environment, once per tick. The first call reads
 * and parses them into statics; each call then writes the pokes, counts the tick, takes a listed
 * screenshot and checks the frame limit, in that order. A screenshot therefore comes after the
 * tick's pokes, and the last tick before the limit can still be dumped.
 */
#include "runtime/debug/frame_aids.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/clock/tick_steps.h"
#include "runtime/core/env.h"
#include "runtime/core/frame_state.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

ZEPT_HOOK_DEFINE(debug_dump_display, video_dump_display);
ZEPT_HOOK_DEFINE(debug_dump_vram, video_dump_vram);
ZEPT_HOOK_DEFINE(debug_dump_r3d_faces, r3d_dump_faces);

static constexpr int POKE_MAX = 256;
static bool switches_read = false;
static int frames_limit = 0;
static const char* shot_list = nullptr;
static PokeItem pokes[POKE_MAX];
static int poke_count = 0;
static int tick_count = 0;

// Reads "address:value" items, with numbers in C notation, so hexadecimal needs 0x. A missing
// value is 0: "0x80012340:0x10,0x80012344" gives 16 and 0 for the two words.
int poke_parse(const char* text, PokeItem* items, int capacity) {
  int count = 0;
  for (const char* p = text; p && *p;) {
    char* end;
    u32 address = static_cast<u32>(std::strtoul(p, &end, 0));
    u32 value = 0;
    if (*end == ':') value = static_cast<u32>(std::strtoul(end + 1, &end, 0));
    // Only aligned words of main RAM through KSEG0 are kept, since the pokes are written straight
    // to memory. Other items are skipped without using up capacity.
    bool usable = address >= PSX_KSEG0 && address < PSX_KSEG0 + PSX_RAM_SIZE && (address & 3) == 0;
    if (usable) {
      if (count == capacity) {
        log_line("ZEPT_POKE: more than %d words; the rest are ignored", capacity);
        break;
      }
      items[count++] = {address, value};
    }
    // The next item follows a "," right after this one; anything else ends the list.
    p = *end == ',' ? end + 1 : nullptr;
  }
  return count;
}

static bool shot_listed(const char* list, int tick) {
  for (const char* p = list; p && *p;) {
    char* end;
    long n = std::strtol(p, &end, 10);
    // The test of end keeps an item without digits from counting as tick 0.
    if (end != p && n == tick) return true;
    const char* comma = std::strchr(p, ',');
    p = comma ? comma + 1 : nullptr;
  }
  return false;
}

static void take_shots(int tick) {
  const char* folder = env_value("ZEPT_SHOTDIR");
  if (!folder) folder = ".";
  make_directories(folder);
  char path[HOST_PATH_MAX + 32];
  std::snprintf(path, sizeof path, "%s/frame%05d.bmp", folder, tick);
  zept_call(debug_dump_display, static_cast<const char*>(path));
  std::snprintf(path, sizeof path, "%s/vram%05d.bmp", folder, tick);
  zept_call(debug_dump_vram, static_cast<const char*>(path));
  if (env_present("ZEPT_R3D_DUMP")) {
    std::snprintf(path, sizeof path, "%s/faces%05d.txt", folder, tick);
    zept_call(debug_dump_r3d_faces, static_cast<const char*>(path));
  }
  log_line("frame %d: dumped display", tick);
}

void frame_debug_aids() {
  if (!switches_read) {
    switches_read = true;
    frames_limit = env_int("ZEPT_FRAMES");
    // The pointer is kept, not copied, so the variable must stay unchanged while shots are taken.
    shot_list = std::getenv("ZEPT_SHOT");
    const char* poke = std::getenv("ZEPT_POKE");
    poke_count = poke ? poke_parse(poke, pokes, POKE_MAX) : 0;
  }
  // Written again on each tick, so a poked word returns to its value even if the game changes it.
  for (int i = 0; i < poke_count; ++i) psx_ref<u32>(pokes[i].address) = pokes[i].value;
  // Counted before the tests, so the first call is tick 1.
  ++tick_count;
  if (shot_list && shot_listed(shot_list, tick_count)) take_shots(tick_count);
  if (frames_limit != 0 && tick_count >= frames_limit) {
    log_line("ZEPT_FRAMES reached (%d), exiting", frames_limit);
    // Ended as a quit is, at the end of the tick: a program that wraps the tick's aids (game_run,
    // with its figures and check summaries) still closes the run.
    quit_requested = 1;
  }
}
ZEPT_FILL_HOOK(tick_debug_aids, frame_debug_aids);

// The next call reads the environment again and replaces the limit, shot list and pokes.
void frame_debug_aids_reset() {
  switches_read = false;
  tick_count = 0;
}
