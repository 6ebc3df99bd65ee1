// Writer of PS1 VAB sound banks: the 32-byte header ("pBAV", version 7, id, file size, program,
// tone and sample counts, master volume and pan), 128 program records of 16 bytes, 16 tone
// records of 32 bytes for each program, the 256-entry table of sample sizes in units of 8 bytes
// (entry 0 is 0), then the SPU ADPCM sample bodies, sample 1 first.
//
// The bodies are encoded with filter 0 and a shift per 28-sample block chosen so that a tone of
// whole steps of 4096 (a square wave of amplitude 4096 x n) decodes exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VabToneSpec {
  std::uint8_t centre_note = 60;
  std::uint8_t fine_tune = 0;
  std::uint16_t adsr1 = 0x80FF;  // attack at once, sustain at the top
  std::uint16_t adsr2 = 0x1FC0;  // sustain held, release of shift 0
  std::uint16_t sample = 1;      // sample number, 1 = the first body
};

struct VabProgramSpec {
  std::vector<VabToneSpec> tones;  // at most 16
};

struct VabBankSpec {
  std::uint32_t id = 0;
  std::vector<VabProgramSpec> programs;  // at most 128
  std::vector<std::string> bodies;       // SPU ADPCM, each a whole number of 16-byte blocks
};

// The file's bytes.
std::string vab_build(const VabBankSpec& bank);
// The byte offset of the sample bodies in a bank of `programs` programs: 2592 + 512 x programs.
std::uint32_t vab_body_offset(std::uint32_t programs);

// SPU ADPCM of 16-bit samples, padded to whole blocks of 28 samples; the last block ends the
// sample (flags 1), or with `loop` loops to the first (first block flags 4, last 3).
std::string adpcm_encode(const std::vector<std::int16_t>& samples, bool loop);
// The samples the SPU's decoder gives for a body (filters 0-4, shift nibbles 13-15 as 9), up to
// and including the block that ends it.
std::vector<std::int16_t> adpcm_decode(const std::string& body);

// A square wave: `period` samples per cycle (the first half high), `count` samples, +-amplitude.
std::vector<std::int16_t> vab_square(std::uint32_t period, std::uint32_t count, std::int16_t amplitude);

// The synthetic game's banks: "SHELL.VAB" and "SKATE2.VAB" (two programs of two square-wave
// tones each) and level 1's bank "LEV1.VAB" (one program, one tone). Empty for another name.
std::string vab_game_bank(const std::string& name);
// The square-wave period of sample `sample` (1-based) of a game bank, 0 when there is none.
std::uint32_t vab_game_bank_period(const std::string& name, std::uint32_t sample);
