// Writer of Dreamcast .kat sound banks: a u32 record count, 44-byte sample records (kind, data
// offset, data size, rate, loop flag, bits, id = program x 1000 + tone, loop start and end in
// bytes, 8 unused bytes), then the sample data (8-bit signed or 16-bit signed little-endian).
#pragma once

#include <cstdint>
#include <vector>

struct KatSampleSpec {
  std::uint32_t id = 0;
  std::uint32_t rate = 22050;
  std::uint32_t bits = 16;           // 8: each value's high byte is written
  bool loop = false;
  std::uint32_t loop_start = 0;      // in samples (written in bytes)
  std::uint32_t loop_end = 0;
  std::uint32_t kind = 1;
  std::vector<std::int16_t> samples;
};

// The file. `count` replaces the record count when it is not -1 (a damaged bank says more).
std::vector<std::uint8_t> kat_build(const std::vector<KatSampleSpec>& samples, std::int64_t count = -1);
// A square wave: `period` samples per cycle, `count` samples, +-amplitude.
std::vector<std::int16_t> kat_square(std::uint32_t period, std::uint32_t count, std::int16_t amplitude);
