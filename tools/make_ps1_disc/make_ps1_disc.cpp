// make_ps1_disc FOLDER OUTPUT.bin [--volume NAME]
// Builds an ISO 9660 image of FOLDER with xorriso, then wraps every 2048-byte sector into a raw
// 2352-byte CD-ROM XA Mode 2 Form 1 sector (sync, BCD header, subheader, user data, EDC; the
// ECC is left zero), as a PS1 disc image stores it. A file of FOLDER that is itself raw sectors
// (a multiple of 2352 bytes starting with the sync pattern: movies and songs, with their XA
// subheaders) takes one sector of the image per raw sector and is stored as it is, its sector
// headers set to the addresses where it lands.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

static unsigned char bcd(unsigned v) { return static_cast<unsigned char>((v / 10) << 4 | (v % 10)); }

// CD-ROM EDC: CRC-32 with the polynomial 0x8001801B, reflected, over subheader and user data.
static unsigned edc(const unsigned char* p, std::size_t n) {
  static unsigned table[256];
  if (!table[1]) {
    for (unsigned i = 0; i < 256; ++i) {
      unsigned e = i;
      for (int k = 0; k < 8; ++k) e = (e >> 1) ^ ((e & 1) ? 0xD8018001u : 0u);
      table[i] = e;
    }
  }
  unsigned e = 0;
  for (std::size_t i = 0; i < n; ++i) e = (e >> 8) ^ table[(e ^ p[i]) & 0xFF];
  return e;
}

