// The import of PS1 memory-card single saves (.mcs): a 128-byte directory frame, then the save's
// blocks: its 512-byte card header (the title in Shift-JIS pairs) and the game's data from byte
// 640 of the file. Each one becomes a save file once and is then renamed "%s.imported".
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/log/log.h"
#include "runtime/saves/save_files.h"
#include "runtime/saves/saves.h"

bool saves_import_done = false;

namespace {

constexpr u32 kFrame = 128;
constexpr u32 kFrameSizeAt = 4;  // the frame's word of the save's size on the card
constexpr u32 kDataAt = 640;
constexpr u32 kCareerPayloadMin = 3200;
constexpr u32 kCareerLength = 2688;
constexpr u32 kReplayPayloadMin = 24576;
constexpr u32 kReplayLength = 0x5E00;
constexpr u32 kTwoPlayerPayload = 0xC000;
constexpr u32 kSecondReplayAt = 25216;
// A whole memory card; no single save is larger.
constexpr u64 kMcsSizeMax = kFrame + 128 * 1024;

bool is_mcs_name(const char* name) {
  std::size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* e = name + n - 4;
  return e[0] == '.' && std::tolower(static_cast<unsigned char>(e[1])) == 'm' &&
         std::tolower(static_cast<unsigned char>(e[2])) == 'c' && std::tolower(static_cast<unsigned char>(e[3])) == 's';
}

// Up to 10 Shift-JIS pairs: full-width capitals and digits become ASCII, other 0x81 pairs spaces.
void read_title(const u8* at, const u8* end, char* out) {
  int n = 0;
  for (; n < SAVE_NAME_MAX && at + 2 <= end; ++n, at += 2) {
    char c;
    if (at[0] == 0x82) c = static_cast<char>(at[1] - 31);
    else if (at[0] == 0x81) c = ' ';
    else break;
    if (c == 0) break;
    out[n] = c;
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
}

u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

void import_one(const char* mcs_path) {
  std::vector<u8> data;
  if (file_is_regular(mcs_path) && file_size(mcs_path) > kMcsSizeMax) {
    log_line("saves: %s is larger than a whole memory card (%llu bytes); not imported", mcs_path,
             static_cast<unsigned long long>(file_size(mcs_path)));
    return;
  }
  if (!file_read_whole(mcs_path, kMcsSizeMax, &data)) return;
  McsSave save;
  McsRead result = mcs_read(data.data(), static_cast<u32>(data.size()), &save);
  if (result == McsRead::NotACardSave) return;
  if (result == McsRead::NotOurs) {
    log_line("saves: %s isn't a ZEPT save", mcs_path);
    return;
  }
  if (result == McsRead::CutShort) {
    log_line("saves: %s is cut short: its card frame gives a two-player replay of %u bytes, the file holds %u; "
             "not imported",
             mcs_path, le32(data.data() + kFrameSizeAt), static_cast<u32>(data.size()) - kFrame);
    return;
  }
  char target[HOST_PATH_MAX];
  if (!save_path(save.kind, save.name, target, sizeof target)) return;
  if (file_exists(target)) {
    log_line("saves: %s not imported: %s already exists", mcs_path, target);
    return;
  }
  SaveChunk chunks[2];
  for (u32 i = 0; i < save.span_count; ++i) chunks[i] = {data.data() + save.span_offset[i], save.span_length[i]};
  if (!save_write_file(target, save.kind, chunks, static_cast<int>(save.span_count))) return;
  char renamed[HOST_PATH_MAX + 16];
  std::snprintf(renamed, sizeof renamed, "%s.imported", mcs_path);
  if (!file_replace(mcs_path, renamed)) log_line("saves: cannot rename %s; it will be offered again", mcs_path);
  log_line("saves: imported %s as %s", mcs_path, target);
}

}  // namespace

McsRead mcs_read(const u8* data, u32 size, McsSave* out) {
  if (!data || size <= kFrame || (data[0] >> 4) != 0x5 || std::memcmp(data + 10, "BAKVXM-04417ZEPT", 16) != 0)
    return McsRead::NotACardSave;
  const u32 payload = size - kFrame;
  McsSave s{};
  if (data[26] == 'G' && payload >= kCareerPayloadMin) {
    s.kind = SAVE_CAREER;
    read_title(data + kFrame + 32, data + size, s.name);
    s.span_count = 1;
    s.span_offset[0] = kDataAt;
    s.span_length[0] = kCareerLength;
  } else if (data[26] == 'V' && payload >= kReplayPayloadMin) {
    // A file cut short of the two-player replay its frame gives would pass for one player's.
    if (payload < kTwoPlayerPayload && le32(data + kFrameSizeAt) >= kTwoPlayerPayload) return McsRead::CutShort;
    s.kind = SAVE_REPLAY;
    read_title(data + kFrame + 30, data + size, s.name);
    s.span_count = payload >= kTwoPlayerPayload ? 2 : 1;
    s.span_offset[0] = kDataAt;
    s.span_offset[1] = kSecondReplayAt;
    s.span_length[0] = s.span_length[1] = kReplayLength;
  } else {
    return McsRead::NotOurs;
  }
  if (!s.name[0]) std::snprintf(s.name, sizeof s.name, "%s", s.kind == SAVE_CAREER ? "CAREER" : "VIDEO");
  if (out) *out = s;
  return McsRead::Ok;
}

void saves_import_mcs() {
  const char* folder = saves_folder();
  if (!folder) return;
  // The names first: renaming while the folder is listed could show a file twice.
  std::vector<std::string> found;
  DirListing* listing = dir_open(folder);
  DirEntry entry;
  while (listing && dir_next(listing, &entry))
    if (!entry.is_directory && is_mcs_name(entry.name)) found.emplace_back(entry.name);
  dir_close(listing);
  for (const std::string& name : found) {
    char path[HOST_PATH_MAX];
    int n = std::snprintf(path, sizeof path, "%s%c%s", folder, HOST_SEP, name.c_str());
    if (n > 0 && n < static_cast<int>(sizeof path)) import_one(path);
  }
}
