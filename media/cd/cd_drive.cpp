// Drive state, positions, stream start and the film clock.
#include "media/cd/cd_drive.h"

#include "media/spu/spu.h"
#include "media/xa/xa_decode.h"
#include "runtime/log/log.h"

CdDriveState cd_drive;
CdFilmClock cd_film_clock_state;

static u8 to_bcd(u32 v) { return static_cast<u8>((v / 10) << 4 | (v % 10)); }
static u32 from_bcd(u8 v) { return (v >> 4) * 10u + (v & 15u); }

// With p = 4650 the result is minute 0x01, second 0x02, sector 0x00. The tens of minutes may pass
// 9: 100 minutes becomes 0xA0, which from_bcd still reads as 100, so the round trip holds up to
// minute 159.
CdPosition cd_lba_to_position(u32 lba) {
  u32 p = lba + CD_POSITION_BIAS;
  CdPosition pos;
  pos.minute = static_cast<u8>((p / 45000) << 4 | (p / 4500 % 10));
  pos.second = to_bcd(p / 75 % 60);
  pos.sector = to_bcd(p % 75);
  pos.zero = 0;
  return pos;
}

u32 cd_position_to_lba(const CdPosition& pos) {
  return (from_bcd(pos.minute) * 60 + from_bcd(pos.second)) * 75 + from_bcd(pos.sector) - CD_POSITION_BIAS;
}

void cd_stream_start(u8 mode, const char* caller) {
  cd_drive.mode = mode;
  cd_drive.xa = (mode & CD_MODE_XA) != 0;
  // A stream resumed where it stopped keeps the decoder's history; only a moved position clears
  // it.
  if (cd_drive.position_changed) xa_reset();
  cd_drive.position_changed = false;
  cd_drive.streaming = true;
  cd_drive.sector_budget = 0;
  trace_line("%s: stream from lba %u (mode %02x%s)", caller, cd_drive.lba, mode, cd_drive.xa ? ", XA" : "");
}

void cd_stream_stop() {
  if (cd_drive.streaming) trace_line("stream stopped at lba %u", cd_drive.lba);
  cd_drive.streaming = false;
}

long double cd_film_clock(u32 lba) {
  const CdFilmClock& c = cd_film_clock_state;
  if (!c.film || c.rate == 0 || cd_mount_at(lba) != c.film) return 0;
  u64 consumed = spu_stream_consumed();
  // Sound queued before the film may still be playing; without this test the unsigned subtraction
  // would wrap. With start 1000 and rate 44100, 45100 consumed frames give 1 second.
  if (consumed < c.start_consumed) return 0;
  return static_cast<long double>(consumed - c.start_consumed) / c.rate;
}
