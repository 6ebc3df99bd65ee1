/*
 * Keeps the key and gamepad bindings of two players and converts them between numbers, settings
 * text and screen names. A binding is a scancode or an index into gamepad_buttons, with -1 for an
 * empty slot. Entries read from the settings are stored as numbers in one shared table, the setter
 * changes them there, and the writer turns them back into names that the reader accepts. The table
 * starts as zeros, which do not mean empty, so the defaults must be loaded before it is used. The
 * registration at the end hands the defaults, reader and writer to the settings code.
 */
#include "runtime/input/control_bindings.h"

#include <SDL.h>
#include <strings.h>

#include <cctype>
#include <cstring>

#include "runtime/log/log.h"
#include "runtime/settings/settings_file.h"

// The row number is the action number that indexes the binding arrays. Settings names such as Up
// occur once per context, so a lookup by name needs the context as well. A null default leaves
// that slot empty.
const InputAction input_actions[INPUT_ACTIONS] = {
    {"Up", "UP", CONTEXT_SKATE, {"W", "Up"}, {"DPadUp", "LSUp"}, 4},
    {"Down", "DOWN", CONTEXT_SKATE, {"S", "Down"}, {"DPadDown", "LSDown"}, 6},
    {"Left", "LEFT", CONTEXT_SKATE, {"A", "Left"}, {"DPadLeft", "LSLeft"}, 7},
    {"Right", "RIGHT", CONTEXT_SKATE, {"D", "Right"}, {"DPadRight", "LSRight"}, 5},
    {"Ollie", "OLLIE", CONTEXT_SKATE, {"Space", "Keypad 2"}, {"A", nullptr}, 14},
    {"Flip", "FLIP", CONTEXT_SKATE, {"J", "Keypad 4"}, {"X", nullptr}, 15},
    {"Grab", "GRAB", CONTEXT_SKATE, {"L", "Keypad 6"}, {"B", nullptr}, 13},
    {"Grind", "GRIND", CONTEXT_SKATE, {"I", "Keypad 8"}, {"Y", nullptr}, 12},
    {"SpinLeft", "SPIN LEFT", CONTEXT_SKATE, {"Q", "Keypad 7"}, {"LB", nullptr}, 10},
    {"SpinRight", "SPIN RIGHT", CONTEXT_SKATE, {"E", "Keypad 9"}, {"RB", nullptr}, 11},
    {"TapSpinLeft", "TAP SPIN LEFT", CONTEXT_SKATE, {"Z", "Keypad 1"}, {"LT", nullptr}, 8},
    {"TapSpinRight", "TAP SPIN RIGHT", CONTEXT_SKATE, {"C", "Keypad 3"}, {"RT", nullptr}, 9},
    {"Camera", "CAMERA", CONTEXT_SKATE, {"Tab", "Keypad 5"}, {"Back", nullptr}, 0},
    {"Pause", "PAUSE", CONTEXT_SKATE, {"Escape", "P"}, {"Start", nullptr}, 3},
    {"Up", "UP", CONTEXT_MENU, {"Up", "W"}, {"DPadUp", "LSUp"}, 4},
    {"Down", "DOWN", CONTEXT_MENU, {"Down", "S"}, {"DPadDown", "LSDown"}, 6},
    {"Left", "LEFT", CONTEXT_MENU, {"Left", "A"}, {"DPadLeft", "LSLeft"}, 7},
    {"Right", "RIGHT", CONTEXT_MENU, {"Right", "D"}, {"DPadRight", "LSRight"}, 5},
    {"Accept", "ACCEPT", CONTEXT_MENU, {"Return", "Space"}, {"A", nullptr}, 14},
    {"Back", "BACK", CONTEXT_MENU, {"Escape", "Backspace"}, {"B", nullptr}, 12},
};

// The row number is the value stored for a gamepad binding. The first string is used in the
// settings file, the second on screen.
const GamepadButtonName gamepad_buttons[GAMEPAD_BUTTONS] = {
    {"A", "A"},           {"B", "B"},           {"X", "X"},
    {"Y", "Y"},           {"LB", "LB"},         {"RB", "RB"},
    {"LT", "LT"},         {"RT", "RT"},         {"Back", "BACK"},
    {"Start", "START"},   {"LS", "LS PRESS"},   {"RS", "RS PRESS"},
    {"DPadUp", "DPAD UP"}, {"DPadDown", "DPAD DOWN"}, {"DPadLeft", "DPAD LEFT"},
    {"DPadRight", "DPAD RIGHT"}, {"LSUp", "LS UP"}, {"LSDown", "LS DOWN"},
    {"LSLeft", "LS LEFT"}, {"LSRight", "LS RIGHT"}, {"RSUp", "RS UP"},
    {"RSDown", "RS DOWN"}, {"RSLeft", "RS LEFT"}, {"RSRight", "RS RIGHT"},
};

