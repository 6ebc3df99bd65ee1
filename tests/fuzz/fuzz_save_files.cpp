// Save files: a career or replay file (first byte 0 or 1) listed and loaded into the game's
// spans as the memory-card screens ask for them, or a PS1 memory-card single save (.mcs, first
// byte 2 or more) imported by the first listing and its save loaded back. Whatever the input
// holds, the spans are filled only as far as it goes and nothing is written outside the saves
// folder (inside the Data folder of the fuzzing process).
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/frontend/card/card.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/saves/saves.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr u32 kImages = 0x80100000;  // two images of the largest save, one after the other
constexpr std::size_t kInputMax = 160 * 1024;
constexpr const char* kNames[] = {"CAREER A", "VIDEO"};

// The file of a save named `name` in the saves folder, as the game names it.
std::string save_file(int kind, const std::string& folder) {
  char file[32];
  save_file_name(kind, kNames[kind], file, sizeof file);
  return folder + "/" + (kind == SAVE_REPLAY ? "Replays" : "Careers") + "/" + file;
}

void put_file(const std::string& path, const u8* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
}

// The loads of the memory-card screens: the header alone, then the whole save (a replay as one
// player's and as two players').
void load_as_the_game_does(int kind, const char* name) {
  char names[SAVES_LISTED * SAVE_LIST_ENTRY];
  u32 kinds[SAVES_LISTED];
  saves_list(kind, names, kinds);
  saves_set_selected_name(name);
  const u32 image = kind == SAVE_REPLAY ? REPLAY_IMAGE_BYTES : CAREER_IMAGE_BYTES;
  std::memset(psx_ptr(kImages), 0, 2 * image);
  const SaveSpan header{kImages + CARD_HEAD_BYTES, VIDEO_HEAD_BYTES};
  saves_load(kind, saves_selected_name(), 1, &header);
  const SaveSpan whole[2] = {{kImages + CARD_HEAD_BYTES, image - CARD_HEAD_BYTES},
                             {kImages + image + CARD_HEAD_BYTES, image - CARD_HEAD_BYTES}};
  saves_load(kind, saves_selected_name(), 1, whole);
  if (kind == SAVE_REPLAY) saves_load(kind, saves_selected_name(), 2, whole);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, std::size_t size) {
  if (size < 1 || size > kInputMax) return 0;
  fuzz_reset_data_folder();
  const std::string folder = fuzz_data_folder() + "/Saves";
  setenv("ZEPT_SAVE_DIR", folder.c_str(), 1);
  saves_forget();
  make_directories((folder + "/Careers").c_str());
  make_directories((folder + "/Replays").c_str());
  const u8 what = data[0];
  if (what < 2) {
    put_file(save_file(what, folder), data + 1, size - 1);
    load_as_the_game_does(what, kNames[what]);
  } else {
    put_file(folder + "/card.mcs", data + 1, size - 1);
    McsSave save{};
    const bool ours = mcs_read(data + 1, static_cast<u32>(size - 1), &save) == McsRead::Ok;
    char names[SAVES_LISTED * SAVE_LIST_ENTRY];
    u32 kinds[SAVES_LISTED];
    saves_list(SAVE_CAREER, names, kinds);  // the import
    if (ours) load_as_the_game_does(save.kind, save.name);
  }
  saves_forget();
  fuzz_check_nothing_written_outside();
  return 0;
}
