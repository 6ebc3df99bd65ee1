// Save files: the folders, file names from save names, the header, writing, reading, the card
// header's title and the selected save.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/bios/libc_replacements.h"
#include "runtime/core/env.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/saves/save_files.h"
#include "runtime/saves/saves.h"
#include "runtime/startup/host_startup.h"

namespace {

char folder[HOST_PATH_MAX];
bool folder_set_up = false;
int selected_kind = SAVE_CAREER;
char selected_name[SAVE_NAME_MAX + 1];

bool fits(int n, int size) { return n >= 0 && n < size; }

// Bytes that a file name on Windows cannot hold, control characters, and the full stop, which
// would start an extension.
bool replaced_in_file_names(unsigned char c) { return c == '.' || file_name_char_refused(c); }

// Spans the game hands over lie in PS1 memory.
bool spans_in_ps1_memory(const SaveSpan* spans, int count, const char* path) {
  for (int i = 0; i < count; ++i)
    if (spans[i].length > 0 && psx_room_from(spans[i].address) < spans[i].length) {
      log_line("saves: %s: span %d (%08x, %u bytes) is not PS1 memory", path, i, spans[i].address, spans[i].length);
      return false;
    }
  return true;
}

// A save killed while it was being written leaves its temporary file ("NAME.career.tmp") and
// the save before it as it was: the first use of the saves folder removes such files.
void remove_stale_temporary_files() {
  for (int kind = SAVE_CAREER; kind <= SAVE_REPLAY; ++kind) {
    char kind_folder[HOST_PATH_MAX], temporary[32];
    if (!fits(std::snprintf(kind_folder, sizeof kind_folder, "%s%c%s", folder, HOST_SEP, save_kind_folder(kind)),
              sizeof kind_folder))
      continue;
    std::snprintf(temporary, sizeof temporary, "%s.tmp", save_kind_extension(kind));
    std::vector<std::string> stale;
    DirListing* listing = dir_open(kind_folder);
    DirEntry entry;
    while (listing && dir_next(listing, &entry))
      if (!entry.is_directory && save_name_ends_with(entry.name, std::strlen(entry.name), temporary))
        stale.emplace_back(entry.name);
    dir_close(listing);
    for (const std::string& name : stale) {
      char path[HOST_PATH_MAX];
      if (!fits(std::snprintf(path, sizeof path, "%s%c%s", kind_folder, HOST_SEP, name.c_str()), sizeof path)) continue;
      if (file_delete(path)) log_line("saves: removed %s, left by a save that did not finish", path);
    }
  }
}

}  // namespace

// ---- folders and names -------------------------------------------------------------------------

const char* saves_folder() {
  if (!folder_set_up) {
    folder_set_up = true;
    const char* given = env_value("ZEPT_SAVE_DIR");
    int n = given ? std::snprintf(folder, sizeof folder, "%s", given)
                  : std::snprintf(folder, sizeof folder, "%s%cSaves", settings_folder(), HOST_SEP);
    if (!fits(n, sizeof folder)) {
      log_line("saves: the saves folder's path is too long; nothing can be saved");
      folder[0] = 0;
    } else {
      path_fix_separators(folder);
      make_directories(folder);
      log_line("saves: %s", folder);
      remove_stale_temporary_files();
    }
  }
  return folder[0] ? folder : nullptr;
}

void saves_forget() {
  folder_set_up = false;
  folder[0] = 0;
  selected_kind = SAVE_CAREER;
  selected_name[0] = 0;
  saves_import_done = false;
}

const char* save_kind_folder(int kind) { return kind == SAVE_REPLAY ? "Replays" : "Careers"; }
const char* save_kind_extension(int kind) { return kind == SAVE_REPLAY ? ".replay" : ".career"; }

bool save_kind_path(int kind, char* out, int size) {
  const char* base = saves_folder();
  if (!base || !fits(std::snprintf(out, size, "%s%c%s", base, HOST_SEP, save_kind_folder(kind)), size)) return false;
  // Made at every use, not only the first: a player may delete the folder while the game runs,
  // and the next save then makes it again rather than fail.
  make_directories(out);
  return true;
}

void save_name_cut(const char* name, char* out) {
  std::size_t n = 0;
  while (name && n < SAVE_NAME_MAX && name[n]) ++n;
  while (n > 0 && name[n - 1] == ' ') --n;
  if (n) std::memcpy(out, name, n);
  out[n] = 0;
}

bool save_name_ends_with(const char* name, std::size_t length, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (length < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(name[length - n + i])) != suffix[i]) return false;
  return true;
}

