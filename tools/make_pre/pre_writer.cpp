/*
 * Builds a pack by appending to one string; padding goes by the whole string's length, which
 * aligns each field because every entry starts at a multiple of 4.
 */
#include "tools/make_pre/pre_writer.h"

namespace pre {

namespace {

void put32(std::string& out, unsigned v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
void pad4(std::string& out) {
  while (out.size() % 4) out += '\0';
}

}  // namespace

std::string write_pack(const std::vector<File>& files) { return write_pack(files, Fault::none); }

std::string write_pack(const std::vector<File>& files, Fault fault) {
  std::string out;
  put32(out, unsigned(files.size()) + (fault == Fault::count_too_high ? 3u : 0u));
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& [name, bytes] = files[i];
    const bool last = i + 1 == files.size();
    if (last && fault == Fault::name_unended) {
      out += name;
      return out;
    }
    out += name;
    // The zero goes in before the padding, so a name of 8 characters takes 12 bytes.
    out += '\0';
    pad4(out);
    // The size counts the data alone, without the zeros that pad4 adds after it.
    put32(out, unsigned(bytes.size()) + (last && fault == Fault::size_past_end ? 4096u : 0u));
    out += bytes;
    pad4(out);
  }
  return out;
}

}  // namespace pre
