// make_ps1_disc FOLDER OUTPUT.bin [--volume NAME]
// Builds an ISO 9660 image of FOLDER with xorriso, then wraps every 2048-byte sector into a raw
// 2352-byte CD-ROM XA Mode 2 Form 1 sector (sync, BCD header, subheader, user data, EDC; the
// ECC is left zero), as a PS1 disc image stores it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_ps1_disc FOLDER OUTPUT.bin [--volume NAME]\n");
    return 2;
  }
  std::string folder = argv[1], output = argv[2], volume = "ZEPTIVA";
  if (argc >= 5 && std::strcmp(argv[3], "--volume") == 0) volume = argv[4];
  std::string iso = output + ".iso.part";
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
  std::vector<unsigned char> raw(2352);
  unsigned char user[2048];
  unsigned lba = 0;
  while (std::fread(user, 1, sizeof user, in) == sizeof user) {
    std::fill(raw.begin(), raw.end(), 0);
    raw[0] = 0;
    std::memset(&raw[1], 0xFF, 10);
    raw[11] = 0;
    unsigned p = lba + 150;
    raw[12] = bcd(p / 4500);
    raw[13] = bcd(p / 75 % 60);
    raw[14] = bcd(p % 75);
    raw[15] = 2;  // Mode 2
    unsigned char sub[4] = {0, 0, 0x08, 0};  // file, channel, submode (data), coding
    std::memcpy(&raw[16], sub, 4);
    std::memcpy(&raw[20], sub, 4);
    std::memcpy(&raw[24], user, sizeof user);
    unsigned e = edc(&raw[16], 8 + 2048);
    for (int i = 0; i < 4; ++i) raw[2072 + i] = static_cast<unsigned char>(e >> (8 * i));
    if (std::fwrite(raw.data(), 1, raw.size(), out) != raw.size()) {
      std::fprintf(stderr, "make_ps1_disc: cannot write %s\n", output.c_str());
      return 1;
    }
    ++lba;
  }
  std::fclose(in);
  std::fclose(out);
  std::remove(iso.c_str());
  return 0;
}