#if defined(_WIN32)
static bool file_present(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// Wine shows the Unix root as drive Z:.
static std::string unix_path(std::string path) {
  if (path.size() >= 2 && (path[0] == 'Z' || path[0] == 'z') && path[1] == ':') path = path.substr(2);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}
#endif

namespace {

constexpr std::size_t kRawSector = 2352, kUserSector = 2048;

std::string read_all(const fs::path& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

bool write_all(const fs::path& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) return false;
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool raw_sectors(const std::string& bytes) {
  static const unsigned char sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  return !bytes.empty() && bytes.size() % kRawSector == 0 && std::memcmp(bytes.data(), sync, sizeof sync) == 0;
}

// The name an ISO 9660 directory gives a file of the folder: upper case, no version.
std::string iso_key(const fs::path& relative) {
  std::string key = relative.generic_string();
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// A copy of the folder for xorriso in which each raw-sector file is a placeholder of 2048 bytes
// per sector; the raw files by their ISO names.
bool stage(const fs::path& folder, const fs::path& staged, std::map<std::string, std::string>* raw) {
  std::error_code ec;
  fs::remove_all(staged, ec);
  fs::create_directories(staged, ec);
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), folder, ec);
    if (it->is_directory()) {
      fs::create_directories(staged / relative, ec);
      continue;
    }
    std::string bytes = read_all(it->path());
    if (raw_sectors(bytes)) {
      (*raw)[iso_key(relative)] = bytes;
      bytes.assign(bytes.size() / kRawSector * kUserSector, '\0');
    }
    if (!write_all(staged / relative, bytes)) return false;
  }
  return !ec;
}

unsigned le32(const std::string& b, std::size_t at) {
  unsigned v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Walks the image's directories from the root and notes the first sector of every file that is
// one of the raw files.
void find_raw_files(const std::string& iso, unsigned extent, unsigned size, const std::string& prefix,
                    const std::map<std::string, std::string>& raw, std::map<unsigned, const std::string*>* at,
                    int depth = 0) {
  if (depth > 8) return;
  for (std::size_t pos = std::size_t(extent) * kUserSector, end = pos + size; pos < end && pos < iso.size();) {
    const unsigned length = static_cast<unsigned char>(iso[pos]);
    if (length == 0) {  // records do not cross a sector: the rest of this one is empty
      pos = (pos / kUserSector + 1) * kUserSector;
      continue;
    }
    if (pos + 33 > iso.size()) return;
    const unsigned name_length = static_cast<unsigned char>(iso[pos + 32]);
    std::string name = iso.substr(pos + 33, name_length);
    const bool directory = iso[pos + 25] & 2;
    if (name != std::string(1, '\0') && name != std::string(1, '\1')) {
      if (const std::size_t version = name.find(';'); version != std::string::npos) name.resize(version);
      if (directory) {
        find_raw_files(iso, le32(iso, pos + 2), le32(iso, pos + 10), prefix + name + "/", raw, at, depth + 1);
      } else if (auto found = raw.find(prefix + name); found != raw.end()) {
        (*at)[le32(iso, pos + 2)] = &found->second;
      }
    }
    pos += length;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_ps1_disc FOLDER OUTPUT.bin [--volume NAME]\n");
    return 2;
  }
  std::string folder = argv[1], output = argv[2], volume = "ZEPTIVA";
  if (argc >= 5 && std::strcmp(argv[3], "--volume") == 0) volume = argv[4];
  std::string iso = output + ".iso.part";
  // xorriso reads a copy of the folder in which the raw-sector files are placeholders.
  const fs::path staged = output + ".folder.part";
  std::map<std::string, std::string> raw_files;
  if (!stage(folder, staged, &raw_files)) {
    std::fprintf(stderr, "make_ps1_disc: cannot copy %s to %s\n", folder.c_str(), staged.string().c_str());
    return 1;
  }
  folder = staged.string();
#if defined(_WIN32)
  // The Windows build runs under Wine, where the host's xorriso is started as a Unix program.
  // Wine does not wait for a Unix program, so the image appears under its name only when it is
  // whole, and this waits for that name.
  std::string done = iso + ".done";
  std::remove(done.c_str());
  std::string command = "start /unix /bin/sh -c \"/usr/bin/xorriso -as mkisofs -quiet -V " + volume + " -o '" +
                        unix_path(iso) + "' '" + unix_path(folder) + "' >/dev/null 2>&1 && mv '" + unix_path(iso) +
                        "' '" + unix_path(done) + "'\"";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "make_ps1_disc: cannot start xorriso\n");
    return 1;
  }
  for (int waited = 0; !file_present(done); ++waited) {
    if (waited > 600) {
      std::fprintf(stderr, "make_ps1_disc: xorriso failed\n");
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  iso = done;
#else
  std::string command = "xorriso -as mkisofs -quiet -V '" + volume + "' -o '" + iso + "' '" + folder + "' 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "make_ps1_disc: xorriso failed\n");
    return 1;
  }
#endif
  const std::string image = read_all(iso);
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (image.empty() || !out) {
    std::fprintf(stderr, "make_ps1_disc: cannot read %s or write %s\n", iso.c_str(), output.c_str());
    return 1;
  }
  std::map<unsigned, const std::string*> raw_at;
  if (image.size() >= 17 * kUserSector)
    find_raw_files(image, le32(image, 16 * kUserSector + 156 + 2), le32(image, 16 * kUserSector + 156 + 10), "",
                   raw_files, &raw_at);
  if (raw_at.size() != raw_files.size()) {
    std::fprintf(stderr, "make_ps1_disc: %zu of the %zu files of raw sectors are not found in the image\n",
                 raw_files.size() - raw_at.size(), raw_files.size());
    return 1;
  }
  std::vector<unsigned char> raw(kRawSector);
  for (unsigned lba = 0; (lba + 1) * kUserSector <= image.size();) {
    const unsigned p = lba + 150;
    auto file = raw_at.find(lba);
    if (file != raw_at.end()) {
      // A file of raw sectors goes in whole, each sector's header at its place.
      const std::string& bytes = *file->second;
      for (std::size_t at = 0; at < bytes.size(); at += kRawSector, ++lba) {
        std::memcpy(raw.data(), bytes.data() + at, kRawSector);
        const unsigned q = lba + 150;
        raw[12] = bcd(q / 4500);
        raw[13] = bcd(q / 75 % 60);
        raw[14] = bcd(q % 75);
        if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) {
          std::fprintf(stderr, "make_ps1_disc: cannot write %s\n", output.c_str());
          return 1;
        }
      }
      continue;
    }
    std::fill(raw.begin(), raw.end(), 0);
    raw[0] = 0;
    std::memset(&raw[1], 0xFF, 10);
    raw[11] = 0;
    raw[12] = bcd(p / 4500);
    raw[13] = bcd(p / 75 % 60);
    raw[14] = bcd(p % 75);
    raw[15] = 2;  // Mode 2
    unsigned char sub[4] = {0, 0, 0x08, 0};  // file, channel, submode (data), coding
    std::memcpy(&raw[16], sub, 4);
    std::memcpy(&raw[20], sub, 4);
    std::memcpy(&raw[24], image.data() + std::size_t(lba) * kUserSector, kUserSector);
    unsigned e = edc(&raw[16], 8 + 2048);
    for (int i = 0; i < 4; ++i) raw[2072 + i] = static_cast<unsigned char>(e >> (8 * i));
    if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) {
      std::fprintf(stderr, "make_ps1_disc: cannot write %s\n", output.c_str());
      return 1;
    }
    ++lba;
  }
  std::fclose(out);
  std::remove(iso.c_str());
  std::error_code ec;
  fs::remove_all(staged, ec);
  return 0;
}