// Ties a settings section to the part of the binding table it fills. Reading and writing share
// these rows, so both agree on names and meaning.
struct ControlSection {
  const char* name;
  InputContext context;
  bool is_gamepad;
  int player;  // 0 or 1
};
// Sections are written in this order. Keyboard rows exist for player 0 only, as there is a single
// set of keys.
static const ControlSection control_sections[6] = {
    {"Skate Keyboard", CONTEXT_SKATE, false, 0}, {"Skate Gamepad", CONTEXT_SKATE, true, 0},
    {"Skate Gamepad 2", CONTEXT_SKATE, true, 1}, {"Menu Keyboard", CONTEXT_MENU, false, 0},
    {"Menu Gamepad", CONTEXT_MENU, true, 0},     {"Menu Gamepad 2", CONTEXT_MENU, true, 1},
};

static ControlBindings bindings;
ControlBindings& control_bindings() { return bindings; }

// SDL's own name of the keypad comma holds the comma that separates the two slots of a line.
static const char KEYPAD_COMMA_NAME[] = "Keypad Comma";

// Returns -1 both for an empty slot and for a name it does not know; only the unknown name is
// logged.
int input_key_from_name(const char* name) {
  if (!name[0] || !strcasecmp(name, "None")) return -1;
  // A literal comma would be taken for the separator between slots, so both comma keys have
  // spelled-out names that are checked before SDL is asked.
  if (!strcasecmp(name, "Comma")) return SCANCODE_COMMA;
  if (!strcasecmp(name, KEYPAD_COMMA_NAME)) return SDL_SCANCODE_KP_COMMA;
  int code = SDL_GetScancodeFromName(name);
  // SDL answers 0 for a name it does not know.
  if (code <= 0 || code >= KEY_SCANCODES) {
    log_line("Settings.ini: unknown key \"%s\"", name);
    return -1;
  }
  return code;
}

int input_button_from_name(const char* name) {
  if (!name[0] || !strcasecmp(name, "None")) return -1;
  for (int i = 0; i < GAMEPAD_BUTTONS; ++i)
    if (!strcasecmp(name, gamepad_buttons[i].name)) return i;
  log_line("Settings.ini: unknown gamepad button \"%s\"", name);
  return -1;
}

// The inverse of input_key_from_name: the comma keys get the same special names, so a written line
// reads back to the same scancodes. A code out of range gives an empty string, not null.
const char* input_key_name(int code) {
  if (code == SCANCODE_COMMA) return "Comma";
  if (code == SDL_SCANCODE_KP_COMMA) return KEYPAD_COMMA_NAME;
  if (code < 1 || code >= KEY_SCANCODES) return "";
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(code));
}

// Handles the null entries of input_actions, which the name lookup would dereference.
static int default_key(const char* name) { return name ? input_key_from_name(name) : -1; }
static int default_button(const char* name) { return name ? input_button_from_name(name) : -1; }

// Resets the actions of both contexts for one device. Both gamepads get the same defaults, and a
// keyboard request for player 1 is ignored.
void input_reset_bindings(int player, bool is_gamepad) {
  if (player < 0 || player > 1 || (!is_gamepad && player != 0)) return;
  for (int a = 0; a < INPUT_ACTIONS; ++a)
    for (int s = 0; s < INPUT_SLOTS; ++s) {
      if (is_gamepad) bindings.buttons[player][a][s] = default_button(input_actions[a].buttons[s]);
      else bindings.keys[a][s] = default_key(input_actions[a].keys[s]);
    }
}

void input_default_bindings() {
  input_reset_bindings(0, false);
  input_reset_bindings(0, true);
  input_reset_bindings(1, true);
}

// The slot array of one binding set, or null for an invalid player.
static s32 (*binding_set(int player, bool is_gamepad))[INPUT_SLOTS] {
  if (player < 0 || player > 1 || (!is_gamepad && player != 0)) return nullptr;
  return is_gamepad ? bindings.buttons[player] : bindings.keys;
}

// A result of -1 can mean an empty slot or an argument out of range.
int input_get_binding(int player, bool is_gamepad, int action, int slot) {
  auto set = binding_set(player, is_gamepad);
  if (!set || action < 0 || action >= INPUT_ACTIONS || slot < 0 || slot >= INPUT_SLOTS) return -1;
  return set[action][slot];
}

