/*
 * Builds a sound bank in memory: the record table is sized up front, then each sample's data is
 * appended behind it as its record is filled in. A separate generator makes square-wave samples.
 */
#include "tools/make_kat/kat_writer.h"

namespace {

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> kat_build(const std::vector<KatSampleSpec>& samples, std::int64_t count) {
  const std::size_t records = samples.size();
  std::vector<std::uint8_t> out(4 + 44 * records, 0);
  put32(out, 0, count >= 0 ? static_cast<std::uint32_t>(count) : static_cast<std::uint32_t>(records));
  for (std::size_t i = 0; i < records; ++i) {
    const KatSampleSpec& s = samples[i];
    const std::uint32_t width = s.bits == 8 ? 1 : 2;
    const std::size_t at = 4 + 44 * i;
    put32(out, at, s.kind);
    // Taken before this sample's data is appended, so it is their start: 92 for the first of two
    // records.
    put32(out, at + 4, static_cast<std::uint32_t>(out.size()));
    put32(out, at + 8, static_cast<std::uint32_t>(s.samples.size() * width));
    put32(out, at + 12, s.rate);
    put32(out, at + 16, s.loop ? 1 : 0);
    put32(out, at + 20, s.bits);
    put32(out, at + 24, s.id);
    put32(out, at + 28, s.loop_start * width);
    put32(out, at + 32, s.loop_end * width);
    for (std::int16_t v : s.samples) {
      const std::uint16_t u = static_cast<std::uint16_t>(v);
      if (width == 1) {
        // The high byte keeps the sign: 12000 (0x2EE0) becomes 46, -12000 becomes -47.
        out.push_back(static_cast<std::uint8_t>(u >> 8));
      } else {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
      }
    }
  }
  return out;
}

// An odd period has the longer low part: 5 gives two high samples, then three low. Period 0 gives
// a constant -amplitude.
std::vector<std::int16_t> kat_square(std::uint32_t period, std::uint32_t count, std::int16_t amplitude) {
  std::vector<std::int16_t> s(count);
  for (std::uint32_t i = 0; i < count; ++i)
    s[i] = period && (i % period) < period / 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
  return s;
}
