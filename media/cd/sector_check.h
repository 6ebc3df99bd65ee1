// Whether a raw sector of the disc image holds the data its mastering wrote: every data sector
// carries an error-detection code (EDC, a CRC-32 over its subheader and data) that a bad read
// or a damaged image no longer matches. Extraction checks each sector it copies, so that no
// file of the Data folder is ever written from a damaged one. Its header holds the sector's
// address, which the EDC of a Mode 2 sector does not cover: a sector copied to another place of
// the image keeps a good EDC, and only its address tells.
#pragma once

#include "runtime/core/types.h"

// The CD-ROM EDC of `size` bytes: the CRC of the polynomial
// (x^16 + x^15 + x^2 + 1)(x^16 + x^2 + x + 1), least significant bit first, from 0.
u32 cd_edc(const u8* data, u32 size);

enum class SectorDamage {
  None,         // intact (or a Form 2 sector that carries no EDC)
  NotData,      // its mode byte is neither 1 nor 2: an empty or unreadable sector
  EdcMismatch,  // its data no longer match its EDC
  WrongPlace,   // intact, but its header gives it another address than where it lies
};
// Checks one 2352-byte sector: Mode 1 by the EDC over bytes 0-2063; Mode 2 Form 1 by the EDC
// over its subheader and 2048 data bytes; Mode 2 Form 2 by the EDC over its subheader and 2324
// bytes, unless its EDC field is 0 (the disc then gives none).
SectorDamage cd_sector_damage(const u8* sector);
// The same for the sector read at `lba` of an image, whose header must also give that address
// (minute, second and frame of lba + 150, in BCD).
SectorDamage cd_sector_damage_at(const u8* sector, u32 lba);
// The damage in a few words for a message ("its data do not match its error-detection code").
const char* cd_sector_damage_text(SectorDamage damage);