// Sets one slot and keeps a value from serving two slots of the same context by swapping. With the
// default keys, giving Flip's first slot Space moves J to Ollie's first slot. Invalid arguments
// change nothing.
void input_set_binding(int player, bool is_gamepad, int action, int slot, int value) {
  auto set = binding_set(player, is_gamepad);
  if (!set || action < 0 || action >= INPUT_ACTIONS || slot < 0 || slot >= INPUT_SLOTS) return;
  bool valid = value == -1 || (is_gamepad ? value >= 0 && value < GAMEPAD_BUTTONS : value >= 1 && value < KEY_SCANCODES);
  if (!valid) return;
  s32 old = set[action][slot];
  if (value == old) return;
  // Clearing a slot needs no swap, since any number of slots may be empty.
  if (value != -1) {
    for (int a = 0; a < INPUT_ACTIONS; ++a) {
      // Skating and menu controls may share a key, so only actions of the same context are
      // searched.
      if (input_actions[a].context != input_actions[action].context) continue;
      for (int s = 0; s < INPUT_SLOTS; ++s)
        if ((a != action || s != slot) && set[a][s] == value) set[a][s] = old;
    }
  }
  // Written after the search, which hands the old value to the former holder. If the old value was
  // -1, that holder ends up unbound.
  set[action][slot] = value;
}

const char* input_action_display_name(int action) {
  return action >= 0 && action < INPUT_ACTIONS ? input_actions[action].display : "";
}

struct SymbolName {
  char symbol;
  const char* name;
};
// Words for key symbols on screen; a character that is neither here nor a letter, digit or space
// is dropped from the display name.
static const SymbolName symbol_names[32] = {
    {'/', "SLASH"},    {'\\', "BACKSLASH"}, {'*', "STAR"},     {'=', "EQUALS"},   {';', "SEMICOLON"},
    {'[', "L BRACKET"}, {']', "R BRACKET"}, {'`', "BACKQUOTE"}, {'<', "LESS"},     {'>', "GREATER"},
    {'^', "CARET"},    {'{', "L BRACE"},    {'}', "R BRACE"},  {'|', "BAR"},      {'$', "DOLLAR"},
    {'(', "L PAREN"},  {')', "R PAREN"},    {'~', "TILDE"},    {'.', "PERIOD"},   {',', "COMMA"},
    {'-', "MINUS"},    {'\'', "QUOTE"},     {'+', "PLUS"},     {'#', "HASH"},     {'&', "AND"},
    {'@', "AT"},       {'!', "EXCLAIM"},    {'"', "QUOTES"},   {'%', "PERCENT"},  {'?', "QUESTION"},
    {':', "COLON"},    {'_', "UNDERSCORE"},
};

// Returns one of four static buffers used in turn, so a result stays intact through the next three
// calls and is overwritten by the fourth. Callers must not free it or keep it for long.
const char* input_binding_display_name(bool is_gamepad, int value) {
  static char buffers[4][32];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) & 3;
  out[0] = 0;
  // An empty slot shows as an empty string.
  if (value == -1) return out;
  if (is_gamepad) {
    if (value >= 0 && value < GAMEPAD_BUTTONS) std::snprintf(out, 32, "%s", gamepad_buttons[value].display);
    return out;
  }
  const char* name = value >= 1 && value < KEY_SCANCODES ? SDL_GetScancodeName(static_cast<SDL_Scancode>(value)) : "";
  // A scancode without an SDL name is shown by number, such as KEY 200.
  if (!name[0]) {
    std::snprintf(out, 32, "KEY %d", value);
    return out;
  }
  char rewritten[128];
  // Shortens SDL's prefixes: Keypad 2 becomes NUM 2 and Left Shift becomes L SHIFT. The arrow key
  // Left has no space after it, so it stays LEFT.
  if (!std::strncmp(name, "Keypad ", 7)) std::snprintf(rewritten, sizeof rewritten, "NUM %s", name + 7);
  else if (!std::strncmp(name, "Left ", 5) && name[5]) std::snprintf(rewritten, sizeof rewritten, "L %s", name + 5);
  else if (!std::strncmp(name, "Right ", 6) && name[6]) std::snprintf(rewritten, sizeof rewritten, "R %s", name + 6);
  else std::snprintf(rewritten, sizeof rewritten, "%s", name);
  size_t n = 0;
  // Stops at 31 characters, which leaves room for the final zero in the 32-byte buffer.
  auto append = [&](const char* text) {
    for (; *text && n < 31; ++text) out[n++] = *text;
  };
  for (const char* p = rewritten; *p && n < 31; ++p) {
    // isalnum and toupper are undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) || c == ' ') {
      out[n++] = static_cast<char>(std::toupper(c));
      continue;
    }
    // One symbol can grow into a word: Keypad * was rewritten to NUM * and comes out as NUM STAR.
    for (const SymbolName& s : symbol_names)
      if (s.symbol == *p) {
        append(s.name);
        break;
      }
  }
  out[n] = 0;
  return out;
}

