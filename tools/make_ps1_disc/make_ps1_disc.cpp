// make_ps1_disc FOLDER OUTPUT.bin [--volume NAME]
// Builds an ISO 9660 image of FOLDER with xorriso, then wraps every 2048-byte sector into a raw
// 2352-byte CD-ROM XA Mode 2 Form 1 sector (sync, BCD header, subheader, user data, EDC; the
// ECC is left zero), as a PS1 disc image stores it. A file of FOLDER that is itself raw sectors
// (a multiple of 2352 bytes starting with the sync pattern: movies and songs, with their XA
// subheaders) takes one sector of the image per raw sector and is stored as it is, its sector
// headers set to the addresses where it lands and the EDC of its Form 1 sectors (the video) filled
// in as mastering does; its Form 2 sectors (the XA audio) keep theirs, 0 where they carry none.
#include <chrono>
#include <cstdint>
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

// A file of raw sectors: a multiple of 2352 bytes that starts with the sync pattern.
bool raw_sector_file(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0 || size % kRawSector) return false;
  static const unsigned char sync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  unsigned char head[12] = {};
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  const bool read = f && std::fread(head, 1, sizeof head, f) == sizeof head;
  if (f) std::fclose(f);
  return read && std::memcmp(head, sync, sizeof sync) == 0;
}

// The name an ISO 9660 directory gives a file of the folder: upper case, no version.
std::string iso_key(const fs::path& relative) {
  std::string key = relative.generic_string();
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

struct RawFile {
  fs::path path;
  std::uintmax_t sectors;
};

// The folder's files of raw sectors by their ISO names.
std::map<std::string, RawFile> raw_files_of(const fs::path& folder) {
  std::map<std::string, RawFile> raw;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && raw_sector_file(it->path()))
      raw[iso_key(fs::relative(it->path(), folder))] = {it->path(), fs::file_size(it->path()) / kRawSector};
  return raw;
}

// A copy of the folder for xorriso in which each raw-sector file is a placeholder of 2048 zero
// bytes per sector.
bool stage(const fs::path& folder, const fs::path& staged, const std::map<std::string, RawFile>& raw) {
  std::error_code ec;
  fs::remove_all(staged, ec);
  fs::create_directories(staged, ec);
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), folder);
    if (it->is_directory()) {
      fs::create_directories(staged / relative, ec);
    } else if (auto r = raw.find(iso_key(relative)); r != raw.end()) {
      std::FILE* f = std::fopen((staged / relative).string().c_str(), "wb");
      static const char zero[kUserSector] = {};
      bool ok = f != nullptr;
      for (std::uintmax_t i = 0; ok && i < r->second.sectors; ++i) ok = std::fwrite(zero, 1, sizeof zero, f) == sizeof zero;
      if (!f || std::fclose(f) != 0 || !ok) return false;
    } else {
      fs::copy_file(it->path(), staged / relative, ec);
    }
    if (ec) return false;
  }
  return !ec;
}

bool read_sector(std::FILE* iso, unsigned lba, unsigned char* out) {
  return std::fseek(iso, static_cast<long>(lba) * static_cast<long>(kUserSector), SEEK_SET) == 0 &&
         std::fread(out, 1, kUserSector, iso) == kUserSector;
}

unsigned le32(const unsigned char* b) { return b[0] | b[1] << 8 | b[2] << 16 | unsigned(b[3]) << 24; }

// Walks the image's directories from the root and notes the first sector of every file that is
// one of the raw files.
void find_raw_files(std::FILE* iso, unsigned extent, unsigned size, const std::string& prefix,
                    const std::map<std::string, RawFile>& raw, std::map<unsigned, const RawFile*>* at, int depth = 0) {
  if (depth > 8) return;
  unsigned char sector[kUserSector];
  for (unsigned s = 0; s < (size + kUserSector - 1) / kUserSector; ++s) {
    if (!read_sector(iso, extent + s, sector)) return;
    // Records do not cross a sector; a zero length ends the sector's records.
    for (std::size_t pos = 0; pos + 33 <= kUserSector && sector[pos] != 0; pos += sector[pos]) {
      const unsigned name_length = sector[pos + 32];
      if (pos + 33 + name_length > kUserSector) break;
      std::string name(reinterpret_cast<const char*>(sector + pos + 33), name_length);
      if (name_length == 1 && (name[0] == 0 || name[0] == 1)) continue;  // the folder itself, its parent
      if (const std::size_t version = name.find(';'); version != std::string::npos) name.resize(version);
      if (sector[pos + 25] & 2) {
        find_raw_files(iso, le32(sector + pos + 2), le32(sector + pos + 10), prefix + name + "/", raw, at, depth + 1);
        if (!read_sector(iso, extent + s, sector)) return;
      } else if (auto found = raw.find(prefix + name); found != raw.end()) {
        (*at)[le32(sector + pos + 2)] = &found->second;
      }
    }
  }
}

