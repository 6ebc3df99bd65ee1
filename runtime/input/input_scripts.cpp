// ZEPT_KEYS and ZEPT_INPUT: keys and PS1 pad words (of one or both players) that automated runs
// hold from given vertical-blank counts on.
#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/input/control_bindings.h"
#include "runtime/input/input.h"

// input_key_from_name without its log line: the script is looked at every poll.
static int script_key(const char* name) {
  if (!name[0] || !strcasecmp(name, "None")) return -1;
  // SDL's own name for this key is ",", which would end the item in a script, so it needs a
  // spelled-out name.
  if (!strcasecmp(name, "Comma")) return SCANCODE_COMMA;
  int code = SDL_GetScancodeFromName(name);
  return code > 0 && code < KEY_SCANCODES ? code : -1;
}

void scripted_keys_at(const char* script, u32 vblank, u8* held) {
  // The last item whose count has been reached replaces the earlier ones. With
  // "10:Return,20:Up+X", Return is held from 10 to 19, and Up and X from 20 on; a final "30:None"
  // would release them.
  const char* active = nullptr;  // the key names of the active item
  for (const char* item = script; item;) {
    const char* end = std::strchr(item, ',');
    const char* colon = std::strchr(item, ':');
    // A colon beyond the next comma belongs to a later item, so this one is malformed and the
    // search ends, keeping the active item found so far.
    if (!colon || (end && colon > end)) break;
    // Stops at the first item still to come, so items must be in ascending order of count.
    if (std::strtoul(item, nullptr, 10) > vblank) break;
    active = colon + 1;
    item = end ? end + 1 : nullptr;
  }
  for (const char* p = active; p && *p && *p != ',';) {
    char name[64];
    size_t n = 0;
    while (p[n] && p[n] != '+' && p[n] != ',') ++n;
    // Names are cut to 63 characters, but p still moves on by the full length n.
    size_t take = n < sizeof name - 1 ? n : sizeof name - 1;
    std::memcpy(name, p, take);
    name[take] = 0;
    int code = script_key(name);
    if (code > 0) held[code] = 1;
    p += n;
    if (*p == '+') ++p;
  }
}

int scripted_pad_parse(const char* script, ScriptedPadEntry* entries, int capacity) {
  int count = 0;
  for (const char* p = script; p && count < capacity;) {
    unsigned vblank, word, word2 = 0;
    int used = 0;
    // %n stores the characters consumed and is not counted in the result, hence 2. A malformed
    // entry ends the parse and the entries before it stay. "100:4000,160:0:8" gives player 1
    // 0x4000 from 100 and 0 from 160, when player 2 gets 8.
    if (std::sscanf(p, "%u:%x%n", &vblank, &word, &used) != 2) break;
    p += used;
    bool second = false, unplug = false;
    if (p[0] == ':' && p[1] == '-') {
      p += 2;
      unplug = true;
    } else if (*p == ':') {
      if (std::sscanf(p, ":%x%n", &word2, &used) != 1) break;
      p += used;
      second = true;
    }
    entries[count++] = {vblank, static_cast<u16>(word), static_cast<u16>(word2), second, unplug};
    if (*p != ',') break;
    ++p;
  }
  return count;
}

u16 scripted_pad_word_at(const ScriptedPadEntry* entries, int count, u32 vblank, int player) {
  u16 word = 0;
  for (int i = 0; i < count; ++i) {
    // Skips rather than stops: among the entries already due, the last in the list wins, whatever
    // the order of their counts.
    if (entries[i].vblank > vblank) continue;
    if (player == 0) word = entries[i].buttons;
    else if (entries[i].sets_pad2 || entries[i].unplugs_pad2) word = entries[i].buttons2;
  }
  return word;
}

bool scripted_pad2_present(const ScriptedPadEntry* entries, int count, u32 vblank) {
  bool present = false;
  for (int i = 0; i < count; ++i)
    if (entries[i].vblank <= vblank && (entries[i].sets_pad2 || entries[i].unplugs_pad2))
      present = entries[i].sets_pad2;
  return present;
}
