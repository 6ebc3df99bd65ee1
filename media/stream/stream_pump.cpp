#include "media/stream/stream_pump.h"

#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/film/sfd_reader.h"
#include "media/filmplay/film_playback.h"
#include "media/playlist/playlist.h"
#include "media/spu/spu.h"
#include "media/stream/stream_ring.h"
#include "media/xa/xa_decode.h"
#include "runtime/clock/tick_steps.h"
#include "runtime/log/log.h"

namespace {

constexpr u32 kSectorsPerTick = 60;  // the accumulator's unit: one tick at 60 Hz

u8 sector[CD_SECTOR_SIZE];
s16 xa_frames[XA_MAX_FRAMES * 2];
s16 film_frames[STREAM_FILM_CHUNK * 2];

// A film mount: its reader plays the film's audio and the position follows the reader.
void pump_film(CdMount& m) {
  if (!m.film_reader) {
    m.film_reader = sfd_open(m.path);
    if (!m.film_reader) {
      log_line("cannot read %s", m.path);
      cd_stream_stop();
      return;
    }
  }
  CdFilmClock& clock = cd_film_clock_state;
  if (m.film_lba != cd_drive.lba || clock.film != &m) {
    const u32 position = cd_drive.lba - m.first_lba;
    sfd_seek(m.film_reader, static_cast<s64>(position) * CD_SECTOR_SIZE);
    clock.film = &m;
    clock.rate = 0;
    // The clock starts when the first film frame queued from now on is played.
    clock.start_consumed = spu_stream_consumed() + static_cast<u64>(spu_stream_queued());
    trace_line("film %s from position %u", m.path, position);
  }
  while (cd_drive.xa && spu_stream_queued() <= STREAM_FILM_QUEUE_MAX) {
    u32 rate = 0;
    const u32 n = sfd_decode_audio(m.film_reader, film_frames, STREAM_FILM_CHUNK, &rate);
    if (n == 0) {
      trace_line("film %s: end of its audio", m.path);
      cd_stream_stop();
      cd_drive.lba = m.first_lba + m.sectors;
      m.film_lba = cd_drive.lba;
      playlist_song_finished();
      return;
    }
    clock.rate = rate;
    spu_stream_push(film_frames, static_cast<int>(n), static_cast<int>(rate));
  }
  u64 p = sfd_tell(m.film_reader) / CD_SECTOR_SIZE;
  if (p >= m.sectors) p = m.sectors - 1;
  cd_drive.lba = m.first_lba + static_cast<u32>(p);
  m.film_lba = cd_drive.lba;
}

void take_sector() {
  if (sector[15] != 2) return;
  if (sector[18] & 4) {
    // Every XA audio sector is played: there is no channel filter.
    if (!cd_drive.xa) return;
    int rate = 0;
    const int n = xa_decode_sector(sector, xa_frames, &rate);
    if (n > 0) spu_stream_push(xa_frames, n, rate);
    return;
  }
  u16 magic;
  std::memcpy(&magic, sector + STR_HEADER_OFFSET, 2);
  if (magic == STR_VIDEO_MAGIC && stream_ring.base != 0 && stream_ring.mask == 0) stream_ring_store_sector(sector);
}

}  // namespace

void cd_stream_pump() {
  if (!cd_drive.streaming) return;
  CdMount* m = cd_mount_at(cd_drive.lba);
  if (m && m->film) {
    pump_film(*m);
    return;
  }
  cd_drive.sector_budget += (cd_drive.mode & CD_MODE_DOUBLE) ? 150 : 75;
  while (cd_drive.sector_budget >= kSectorsPerTick) {
    cd_drive.sector_budget -= kSectorsPerTick;
    if (!cd_read_raw_sector(cd_drive.lba, sector)) {
      cd_stream_stop();  // the position stays on the sector that could not be read
      return;
    }
    cd_drive.lba += 1;
    take_sector();
  }
}
ZEPT_FILL_HOOK(tick_cd_stream, cd_stream_pump);

s32 cd_stream_busy() { return cd_drive.streaming || stream_ring_holds_frames() ? 1 : 0; }
// Film playback waits on the stream through it.
ZEPT_FILL_HOOK(movie_stream_busy, cd_stream_busy);
