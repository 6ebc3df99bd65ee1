// make_psx_exe OUTPUT [fault]
// Writes a synthetic PS-X EXE shaped like the game's: loaded at 0x80010000 with 0xCD000 bytes
// of text, the stack size word 0x8000 at 0x800d0544, the RAM size word 0x800000 at
// 0x800d0548 and the end-of-data word 0x800dc950 at 0x800dc94c (where the game's heap begins). Marker words let tests see what start-up kept and cleared:
//   0x80010100 = 0x600df00d (data that survives), 0x800d3000 = 0xbadbadba (uninitialised data,
//   which start-up clears). A fault makes it fail one check: magic, address, size, stack, ram, short.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_psx_exe OUTPUT [magic|address|size|stack|ram|short]\n");
    return 2;
  }
  std::string fault = argc > 2 ? argv[2] : "";
  const unsigned base = 0x80010000, text = 0xCD000;
  std::vector<unsigned char> exe(0x800 + text, 0);
  auto put = [&](unsigned offset, unsigned v) { std::memcpy(&exe[offset], &v, 4); };
  auto at = [&](unsigned address) { return 0x800 + (address - base); };
  std::memcpy(exe.data(), fault == "magic" ? "PS-X EXF" : "PS-X EXE", 8);
  put(0x10, 0x80026D44);                                 // pc0
  put(0x14, 0x800D1080);                                 // gp0
  put(0x18, fault == "address" ? 0x80020000 : base);     // t_addr
  put(0x1C, fault == "size" ? text - 0x800 : text);      // t_size
  put(0x30, 0x801FFFF0);                                 // s_addr
  std::memcpy(&exe[0x4C], "Sony Computer Entertainment Inc. for North America area", 55);
  put(at(0x800D0544), fault == "stack" ? 0x4000 : 0x8000);
  put(at(0x800D0548), fault == "ram" ? 0x200000 : 0x800000);
  put(at(0x800DC94C), 0x800DC950);
  put(at(0x80010100), 0x600DF00D);
  put(at(0x800D3000), 0xBADBADBA);
  if (fault == "short") exe.resize(exe.size() / 2);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(exe.data(), 1, exe.size(), out) != exe.size()) {
    std::fprintf(stderr, "make_psx_exe: cannot write %s\n", argv[1]);
    return 1;
  }
  std::fclose(out);
  return 0;
}