// The EDC of a Mode 2 sector whose code lies at `at`, over its subheader and data (from byte 16).
void put_edc(unsigned char* raw, std::size_t at) {
  const unsigned e = edc(raw + 16, at - 16);
  for (int i = 0; i < 4; ++i) raw[at + i] = static_cast<unsigned char>(e >> (8 * i));
}

void set_address(unsigned char* raw, unsigned lba) {
  const unsigned p = lba + 150;
  raw[12] = bcd(p / 4500);
  raw[13] = bcd(p / 75 % 60);
  raw[14] = bcd(p % 75);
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
  // With files of raw sectors, xorriso reads a copy of the folder in which they are placeholders.
  const std::map<std::string, RawFile> raw_files = raw_files_of(folder);
  const fs::path staged = output + ".folder.part";
  if (!raw_files.empty()) {
    if (!stage(folder, staged, raw_files)) {
      std::fprintf(stderr, "make_ps1_disc: cannot copy %s to %s\n", folder.c_str(), staged.string().c_str());
      return 1;
    }
    folder = staged.string();
  }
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
  std::FILE* in = std::fopen(iso.c_str(), "rb");
  std::FILE* out = std::fopen(output.c_str(), "wb");
  if (!in || !out) {
    std::fprintf(stderr, "make_ps1_disc: cannot open %s or %s\n", iso.c_str(), output.c_str());
    return 1;
  }
  std::map<unsigned, const RawFile*> raw_at;
  unsigned char user[kUserSector];
  if (!raw_files.empty() && read_sector(in, 16, user))
    find_raw_files(in, le32(user + 156 + 2), le32(user + 156 + 10), "", raw_files, &raw_at);
  if (raw_at.size() != raw_files.size()) {
    std::fprintf(stderr, "make_ps1_disc: %zu of the %zu files of raw sectors are not found in the image\n",
                 raw_files.size() - raw_at.size(), raw_files.size());
    return 1;
  }
  std::fseek(in, 0, SEEK_SET);
  std::vector<unsigned char> raw(kRawSector);
  unsigned lba = 0;
  while (std::fread(user, 1, sizeof user, in) == sizeof user) {
    if (auto file = raw_at.find(lba); file != raw_at.end()) {
      // A file of raw sectors goes in whole in place of its placeholder, each sector's address
      // where it lands.
      std::FILE* f = std::fopen(file->second->path.string().c_str(), "rb");
      for (std::uintmax_t i = 0; i < file->second->sectors; ++i, ++lba) {
        if (!f || std::fread(raw.data(), 1, kRawSector, f) != kRawSector ||
            (i > 0 && std::fread(user, 1, sizeof user, in) != sizeof user)) {
          std::fprintf(stderr, "make_ps1_disc: cannot read %s\n", file->second->path.string().c_str());
          return 1;
        }
        set_address(raw.data(), lba);
        if (raw[15] == 2 && !(raw[18] & 0x20)) put_edc(raw.data(), 2072);
        if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) {
          std::fprintf(stderr, "make_ps1_disc: cannot write %s\n", output.c_str());
          return 1;
        }
      }
      if (f) std::fclose(f);
      continue;
    }
    std::fill(raw.begin(), raw.end(), 0);
    raw[0] = 0;
    std::memset(&raw[1], 0xFF, 10);
    raw[11] = 0;
    set_address(raw.data(), lba);
    raw[15] = 2;  // Mode 2
    unsigned char sub[4] = {0, 0, 0x08, 0};  // file, channel, submode (data), coding
    std::memcpy(&raw[16], sub, 4);
    std::memcpy(&raw[20], sub, 4);
    std::memcpy(&raw[24], user, sizeof user);
    put_edc(raw.data(), 2072);
    if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) {
      std::fprintf(stderr, "make_ps1_disc: cannot write %s\n", output.c_str());
      return 1;
    }
    ++lba;
  }
  std::fclose(in);
  std::fclose(out);
  std::remove(iso.c_str());
  std::error_code ec;
  fs::remove_all(staged, ec);
  return 0;
}
