// bench_disc_extract_run WORK_FOLDER
// Builds a 650 MB synthetic PS1 disc (1,000 CD.WAD files, 200 MB of movies), extracts it into an
// empty Data folder and copies the image file on the same disk in the same run; then indexes a
// complete Data folder of 2,000 files. Prints MB/s and milliseconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "media/data/data_folder.h"
#include "media/data/data_index.h"
#include "media/data/extract.h"
#include "media/data/movie_list.h"
#include "runtime/host/host.h"
#include "runtime/memory/psx_memory.h"

namespace fs = std::filesystem;

namespace {

// The host counter runs in its own units, so the tick difference is divided by the counter's
// frequency to give seconds.
double seconds_since(s64 start) {
  return static_cast<double>(host_counter() - start) / static_cast<double>(host_counter_frequency());
}

// The child's output is captured rather than shown, and printed only when the exit code is not 0,
// so a successful tool leaves the bench's own figures uncluttered.
bool run(const std::vector<std::string>& args) {
  std::string output;
  int code = host_run_program(args, {}, "", &output);
  if (code != 0) std::fprintf(stderr, "%s failed (%d): %s\n", args[0].c_str(), code, output.c_str());
  return code == 0;
}

std::string tool(const char* name) { return std::string(ZEPT_TOOLS_DIR) + "/" + name; }

// Fills the file from a 1 MB block (2^18 words of 4 bytes). The seed carries on from block to
// block, so the data does not simply repeat every megabyte, and the same seed gives the same file
// again.
bool write_pattern(const std::string& path, u64 size, u32 seed) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::vector<u32> block(1 << 18);
  for (u64 done = 0; done < size;) {
    for (u32& w : block) w = seed = seed * 1103515245u + 12345u;
    // The last write is cut to what is left: a size of 2.5 MB goes out as 1, 1 and 0.5 MB. The 50
    // MB movies take 50 whole blocks.
    u64 n = size - done < block.size() * 4 ? size - done : block.size() * 4;
    if (std::fwrite(block.data(), 1, n, f) != n) break;
    done += n;
  }
  return std::fclose(f) == 0;
}

// The plain copy beside which extraction is measured, through to the disk.
bool plain_copy(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  std::error_code ec;
  return fs::copy_file(from, to, ec);
#else
  // The sync belongs to the copy's time; without it cp could return with data still in the
  // system's write cache.
  return run({"/bin/cp", from, to}) && run({"/bin/sync"});
#endif
}

void sync_disk() {
#if !defined(_WIN32)
  run({"/bin/sync"});
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !psx_memory_map().kseg0) {
    std::fprintf(stderr, "usage: bench_disc_extract_run WORK_FOLDER\n");
    return 2;
  }
  std::string work = argv[1];
  std::error_code ec;
  // Everything already in WORK_FOLDER is deleted here and again at the end, so it must be a folder
  // that can be lost.
  fs::remove_all(work, ec);
  fs::create_directories(work + "/src/MOVIES");
  std::printf("building the disc...\n");
  std::fflush(stdout);
  // 1,000 files of about 450 KB on average, and four 50 MB movies.
  if (!run({tool("make_cdwad"), work + "/wad", "1000", "--scale", "100"})) return 1;
  // Both paths lie under the work folder, so the files are moved by renaming instead of being
  // copied.
  fs::rename(work + "/wad/disc/CD.HED", work + "/src/CD.HED");
  fs::rename(work + "/wad/disc/CD.WAD", work + "/src/CD.WAD");
  fs::remove_all(work + "/wad", ec);
  std::vector<std::string> movie_names;
  for (int i = 0; i < 4; ++i) {
    std::string name = "MOV" + std::to_string(i) + ".STR";
    // Seeds 1 to 4 give each movie different contents.
    if (!write_pattern(work + "/src/MOVIES/" + name, 50ull << 20, static_cast<u32>(i + 1))) return 1;
    movie_names.push_back("\\MOVIES\\" + name + ";1");
  }
  std::string image = work + "/zept1.bin";
  if (!run({tool("make_ps1_disc"), work + "/src", image})) return 1;
  fs::remove_all(work + "/src", ec);
  u64 image_bytes = file_size(image.c_str());

  std::memset(&MovieTable, 0, sizeof MovieTable);
  // A table entry holds its name as a 32-bit PS1 address, so the strings must lie in the mapped
  // PS1 memory. Each gets 64 bytes; "\MOVIES\MOV0.STR;1" needs 19 with its terminator.
  u32 strings = 0x80180000;
  for (std::size_t i = 0; i < movie_names.size(); ++i) {
    std::strcpy(psx_ptr<char>(strings), movie_names[i].c_str());
    MovieTable[i].name = strings;
    MovieTable[i].width = 320;
    strings += 64;
  }

  // The plain copy first, then the extraction: both read the image from the same cache.
  s64 start = host_counter();
  if (!plain_copy(image, work + "/copy.bin")) return 1;
  double copy_seconds = seconds_since(start);
  // The copy is deleted and the disk synced before the clock restarts, so that this work is not
  // charged to the extraction.
  fs::remove(work + "/copy.bin");
  sync_disk();

  std::string data = work + "/Data";
  setenv("ZEPT_DATA_DIR", data.c_str(), 1);
  setenv("ZEPT_DISC", image.c_str(), 1);
  data_folder_forget();
  start = host_counter();
  prepare_game_data();
  // Synced inside the timed span, to match the sync that ends the plain copy.
  sync_disk();
  double extract_seconds = seconds_since(start);
  u64 extracted = 0;
  for (auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file()) extracted += e.file_size();

  double mb = 1024.0 * 1024.0;
  std::printf("disc image: %.0f MB (%llu bytes extracted)\n", image_bytes / mb, static_cast<unsigned long long>(extracted));
#if defined(_WIN32)
  const char* const copy_kind = "copy_file";
#else
  const char* const copy_kind = "cp + sync";
#endif
  std::printf("plain copy of the image (%s): %.2f s, %.1f MB/s\n", copy_kind, copy_seconds, image_bytes / mb / copy_seconds);
  // The share is copy time over extraction time: a 2 s copy and a 2.5 s extraction give 80%.
  std::printf("extraction into an empty Data folder: %.2f s, %.1f MB/s of image, %.0f%% of the plain copy (goal 70%%)\n",
              extract_seconds, image_bytes / mb / extract_seconds, 100.0 * copy_seconds / extract_seconds);
  // This also removes the extracted Data folder, so the index below meets only the files made for
  // it.
  fs::remove_all(work, ec);

  // A complete Data folder of 2,000 files.
  fs::create_directories(data);
  static const char* const folders[] = {"Models", "Levels", "Textures", "Sounds", "Scripts", "Misc", "Music", "Movies"};
  // The files are empty and go round the eight folders, 250 in each: F0.DAT and F8.DAT both land
  // in Models.
  for (int i = 0; i < 2000; ++i) {
    std::string folder = data + "/" + folders[i % 8];
    fs::create_directories(folder);
    std::FILE* f = std::fopen((folder + "/F" + std::to_string(i) + ".DAT").c_str(), "wb");
    if (f) std::fclose(f);
  }
  data_folder_forget();
  start = host_counter();
  data_index_build();
  double index_ms = seconds_since(start) * 1000.0;
  std::printf("index of %d files: %.1f ms (goal under 100 ms)\n", static_cast<int>(data_index().size()), index_ms);
  fs::remove_all(work, ec);
  return 0;
}
