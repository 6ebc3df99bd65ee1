// make_gdi FOLDER OUTPUT_FOLDER [--data-sectors 2048|2352] [--data-lba N] [--no-cd001]
// Builds a synthetic Dreamcast GD-ROM image in OUTPUT_FOLDER: disc.gdi with three tracks, a
// low-density data track, an audio track, and a high-density data track holding an ISO 9660
// file system of FOLDER made by xorriso with its addresses starting at the track's LBA (45000
// unless --data-lba), as `xorriso -as mkisofs -C 0,LBA` builds it. The data track's file name
// holds a blank, so the track list quotes it. 2352-byte data sectors are Mode 1 (user data at
// 16); --no-cd001 spoils the volume descriptor.
// --fanned-out N builds the file system by hand instead (no xorriso): a root that holds
// ROOT.TXT and N folder records that all name one folder, which again holds N records naming
// the next, eight levels down to a folder holding LEAF.TXT: nine directory sectors whose
// walk, taken record by record, would take N^8 steps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <chrono>
#include <thread>
#endif

namespace {

unsigned char bcd(unsigned v) { return static_cast<unsigned char>((v / 10) << 4 | (v % 10)); }

void mode1_sector(unsigned lba, const unsigned char* user, unsigned char* raw) {
  std::memset(raw, 0, 2352);
  std::memset(raw + 1, 0xFF, 10);
  unsigned p = lba + 150;
  raw[12] = bcd(p / 4500);
  raw[13] = bcd(p / 75 % 60);
  raw[14] = bcd(p % 75);
  raw[15] = 1;
  std::memcpy(raw + 16, user, 2048);
}

bool write_track(const std::string& path, unsigned first_lba, const std::vector<unsigned char>& user_data,
                 unsigned sector_size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = true;
  unsigned char raw[2352];
  for (std::size_t at = 0; ok && at < user_data.size(); at += 2048) {
    if (sector_size == 2048) {
      ok = std::fwrite(&user_data[at], 1, 2048, f) == 2048;
    } else {
      mode1_sector(first_lba + static_cast<unsigned>(at / 2048), &user_data[at], raw);
      ok = std::fwrite(raw, 1, 2352, f) == 2352;
    }
  }
  return std::fclose(f) == 0 && ok;
}

#if defined(_WIN32)
bool file_present(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// Wine shows the Unix root as drive Z:.
std::string unix_path(std::string path) {
  if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path = path.substr(2);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
#endif

// The ISO 9660 image of `folder` with its addresses from `lba` on, by xorriso, into `iso`.
bool run_xorriso(const std::string& folder, const std::string& iso, unsigned lba) {
  std::string options = "-as mkisofs -quiet -V ZEPTIVA_DC -C 0," + std::to_string(lba);
#if defined(_WIN32)
  // Under Wine the host's xorriso starts as a Unix program that Wine does not wait for: the
  // image gets its name only when it is whole, and this waits for that name.
  std::string done = iso + ".done";
  std::remove(done.c_str());
  std::string command = "start /unix /bin/sh -c \"/usr/bin/xorriso " + options + " -o '" + unix_path(iso) + "' '" +
                        unix_path(folder) + "' >/dev/null 2>&1 && mv '" + unix_path(iso) + "' '" + unix_path(done) +
                        "'\"";
  if (std::system(command.c_str()) != 0) return false;
  for (int waited = 0; !file_present(done); ++waited) {
    if (waited > 600) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::rename(done.c_str(), iso.c_str()) == 0;
#else
  std::string command = "xorriso " + options + " -o '" + iso + "' '" + folder + "' 2>&1";
  return std::system(command.c_str()) == 0;
#endif
}

void put_le32(std::vector<unsigned char>& image, std::size_t at, unsigned value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// One directory record at `at` of `image`; the offset after it.
std::size_t put_record(std::vector<unsigned char>& image, std::size_t at, const std::string& name, unsigned extent,
                       unsigned length, bool folder) {
  std::size_t size = 33 + name.size() + (name.size() % 2 == 0 ? 1 : 0);
  image[at] = static_cast<unsigned char>(size);
  put_le32(image, at + 2, extent);
  put_le32(image, at + 10, length);
  image[at + 25] = folder ? 2 : 0;
  image[at + 32] = static_cast<unsigned char>(name.size());
  std::memcpy(&image[at + 33], name.data(), name.size());
  return at + size;
}

std::vector<unsigned char> fanned_out_image(unsigned lba, unsigned records) {
  constexpr unsigned kLevels = 8, kRoot = 18, kFile = kRoot + kLevels + 1;
  std::vector<unsigned char> image((kFile + 1) * 2048, 0);
  std::memcpy(&image[16 * 2048 + 1], "CD001", 5);
  put_le32(image, 16 * 2048 + 158, lba + kRoot);
  put_le32(image, 16 * 2048 + 166, 2048);
  const char text[] = "fanned out\n";
  std::memcpy(&image[kFile * 2048], text, sizeof text - 1);
  for (unsigned level = 0; level <= kLevels; ++level) {
    unsigned self = kRoot + level;
    std::size_t at = self * 2048;
    at = put_record(image, at, std::string(1, '\0'), lba + self, 2048, true);
    at = put_record(image, at, std::string(1, '\1'), lba + (level ? self - 1 : self), 2048, true);
    if (level == 0) at = put_record(image, at, "ROOT.TXT;1", lba + kFile, sizeof text - 1, false);
    if (level == kLevels) {
      put_record(image, at, "LEAF.TXT;1", lba + kFile, sizeof text - 1, false);
      continue;
    }
    for (unsigned r = 0; r < records && at + 40 <= (self + 1) * 2048; ++r)
      at = put_record(image, at, "D" + std::to_string(r), lba + self + 1, 2048, true);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_gdi FOLDER OUTPUT_FOLDER [--data-sectors 2048|2352] [--data-lba N] [--no-cd001] [--fanned-out N]\n");
    return 2;
  }
  std::string folder = argv[1], out = argv[2];
  unsigned sector_size = 2352, data_lba = 45000;
  bool spoil = false;
  unsigned fanned_out = 0;
  for (int i = 3; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--data-sectors") && i + 1 < argc) sector_size = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--data-lba") && i + 1 < argc) data_lba = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--no-cd001")) spoil = true;
    else if (!std::strcmp(argv[i], "--fanned-out") && i + 1 < argc) fanned_out = static_cast<unsigned>(std::atoi(argv[++i]));
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  std::string iso = out + "/track03.iso.part";
  std::vector<unsigned char> image;
  if (fanned_out) image = fanned_out_image(data_lba, fanned_out);
  else if (!run_xorriso(folder, iso, data_lba)) {
    std::fprintf(stderr, "make_gdi: xorriso failed\n");
    return 1;
  }
  if (!fanned_out) {
    std::FILE* f = std::fopen(iso.c_str(), "rb");
    if (!f) return 1;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) image.insert(image.end(), buffer, buffer + n);
    std::fclose(f);
    std::remove(iso.c_str());
  }
  image.resize((image.size() + 2047) / 2048 * 2048);
  if (spoil && image.size() > 17 * 2048) std::memcpy(&image[16 * 2048 + 1], "XXXXX", 5);

  // A low-density data track of 300 sectors that looks like a disc of its own, and 2 seconds of
  // audio silence.
  std::vector<unsigned char> low(300 * 2048, 0);
  std::memcpy(&low[16 * 2048 + 1], "CD001", 5);
  std::vector<unsigned char> audio(150 * 2352, 0);
  if (!write_track(out + "/track01.bin", 0, low, 2352) || !write_track(out + "/track 03.bin", data_lba, image, sector_size))
    return 1;
  std::FILE* f = std::fopen((out + "/track02.raw").c_str(), "wb");
  if (!f || std::fwrite(audio.data(), 1, audio.size(), f) != audio.size()) return 1;
  std::fclose(f);
  std::FILE* gdi = std::fopen((out + "/disc.gdi").c_str(), "w");
  if (!gdi) return 1;
  std::fprintf(gdi, "3\n1 0 4 2352 track01.bin 0\n2 450 0 2352 track02.raw 0\n3 %u 4 %u \"track 03.bin\" 0\n", data_lba,
               sector_size);
  std::fclose(gdi);
  return 0;
}