bool save_file_name(int kind, const char* name, char* out, int size) {
  if (kind < 0 || kind > 1) return false;
  char cut[SAVE_NAME_MAX + 1];
  save_name_cut(name, cut);
  std::size_t n = std::strlen(cut);
  if (n == 0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (replaced_in_file_names(static_cast<unsigned char>(cut[i]))) cut[i] = '_';
  const char* device_mark = file_name_is_device(cut, n) ? "_" : "";
  return fits(std::snprintf(out, size, "%s%s%s", cut, device_mark, save_kind_extension(kind)), size);
}

bool save_path(int kind, const char* name, char* out, int size) {
  char file[SAVE_NAME_MAX + 16];
  char kind_folder[HOST_PATH_MAX];
  if (!save_file_name(kind, name, file, sizeof file)) return false;
  if (save_kind_path(kind, kind_folder, sizeof kind_folder) &&
      fits(std::snprintf(out, size, "%s%c%s", kind_folder, HOST_SEP, file), size))
    return true;
  // A saves folder whose own path fits (one that does not was said when it was set up) may
  // still leave no room for a save's: said once, as every save then fails.
  if (saves_folder())
    LOG_ONCE("saves: the path of %s in the saves folder %s is too long; nothing can be saved there", file,
             saves_folder());
  return false;
}

// ---- the file ----------------------------------------------------------------------------------

bool save_header_valid(const u8* data, u32 size, int kind) {
  if (!data || size < sizeof(SaveHeader)) return false;
  SaveHeader h;
  std::memcpy(&h, data, sizeof h);
  return std::memcmp(h.magic, "ZEPT", 4) == 0 && h.version == 1 && h.kind == kind;
}

bool save_write_file(const char* path, int kind, const SaveChunk* chunks, int count) {
  char temp[HOST_PATH_MAX + 8];
  std::snprintf(temp, sizeof temp, "%s.tmp", path);
  u32 payload = 0;
  for (int i = 0; i < count; ++i) payload += chunks[i].length;
  std::FILE* f = std::fopen(temp, "wb");
  if (!f) {
    log_line("saves: cannot write %s", temp);
    return false;
  }
  SaveHeader h{{'Z', 'E', 'P', 'T'}, 1, static_cast<u16>(kind), payload, 0};
  bool ok = std::fwrite(&h, 1, sizeof h, f) == sizeof h;
  for (int i = 0; ok && i < count; ++i)
    ok = chunks[i].length == 0 || std::fwrite(chunks[i].data, 1, chunks[i].length, f) == chunks[i].length;
  ok = ok && file_sync(f);
  ok = std::fclose(f) == 0 && ok;
  ok = ok && file_replace(temp, path);
  if (!ok) {
    log_line("saves: writing %s failed", path);
    file_delete(temp);
  }
  return ok;
}

std::FILE* save_open_checked(const char* path, int kind, SaveHeader* header) {
  if (!file_is_regular(path)) return nullptr;
  std::FILE* f = file_open_read(path);
  if (!f) return nullptr;
  u8 bytes[sizeof(SaveHeader)];
  if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes || !save_header_valid(bytes, sizeof bytes, kind)) {
    std::fclose(f);
    return nullptr;
  }
  if (header) std::memcpy(header, bytes, sizeof *header);
  return f;
}

// ---- what the game calls -------------------------------------------------------------------------

bool saves_exists(int kind, const char* name) {
  char path[HOST_PATH_MAX];
  return save_path(kind, name, path, sizeof path) && file_exists(path);
}

int saves_write(int kind, const char* name, int span_count, const SaveSpan* spans) {
  char path[HOST_PATH_MAX];
  if (span_count < 0 || (span_count > 0 && !spans) || !save_path(kind, name, path, sizeof path)) return 0;
  if (!spans_in_ps1_memory(spans, span_count, path)) return 0;
  std::vector<SaveChunk> chunks;
  u64 total = 0;
  for (int i = 0; i < span_count; ++i) {
    chunks.push_back({psx_ptr<const u8>(spans[i].address), spans[i].length});
    total += spans[i].length;
  }
  if (total > 0xFFFFFFFFu) {
    log_line("saves: %s: the spans hold more than a save file can say", path);
    return 0;
  }
  if (!save_write_file(path, kind, chunks.data(), span_count)) return 0;
  log_line("saves: saved %s", path);
  return 1;
}

int saves_load(int kind, const char* name, int span_count, const SaveSpan* spans) {
  char path[HOST_PATH_MAX];
  if (span_count < 0 || (span_count > 0 && !spans) || !save_path(kind, name, path, sizeof path)) return 0;
  if (!spans_in_ps1_memory(spans, span_count, path)) return 0;
  SaveHeader h{};
  std::FILE* f = save_open_checked(path, kind, &h);
  if (!f) {
    log_line("saves: cannot read %s", path);
    return 0;
  }
  // A header that does not say what the file holds is damaged; the spans still take what the
  // file holds, and the game's own checksum judges the data.
  const u64 held = file_size(path) - sizeof(SaveHeader);
  if (h.payload_size != held)
    log_line("saves: %s is damaged: its header gives %u bytes of data, the file holds %llu", path, h.payload_size,
             static_cast<unsigned long long>(held));
  if (h.reserved != 0) log_line("saves: %s is damaged: its header's last word is %08x, not 0", path, h.reserved);
  const u32 payload = held < h.payload_size ? static_cast<u32>(held) : h.payload_size;
  // The spans take the payload in order; a payload shorter than the spans fills what it holds.
  bool whole = true;
  u32 left = payload;
  for (int i = 0; whole && i < span_count; ++i) {
    u32 want = spans[i].length;
    u32 take = want < left ? want : left;
    u32 got = take ? static_cast<u32>(std::fread(psx_ptr<u8>(spans[i].address), 1, take, f)) : 0;
    left -= got;
    whole = got == want;
  }
  std::fclose(f);
  if (!whole) {
    log_line("saves: %s is too short", path);
    return 0;
  }
  return 1;
}

int saves_selected_type() { return selected_kind; }
void saves_select_kind(int kind) { selected_kind = kind; }

void saves_set_selected_name(const char* name) { save_name_cut(name, selected_name); }
const char* saves_selected_name() { return selected_name; }

int saves_fill_card_header(u8* header, int is_replay, const char* name) {
  if (!header) return 0;
  std::memset(header, 0, CARD_HEADER_SIZE);
  u8* at = header + (is_replay ? 30 : 32);
  int n = 0;
  for (; name && n < SAVE_NAME_MAX && name[n]; ++n) {
    unsigned char c = static_cast<unsigned char>(name[n]);
    bool letter = c >= 'A' && c <= 'Z';
    at[2 * n] = letter ? 0x82 : 0x81;
    at[2 * n + 1] = letter ? static_cast<u8>(c + 31) : 0x40;
  }
  return n;
}
