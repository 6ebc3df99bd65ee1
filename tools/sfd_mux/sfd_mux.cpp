// sfd_mux: packs an MPEG-1 video elementary stream and an ADX audio stream into an MPEG-1
// program stream the way the films are laid out: packs of one packet each, video on stream
// 0xE0, audio on 0xC0, a "Sofdec" private stream 2 packet up front (which also tells ffmpeg
// that the audio is ADX), the two streams interleaved by their progress, and an end code.
//
//   sfd_mux [options] video.m1v audio.adx|- out.sfd
//     --payload N       payload bytes per packet (default 2016)
//     --mpeg2-packs     MPEG-2 pack headers with 3 stuffing bytes
//     --decoy-streams   also packets of streams 0xC1 and 0xE1 holding junk
//     --no-end-code     leave out the final end code
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool read_whole(const char* path, Bytes* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out->insert(out->end(), chunk, chunk + n);
  std::fclose(f);
  return true;
}

struct Muxer {
  Bytes out;
  bool mpeg2 = false;
  unsigned long long scr = 0;  // 90 kHz

  void put(unsigned v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back((unsigned char)(v >> (i * 8)));
  }
  void timestamp(unsigned prefix, unsigned long long t) {
    out.push_back((unsigned char)(prefix << 4 | ((t >> 29) & 0x0E) | 1));
    put(unsigned(((t >> 14) & 0xFFFE) | 1), 2);
    put(unsigned(((t << 1) & 0xFFFE) | 1), 2);
  }
  void pack() {
    put(0x000001BA, 4);
    if (mpeg2) {
      const unsigned long long s = scr;
      out.push_back((unsigned char)(0x44 | ((s >> 27) & 0x38) | ((s >> 28) & 3)));
      out.push_back((unsigned char)(s >> 20));
      out.push_back((unsigned char)(((s >> 12) & 0xF8) | 4 | ((s >> 13) & 3)));
      out.push_back((unsigned char)(s >> 5));
      out.push_back((unsigned char)(((s << 3) & 0xF8) | 4));
      out.push_back(1);  // SCR extension 0, marker
      put((25200 << 2) | 3, 3);  // mux rate, markers
      out.push_back(0xF8 | 3);   // reserved, 3 stuffing bytes
      put(0xFFFFFF, 3);
    } else {
      timestamp(2, scr);
      put(0x800001 | (1260 << 1), 3);  // marker, mux rate (50-byte units), marker
    }
    scr += 1800;
  }
  void system_header() {
    put(0x000001BB, 4);
    put(12, 2);
    put(0x800001 | (1260 << 1), 3);
    out.push_back(1 << 2);        // audio bound 1, fixed 0, CSPS 0
    out.push_back(0xE1);          // audio and video locked, marker, video bound 1
    out.push_back(0xFF);
    out.push_back(0xE0);
    put(0xE000 | (1 << 13) | 46, 2);  // video: scale 1024, 46 units
    out.push_back(0xC0);
    put(0xC000 | 32, 2);              // audio: scale 128, 32 units
  }
  void packet(unsigned id, const unsigned char* data, size_t n, bool first, unsigned long long pts) {
    Bytes header;
    if (id == 0xBF) {
      // private stream 2: no packet header
    } else if (first) {
      header.push_back(id == 0xE0 ? 0x60 : 0x40);  // STD buffer scale and size
      header.push_back(id == 0xE0 ? 46 : 32);
      Bytes saved;
      saved.swap(out);
      timestamp(2, pts);
      header.insert(header.end(), out.begin(), out.end());
      out.swap(saved);
    } else {
      header.push_back(0x0F);
    }
    put(0x00000100 | id, 4);
    put(unsigned(header.size() + n), 2);
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), data, data + n);
  }
};

}  // namespace

int main(int argc, char** argv) {
  size_t payload = 2016;
  bool mpeg2 = false, decoys = false, end_code = true;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--payload") && i + 1 < argc) payload = std::strtoul(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--mpeg2-packs")) mpeg2 = true;
    else if (!std::strcmp(argv[i], "--decoy-streams")) decoys = true;
    else if (!std::strcmp(argv[i], "--no-end-code")) end_code = false;
    else files.push_back(argv[i]);
  }
  if (files.size() != 3 || payload == 0 || payload > 65000) {
    std::fprintf(stderr, "usage: sfd_mux [--payload N] [--mpeg2-packs] [--decoy-streams] [--no-end-code] "
                         "video.m1v audio.adx|- out.sfd\n");
    return 2;
  }
  Bytes video, audio;
  if (!read_whole(files[0], &video)) {
    std::fprintf(stderr, "sfd_mux: cannot read %s\n", files[0]);
    return 1;
  }
  if (std::strcmp(files[1], "-") && !read_whole(files[1], &audio)) {
    std::fprintf(stderr, "sfd_mux: cannot read %s\n", files[1]);
    return 1;
  }

  Muxer m;
  m.mpeg2 = mpeg2;
  m.pack();
  m.system_header();
  const char sofdec[] = "SofdecStream (c)CRI test film";
  m.packet(0xBF, reinterpret_cast<const unsigned char*>(sofdec), sizeof sofdec - 1, false, 0);
  const unsigned char junk[64] = {0, 0, 1, 0xB3, 0xFF, 0xFF, 0xFF, 0xFF};
  size_t v = 0, a = 0;
  int packets = 0;
  while (v < video.size() || a < audio.size()) {
    // The stream that is further behind in its share of bytes goes next.
    const double vp = video.empty() ? 2.0 : double(v) / double(video.size());
    const double ap = audio.empty() ? 2.0 : double(a) / double(audio.size());
    const bool take_video = v < video.size() && (a >= audio.size() || vp <= ap);
    Bytes& s = take_video ? video : audio;
    size_t& at = take_video ? v : a;
    const size_t n = std::min(payload, s.size() - at);
    m.pack();
    m.packet(take_video ? 0xE0 : 0xC0, s.data() + at, n, at == 0, 45000);
    at += n;
    if (decoys && ++packets % 5 == 0) {
      m.pack();
      m.packet(packets % 10 ? 0xC1 : 0xE1, junk, sizeof junk, false, 0);
    }
  }
  if (end_code) m.put(0x000001B9, 4);

  std::FILE* f = std::fopen(files[2], "wb");
  if (!f || std::fwrite(m.out.data(), 1, m.out.size(), f) != m.out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "sfd_mux: cannot write %s\n", files[2]);
    return 1;
  }
  return 0;
}
