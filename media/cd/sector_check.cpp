/*
 * Judges a raw sector by what it carries. The mode byte and, in Mode 2, the submode select which
 * bytes a table-driven CRC covers and where the stored value lies. The address is compared only
 * once that check has passed, so a mismatch of the data is reported ahead of a wrong place.
 */
#include "media/cd/sector_check.h"


namespace {

// The polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bits reversed.
constexpr u32 EDC_POLYNOMIAL = 0xD8018001u;

struct EdcTable {
  u32 entry[256];
  constexpr EdcTable() : entry() {
    for (u32 i = 0; i < 256; ++i) {
      u32 e = i;
      // Runs one byte through the CRC bit by bit, at compile time, so that cd_edc needs one lookup
      // per byte.
      for (int k = 0; k < 8; ++k) e = (e >> 1) ^ ((e & 1) ? EDC_POLYNOMIAL : 0u);
      entry[i] = e;
    }
  }
};
constexpr EdcTable edc_table;

constexpr u32 MODE1_EDC_AT = 2064;         // over bytes 0-2063: sync, header and data
constexpr u32 FORM1_EDC_AT = 2072;         // over bytes 16-2071: subheader and data
constexpr u32 FORM2_EDC_AT = 2348;         // over bytes 16-2347
constexpr u32 SUBHEADER_AT = 16;
constexpr u8 SUBMODE_FORM2 = 0x20;

u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

u32 cd_edc(const u8* data, u32 size) {
  u32 e = 0;
  for (u32 i = 0; i < size; ++i) e = (e >> 8) ^ edc_table.entry[(e ^ data[i]) & 0xFF];
  return e;
}

SectorDamage cd_sector_damage(const u8* sector) {
  const u8 mode = sector[15];
  if (mode == 1)
    return cd_edc(sector, MODE1_EDC_AT) == le32(sector + MODE1_EDC_AT) ? SectorDamage::None : SectorDamage::EdcMismatch;
  if (mode != 2) return SectorDamage::NotData;
  // The submode byte (bit 5: Form 2) is stored twice; the EDC covers both copies.
  const bool form2 = (sector[18] & SUBMODE_FORM2) != 0;
  // The code directly follows the bytes it covers, so its offset also gives their length: 2072 -
  // 16 = 2056 bytes for Form 1, 2348 - 16 = 2332 for Form 2.
  const u32 at = form2 ? FORM2_EDC_AT : FORM1_EDC_AT;
  const u32 stored = le32(sector + at);
  if (form2 && stored == 0) return SectorDamage::None;
  return cd_edc(sector + SUBHEADER_AT, at - SUBHEADER_AT) == stored ? SectorDamage::None : SectorDamage::EdcMismatch;
}

SectorDamage cd_sector_damage_at(const u8* sector, u32 lba) {
  const SectorDamage damage = cd_sector_damage(sector);
  if (damage != SectorDamage::None) return damage;
  // LBA 16 gives 166, which is 0 minutes, 2 seconds and 16 frames: header bytes 00 02 16 in
  // hexadecimal.
  const u32 p = lba + 150;
  // Minutes from 100 on use tens digits above 9: 159 becomes 0xF9.
  const auto bcd = [](u32 v) { return static_cast<u8>((v / 10) << 4 | v % 10); };
  const bool here = sector[12] == bcd(p / 4500) && sector[13] == bcd(p / 75 % 60) && sector[14] == bcd(p % 75);
  return here ? SectorDamage::None : SectorDamage::WrongPlace;
}

const char* cd_sector_damage_text(SectorDamage damage) {
  switch (damage) {
    case SectorDamage::None: return "it is intact";
    case SectorDamage::NotData: return "it holds no data sector";
    case SectorDamage::EdcMismatch: return "its data do not match its error-detection code";
    case SectorDamage::WrongPlace: return "it is a sector of another place on the disc";
  }
  return "";
}
