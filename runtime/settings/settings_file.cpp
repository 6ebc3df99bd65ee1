#include "runtime/settings/settings_file.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/startup/host_startup.h"

static char path[HOST_PATH_MAX];
static bool already_read = false;

static constexpr int OWNERS_MAX = 8;
struct Owners {
  SettingsOwner list[OWNERS_MAX];
  int count;
};
// Filled by the owners' static objects, in any order of the translation units.
static Owners& owners() {
  static Owners table{};
  return table;
}

bool settings_register_owner(const SettingsOwner& owner) {
  Owners& o = owners();
  if (o.count == OWNERS_MAX) {
    log_line("settings: more than %d owners of sections; one is left out", OWNERS_MAX);
    return false;
  }
  int at = o.count++;
  while (at > 0 && o.list[at - 1].order > owner.order) {
    o.list[at] = o.list[at - 1];
    --at;
  }
  o.list[at] = owner;
  return true;
}

// The entry went to the owner of its section; false when no owner takes the section.
static bool read_entry(const char* section, const char* key, char* value) {
  const Owners& o = owners();
  for (int i = 0; i < o.count; ++i)
    if (o.list[i].read_entry(section, key, value)) return true;
  return false;
}

const char* settings_path() {
  if (!path[0]) {
    int n = std::snprintf(path, sizeof path, "%s%cSettings.ini", settings_folder(), HOST_SEP);
    if (n < 0 || n >= static_cast<int>(sizeof path)) {
      log_line("settings: the settings folder's path is too long; using Settings.ini in the current folder");
      std::snprintf(path, sizeof path, "Settings.ini");
    }
  }
  return path;
}

void settings_use_path(const char* p) {
  std::snprintf(path, sizeof path, "%s", p);
  already_read = false;
}

char* trim_spaces(char* text) {
  char* start = text;
  while (*start && std::isspace(static_cast<unsigned char>(*start))) ++start;
  char* end = start + std::strlen(start);
  while (end > start && std::isspace(static_cast<unsigned char>(end[-1]))) --end;
  *end = 0;
  if (start != text) std::memmove(text, start, static_cast<size_t>(end - start) + 1);
  return text;
}

static constexpr int LINE_MAX_CHARS = 511;
static constexpr int SECTION_MAX_CHARS = 127;

// One line into `line` (at most 511 characters); the end of a longer line is skipped.
// Returns false at the end of the file, or once `*left` bytes have been read; *too_long tells
// that an end was skipped.
static bool read_line(std::FILE* f, char (&line)[LINE_MAX_CHARS + 1], bool* too_long, u32* left) {
  *too_long = false;
  int n = 0, c = EOF;
  bool any = false;
  while (*left > 0 && (c = std::fgetc(f)) != EOF) {
    --*left;
    any = true;
    if (c == '\n') break;
    if (n < LINE_MAX_CHARS) line[n++] = static_cast<char>(c);
    else *too_long = true;
  }
  line[n] = 0;
  return any;
}

// The lines of the file, up to SETTINGS_MAX_BYTES of it; false when it holds more.
static bool read_lines(std::FILE* f) {
  char line[LINE_MAX_CHARS + 1];
  char section[SECTION_MAX_CHARS + 1] = "";
  bool in_section = false;
  bool reported = false;
  bool too_long = false;
  u32 left = SETTINGS_MAX_BYTES;
  for (int number = 1; read_line(f, line, &too_long, &left); ++number) {
    if (too_long)
      log_line("Settings.ini: line %d is longer than %d characters; the rest of it is ignored", number,
               LINE_MAX_CHARS);
    // A byte-order mark that an editor put before the first line is not part of it.
    if (number == 1 && !std::strncmp(line, "\xEF\xBB\xBF", 3)) std::memmove(line, line + 3, std::strlen(line + 3) + 1);
    trim_spaces(line);
    if (!line[0] || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      char* name = line + 1;
      if (char* close = std::strchr(name, ']')) *close = 0;
      trim_spaces(name);
      size_t n = std::strlen(name);
      if (n > SECTION_MAX_CHARS) n = SECTION_MAX_CHARS;
      std::memcpy(section, name, n);
      section[n] = 0;
      in_section = true;
      reported = false;
      continue;
    }
    char* eq = std::strchr(line, '=');
    if (!eq || !in_section) continue;
    *eq = 0;
    char* key = trim_spaces(line);
    char* value = eq + 1;
    if (read_entry(section, key, value)) continue;
    if (!reported) {
      log_line("Settings.ini: unknown section [%s]", section);
      reported = true;
    }
  }
  return left > 0 || std::fgetc(f) == EOF;
}

void settings_read() {
  if (already_read) return;
  already_read = true;
  const Owners& o = owners();
  for (int i = 0; i < o.count; ++i) o.list[i].defaults();
  const char* p = settings_path();
  std::FILE* f = file_open_read(p);
  if (!f) {
    // Defaults go to disk only when there is no file: one that exists but cannot be read may
    // still hold the user's settings.
    if (file_exists(p)) {
      log_line("settings: cannot read %s; using the defaults and leaving the file as it is", p);
      return;
    }
    if (settings_write_file()) log_line("settings: wrote the defaults to %s", p);
    return;
  }
  const bool whole = read_lines(f);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (!whole)
    log_line("settings: %s is longer than %u bytes; what follows them is not read (and goes when a setting is saved)",
             p, SETTINGS_MAX_BYTES);
  if (failed) log_line("settings: cannot read all of %s; the rest keeps the defaults", p);
  log_line("settings: %s", p);
}

static const char header_comment[] =
    "; Zeptiva (PC) settings. Options > Graphics edits the display,\n"
    "; Options > Player 1/2 Controls the controls.\n";

// The folder that holds the file, made again when a player deleted it while the game ran.
static void make_settings_folder(const char* target) {
  char folder[HOST_PATH_MAX];
  std::snprintf(folder, sizeof folder, "%s", target);
  char* last = std::strrchr(folder, HOST_SEP);
  if (char* slash = std::strrchr(folder, '/'); slash > last) last = slash;
  if (!last || last == folder) return;
  *last = 0;
  make_directories(folder);
}

bool settings_write_file() {
  const char* target = settings_path();
  char temp[HOST_PATH_MAX + 8];
  std::snprintf(temp, sizeof temp, "%s.tmp", target);
  make_settings_folder(target);
  std::FILE* f = std::fopen(temp, "w");
  if (!f) {
    log_line("cannot write %s", temp);
    return false;
  }
  bool ok = std::fputs(header_comment, f) >= 0;
  const Owners& o = owners();
  for (int i = 0; i < o.count; ++i) ok = ok && o.list[i].write(f);
  ok = ok && std::ferror(f) == 0;
  ok = ok && file_sync(f);
  ok = (std::fclose(f) == 0) && ok;
  ok = ok && file_replace(temp, target);
  if (!ok) {
    log_line("cannot write %s", target);
    file_delete(temp);
    return false;
  }
  return true;
}