// Returns false only when the section is not one of the control sections. An unknown action is
// logged and still returns true, with the bindings unchanged. The value text is cut up in place,
// so it must be writable.
bool input_read_controls_entry(const char* section, const char* key, char* value) {
  const ControlSection* sec = nullptr;
  for (const ControlSection& s : control_sections)
    if (!strcasecmp(section, s.name)) sec = &s;
  if (!sec) return false;
  int action = -1;
  for (int a = 0; a < INPUT_ACTIONS && action < 0; ++a)
    if (input_actions[a].context == sec->context && !strcasecmp(key, input_actions[a].name)) action = a;
  if (action < 0) {
    log_line("Settings.ini: unknown action \"%s\" in [%s]", key, section);
    return true;
  }
  char* second = std::strchr(value, ',');
  // Only the first comma splits. "Space, Keypad 2" fills both slots, while "J" alone leaves the
  // second at -1. With "A, B, C" the second item is "B, C", an unknown name, so that slot is
  // logged and left empty.
  if (second) *second++ = 0;
  char* items[INPUT_SLOTS] = {trim_spaces(value), second ? trim_spaces(second) : nullptr};
  for (int s = 0; s < INPUT_SLOTS; ++s) {
    int v = -1;
    if (items[s]) v = sec->is_gamepad ? input_button_from_name(items[s]) : input_key_from_name(items[s]);
    // Stored directly, without the swap of input_set_binding, so a key listed for two actions in
    // the file stays on both.
    if (sec->is_gamepad) bindings.buttons[sec->player][action][s] = v;
    else bindings.keys[action][s] = v;
  }
  return true;
}

// Written at the head of the controls. The names listed here have to match what the name lookups
// accept.
static const char controls_comment[] =
    "\n"
    "; Controls. Each action takes up to two keys and two gamepad buttons, separated by a\n"
    "; comma; an empty slot (or None) unbinds it.\n"
    "; Keys are SDL key names: letters and digits, Space, Return, Escape, Backspace, Tab,\n"
    "; Left Shift, Right Ctrl, Up, Down, Left, Right, Keypad 2, Comma, ...\n"
    "; Gamepad buttons: A, B, X, Y, LB, RB, LT, RT, Back, Start, LS, RS (stick presses),\n"
    "; DPadUp, DPadDown, DPadLeft, DPadRight, LSUp, LSDown, LSLeft, LSRight, RSUp, RSDown,\n"
    "; RSLeft, RSRight.\n"
    "; The keyboard plays player 1; [... Gamepad] is the first gamepad (player 1) and\n"
    "; [... Gamepad 2] the second (player 2).\n"
    "; The Skate controls are read while skating and the Menu controls by the menus, so one\n"
    "; key can do different things in each.\n"
    "; Pause also resumes from the pause menu; the pause-menu cheat codes are entered with\n"
    "; the Skate controls (hold SpinLeft).\n";

// Writes the sections in the form input_read_controls_entry takes. After the first failed write ok
// stays false and nothing more is written.
bool input_write_controls(std::FILE* f) {
  bool ok = std::fputs(controls_comment, f) >= 0;
  for (const ControlSection& sec : control_sections) {
    ok = ok && std::fprintf(f, "\n[%s]\n", sec.name) >= 0;
    for (int a = 0; a < INPUT_ACTIONS && ok; ++a) {
      if (input_actions[a].context != sec.context) continue;
      const s32* slots = sec.is_gamepad ? bindings.buttons[sec.player][a] : bindings.keys[a];
      // Looks the number up in the table for this section's device; negative or out-of-range
      // values give an empty string.
      auto name = [&](s32 v) -> const char* {
        if (v < 0) return "";
        if (sec.is_gamepad) return v < GAMEPAD_BUTTONS ? gamepad_buttons[v].name : "";
        return input_key_name(v);
      };
      ok = std::fprintf(f, "%s =", input_actions[a].name) >= 0;
      // The first item is written even when empty if the second is set: slots -1 and Tab give
      // "Camera = , Tab", which reads back into the same slots. With both empty the line ends
      // after the equals sign, which unbinds the action on reading.
      if (ok && (slots[0] >= 0 || slots[1] >= 0)) ok = std::fprintf(f, " %s", name(slots[0])) >= 0;
      if (ok && slots[1] >= 0) ok = std::fprintf(f, ", %s", name(slots[1])) >= 0;
      ok = ok && std::fputc('\n', f) != EOF;
    }
  }
  return ok;
}

// The variable exists so that its initializer makes the call during static initialization,
// normally before main. No other code here has to start the registration.
static const bool controls_sections_registered =
    settings_register_owner({20, input_default_bindings, input_read_controls_entry, input_write_controls});
