// The virtual CD drive: the state the libcd replacements and the stream pump share, the mounts
// that give host files ranges of virtual sector addresses, and sector reads of the virtual disc.
// Main thread only.
#pragma once

#include <cstdio>

#include "media/cd/cd_records.h"
#include "media/cd/disc_image.h"
#include "runtime/core/types.h"
#include "runtime/host/host.h"

// ---- drive state ----------------------------------------------------------------------------
inline constexpr u8 CD_MODE_SIZE_2340 = 0x20;  // CdRead copies 2340 bytes a sector
inline constexpr u8 CD_MODE_XA = 0x40;         // XA audio play
inline constexpr u8 CD_MODE_DOUBLE = 0x80;     // 150 sectors a second instead of 75
inline constexpr u8 CD_STATUS_STANDBY = 2;     // motor on, no error, lid closed: always

struct CdDriveState {
  u32 lba;                // the next sector a read or the stream takes
  u8 mode;                // last Setmode or stream-start mode
  bool streaming;         // the stream pump steps it each tick
  bool xa;                // CD_MODE_XA was set when the stream started
  bool position_changed;  // a Setloc or seek moved `lba` since the last stream start
  u32 sector_budget;      // the stream pump's sub-tick sector accumulator
  u32 read_result;        // what CdReadSync returns
  u32 read_callback;      // PS1 address called by CdRead when set (nothing sets it)
  u32 callback_word;      // stored by CdSetCallback
};
extern CdDriveState cd_drive;

// ---- mounts ---------------------------------------------------------------------------------
struct SfdReader;  // the film reader of the stream pump

inline constexpr u32 CD_MOUNTS_MAX = 256;
inline constexpr u32 CD_MOUNT_FIRST_LBA = 283500;  // 63 minutes: past any PS1 disc's data

struct CdMount {
  char path[HOST_PATH_MAX];  // full host path, compared case-insensitively
  std::FILE* file;           // open for reading while the process runs
  u32 first_lba;
  u32 sectors;               // file size / 2352
  bool film;                 // the path ends in ".sfd": read by its film reader, not by sector
  SfdReader* film_reader;    // opened by the stream pump on the first stream from this mount
  u32 film_lba;              // the position the stream pump last derived from the film reader
};

// Gives a host file its own range of LBAs for the process's life (the same file, by any
// spelling, keeps its first range). False when the path does not fit, the table is full, the
// file cannot be opened or no positions are left.
bool cd_mount_file(const char* path, u32* first_lba, u32* sectors);
// Mounts the playlist's song at the top of the positions, apart from the files above: the song
// mounted before it (if another) is unmounted first, its file, film reader and positions given
// back. False when the path does not fit, the file cannot be opened or the song does not fit
// the positions left.
bool cd_mount_song(const char* path, u32* first_lba, u32* sectors);
CdMount* cd_song_mount();  // null when no song is mounted
// The mount whose range holds the LBA (the first match), or null.
CdMount* cd_mount_at(u32 lba);
// Its path, or null.
const char* cd_mount_name(u32 lba);
u32 cd_mount_count();           // the files' mounts, not the song's
CdMount* cd_mount(u32 index);  // index < cd_mount_count()
// The LBA the next mount would start at (for tests and the stream pump's reports).
u32 cd_next_mount_lba();
// For tests: closes every mount (the song's too) and empties the table.
void cd_mounts_reset();

// ---- sectors ----------------------------------------------------------------------------------
// One 2352-byte sector of the virtual disc: from the mount holding the LBA (film mounts fail),
// else from the PS1 image. Positions among the mounts that no file holds (past a file's end)
// fail without looking at the image.
bool cd_read_raw_sector(u32 lba, u8* sector);

// ---- positions --------------------------------------------------------------------------------
CdPosition cd_lba_to_position(u32 lba);
u32 cd_position_to_lba(const CdPosition& position);

// ---- streaming --------------------------------------------------------------------------------
// Starts the stream at the current LBA; `caller` names the call in the trace ("CdRead2", "CdlReadS").
void cd_stream_start(u8 mode, const char* caller);
// Stops a running stream ("stream stopped at lba %u" in the trace).
void cd_stream_stop();

// ---- film clock -------------------------------------------------------------------------------
// Written by the stream pump each time a film mount starts or restarts feeding audio.
struct CdFilmClock {
  CdMount* film;       // the current film mount, or null
  u32 rate;            // its audio sample rate, 0 until its first audio was decoded
  u64 start_consumed;  // stream frames consumed + still queued when the film's audio began
};
extern CdFilmClock cd_film_clock_state;
// Seconds of film audio played at this LBA's film, 0 when it is not the current film.
long double cd_film_clock(u32 lba);
