#include "tools/make_mcs/mcs_writer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t kFrame = 128;
constexpr std::size_t kBlock = 8192;
constexpr std::size_t kDataAt = 640;

void put_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> mcs_sjis(const std::string& text) {
  std::vector<std::uint8_t> out;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(0x82);
      out.push_back(static_cast<std::uint8_t>(c + 31));
    } else if (c == '-') {
      out.push_back(0x81);
      out.push_back(0x5B);
    } else {
      out.push_back(0x81);
      out.push_back(0x40);
    }
  }
  return out;
}

std::vector<std::uint8_t> mcs_build(const McsSpec& spec) {
  const bool replay = spec.kind_letter == 'V';
  std::size_t needed = kDataAt - kFrame + spec.data.size();
  std::size_t payload = spec.payload_size ? spec.payload_size : (needed + kBlock - 1) / kBlock * kBlock;
  std::vector<std::uint8_t> file(kFrame + payload, 0);

  // Directory frame: first block of a file in use, its size, no next block, its name.
  std::uint8_t* frame = file.data();
  frame[0] = 0x51;
  put_le32(frame + 4, static_cast<std::uint32_t>((payload + kBlock - 1) / kBlock * kBlock));
  frame[8] = frame[9] = 0xFF;
  std::memcpy(frame + 10, "BAKVXM-04417ZEPT", 16);
  frame[26] = static_cast<std::uint8_t>(spec.kind_letter);
  std::memcpy(frame + 27, "00", 2);
  std::uint8_t check = 0;
  for (std::size_t i = 0; i < 127; ++i) check ^= frame[i];
  frame[127] = check;

  // Card header: "SC", one icon frame, the block count, the title (a prefix of 14 full-width
  // characters for a career and 13 for a replay, so the name starts at byte 32 or 30).
  std::vector<std::uint8_t> header(512, 0);
  header[0] = 'S';
  header[1] = 'C';
  header[2] = 0x11;
  header[3] = static_cast<std::uint8_t>((payload + kBlock - 1) / kBlock);
  std::vector<std::uint8_t> title = mcs_sjis(std::string(replay ? "ZEPT VIDEO - " : "ZEPT CAREER - ") + spec.name);
  std::copy_n(title.begin(), std::min<std::size_t>(title.size(), 64), header.begin() + 4);
  std::copy_n(header.begin(), std::min(header.size(), payload), file.begin() + kFrame);

  if (file.size() > kDataAt)
    std::copy_n(spec.data.begin(), std::min(spec.data.size(), file.size() - kDataAt), file.begin() + kDataAt);
  return file;
}
