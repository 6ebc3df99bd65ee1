// make_game_disc FOLDER [--damage NAME] | --damages | --file NAME OUTPUT
// Writes the synthetic game disc's files into FOLDER: SYSTEM.CNF, the executable (its data image
// holds every table of tools/game_image at its PS1 address), the game's file pack CD.HED and
// CD.WAD with every file of tools/game_image's writers, and the files that stand on their own.
// With --damage one file is written damaged as that damage says; --damages lists the damages;
// --file writes one file of the disc (a name of the pack or a path) alone to OUTPUT.
// tools/make_ps1_disc then makes the disc image of the folder.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/engine/heap/heap.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/memory/psx_memory.h"
#include "tools/game_image/game_files.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr const char* kBootName = "SLUS_000.00";
constexpr u32 kEntry = 0x80026D44;  // Game_Main
constexpr u32 kGlobalPointer = 0x800D1080;
constexpr u32 kStackTop = 0x801FFFF0;
constexpr u32 kHeapStart = PSX_IMAGE_BASE + PSX_IMAGE_SIZE, kHeapEnd = 0x801F0000;

void put32(std::string& out, std::size_t at, u32 v) { std::memcpy(&out[at], &v, 4); }
void append32(std::string& out, u32 v) { out.append(reinterpret_cast<const char*>(&v), 4); }

bool write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The PS-X EXE: a 2048-byte header, then the image as the tables left it in PS1 memory.
std::string executable() {
  std::memset(psx_ptr(PSX_KSEG0), 0, PSX_RAM_SIZE);
  game_image_seed_all();
  std::string exe(0x800, '\0');
  std::memcpy(&exe[0], "PS-X EXE", 8);
  put32(exe, 0x10, kEntry);
  put32(exe, 0x14, kGlobalPointer);
  put32(exe, 0x18, PSX_IMAGE_BASE);
  put32(exe, 0x1C, PSX_IMAGE_SIZE);
  put32(exe, 0x30, kStackTop);
  static const char marker[] = "Sony Computer Entertainment Inc. for North America area";
  std::memcpy(&exe[0x4C], marker, sizeof marker - 1);
  exe.append(psx_ptr<const char>(PSX_IMAGE_BASE), PSX_IMAGE_SIZE);
  return exe;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && !std::strcmp(argv[1], "--damages")) {
    for (const std::string& name : game_disc_damages()) std::printf("%s\n", name.c_str());
    return 0;
  }
  const bool damaged = argc == 4 && !std::strcmp(argv[2], "--damage");
  const bool one_file = argc == 4 && !std::strcmp(argv[1], "--file");
  if (argc != 2 && !damaged && !one_file) {
    std::fprintf(stderr, "usage: make_game_disc FOLDER [--damage NAME] | --damages | --file NAME OUTPUT\n");
    return 2;
  }
  if (!psx_memory_map().kseg0) {
    std::fprintf(stderr, "make_game_disc: cannot map PS1 memory\n");
    return 1;
  }
  const std::filesystem::path out = one_file ? argv[3] : argv[1];
  std::string hed, wad;
  const std::string exe = executable();
  bool ok = one_file || (write_file(out / "SYSTEM.CNF", std::string("BOOT = cdrom:\\") + kBootName +
                                                            ";1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n") &&
                         write_file(out / kBootName, exe));
  // The writers that run the game's own code over the executable's tables (the demo replays'
  // recorder) find the bindings and a game heap above the image ready.
  bindings_install();
  HeapTable[0] = {kHeapStart, kHeapStart + 0x10};
  HeapTable[1] = {kHeapStart + 0x10, kHeapEnd};
  Mem_Init();
  for (const auto& [name, bytes] : game_disc_files(damaged ? argv[3] : "")) {
    if (one_file) {
      if (name != argv[2]) continue;
      if (!write_file(out, bytes)) break;
      return 0;
    }
    if (name.find('/') != std::string::npos) {
      ok = ok && write_file(out / name, bytes);
      continue;
    }
    hed += name;
    hed.push_back('\0');
    while (hed.size() % 4) hed.push_back('\0');
    append32(hed, static_cast<u32>(wad.size()));
    append32(hed, static_cast<u32>(bytes.size()));
    wad += bytes;
    wad.resize((wad.size() + 2047) / 2048 * 2048, '\0');
  }
  if (one_file) {
    std::fprintf(stderr, "make_game_disc: the disc has no file %s, or %s cannot be written\n", argv[2], argv[3]);
    return 1;
  }
  hed.push_back('\xFF');
  while (hed.size() % 4) hed.push_back('\0');
  ok = ok && write_file(out / "CD.HED", hed) && write_file(out / "CD.WAD", wad);
  if (!ok) {
    std::fprintf(stderr, "make_game_disc: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
