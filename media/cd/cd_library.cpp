/*
 * Answers the game's libcd calls from the shared cd_drive state, each bound to its PS1 address.
 * CdSearchFile yields a position, CdControl makes it the current LBA, and reading starts from
 * there. CdRead copies its sectors before returning, while CdRead2 and CdlReadS only mark a stream
 * as running for the stream pump to step. A location therefore has to be set before either kind of
 * read.
 */
#include "media/cd/cd_library.h"

#include <cstdio>
#include <cstring>

#include "media/cd/cd_drive.h"
#include "media/data/data_index.h"
#include "media/spu/spu.h"
#include "runtime/bind/psx_call.h"
#include "runtime/clock/vblank_clock.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"

CdPosition* CdIntToPos(int lba, CdPosition* position) {
  *position = cd_lba_to_position(static_cast<u32>(lba));
  return position;
}
PSX_HLE(0x800912bc, "CdIntToPos", CdIntToPos);

int CdPosToInt(CdPosition* position) { return static_cast<int>(cd_position_to_lba(*position)); }
PSX_HLE(0x800913c0, "CdPosToInt", CdPosToInt);

CdFileEntry* CdSearchFile(CdFileEntry* entry, const char* name) {
  u32 lba = 0, size = 0;
  char path[HOST_PATH_MAX];
  u32 first = 0, sectors = 0;
  // Host files win over the disc image. Mounting gives the file its own LBA range, so the position
  // returned here leads later reads to it.
  if (data_find_file(name, path, sizeof path) && cd_mount_file(path, &first, &sectors)) {
    lba = first;
    // The mount counts raw 2352-byte sectors, but the entry's size is in user bytes, so it is not
    // the host file's length.
    size = sectors * CD_USER_SIZE;
  } else if (!cd_disc_image_ready() || !iso9660_find(name, &lba, &size)) {
    // Without a disc image (or with a full mount table) a file is simply not there: the game
    // handles that, where ending the program would lose the play.
    log_line("CdSearchFile(%s): not found", name);
    return nullptr;
  }
  entry->position = cd_lba_to_position(lba);
  entry->size = size;
  // Only the part after the last backslash is kept, cut to 15 characters; a name without one is
  // taken from its start.
  const char* tail = std::strrchr(name, '\\');
  std::snprintf(entry->name, sizeof entry->name, "%.15s", tail ? tail + 1 : name);
  trace_line("CdSearchFile(%s) -> lba %u size %u", name, lba, size);
  return entry;
}
PSX_HLE(0x8009085c, "CdSearchFile", CdSearchFile);

static void set_location(const u8* parameter) {
  if (!parameter) return;
  u32 lba = CdPosToInt(reinterpret_cast<CdPosition*>(const_cast<u8*>(parameter)));
  // Set but not cleared here: moving away and back before the next stream start still counts as a
  // change.
  if (lba != cd_drive.lba) cd_drive.position_changed = true;
  cd_drive.lba = lba;
}

int CdControl(u8 command, u8* parameter, u8* result) {
  switch (command) {
    case CdlSetloc:
      set_location(parameter);
      break;
    case CdlStop:
    case CdlPause:
      cd_stream_stop();
      break;
    case CdlSeekL:
    case CdlSeekP:
      set_location(parameter);
      cd_stream_stop();
      break;
    case CdlMute:
    case CdlDemute:
      spu_stream_mute(command == CdlMute ? 1 : 0);
      break;
    case CdlSetmode:
      // Only recorded; a stream already running keeps the XA choice made at its start.
      if (parameter) cd_drive.mode = parameter[0];
      break;
    case CdlGetlocL:
      if (result) {
        CdPosition pos = cd_lba_to_position(cd_drive.lba);
        result[0] = pos.minute;
        result[1] = pos.second;
        result[2] = pos.sector;
      }
      // Returns early because the status byte written below would overwrite the minute in
      // result[0].
      return 1;
    case CdlReadS:
      cd_stream_start(cd_drive.mode, "CdlReadS");
      break;
    default:
      trace_line("CdControl(%d)", command);
      break;
  }
  if (result) result[0] = CD_STATUS_STANDBY;
  return 1;
}
PSX_HLE(0x8008f264, "CdControl", CdControl);

int CdControlB(u8 command, u8* parameter, u8* result) { return CdControl(command, parameter, result); }
PSX_HLE(0x8008f4d4, "CdControlB", CdControlB);

int CdControlF(u8 command, u8* parameter) { return CdControl(command, parameter, nullptr); }
PSX_HLE(0x8008f3a0, "CdControlF", CdControlF);

int CdInit() { return 1; }
PSX_HLE(0x80095b60, "CdInit", CdInit);

int CdRead(int sectors, u32* destination, int mode) {
  trace_line("CdRead(%d sectors at lba %u -> %08x, mode %02x)", sectors, cd_drive.lba, psx_addr(destination), mode);
  // The stream and this read advance the same LBA, so the stream is stopped first. The mode
  // argument applies to this read alone and leaves cd_drive.mode as it was.
  cd_stream_stop();
  u8 sector[CD_SECTOR_SIZE];
  u8* out = reinterpret_cast<u8*>(destination);
  bool whole = (mode & CD_MODE_SIZE_2340) != 0;
  u32 step = whole ? CD_SECTOR_2340 : CD_USER_SIZE;
  // The LBA and the destination slot advance even past a failed sector, so later sectors still
  // land at i * step and the drive ends at the start plus the sectors asked for.
  for (int i = 0; i < sectors; ++i, ++cd_drive.lba) {
    if (!cd_read_raw_sector(cd_drive.lba, sector)) continue;  // the destination keeps its bytes
    std::memcpy(out + static_cast<u32>(i) * step, sector + (whole ? CD_SECTOR_2340_OFFSET : CD_USER_OFFSET), step);
  }
  // Cleared before the callback, so a CdReadSync made inside it already returns 0.
  cd_drive.read_result = 0;
  if (cd_drive.read_callback) {
    static u8 callback_result[8];
    callback_result[0] = 2;
    psx_callee<void(int, u8*)>(cd_drive.read_callback)(2, callback_result);
  }
  return 1;
}
PSX_HLE(0x800958c0, "CdRead", CdRead);

int CdReadSync(int mode, u8* result) {
  // Pumped on each poll, before the answer, which is simply what CdRead left behind.
  vblank_pump();
  if (result) result[0] = CD_STATUS_STANDBY;
  return static_cast<int>(cd_drive.read_result);
}
PSX_HLE(0x80095a5c, "CdReadSync", CdReadSync);

int CdRead2(u32 mode) {
  // Only the low byte of the mode is kept, and it replaces the one set by CdlSetmode.
  cd_stream_start(static_cast<u8>(mode), "CdRead2");
  return 1;
}
PSX_HLE(0x8008f0ec, "CdRead2", CdRead2);

int CdMix(u8* volumes) {
  if (volumes) spu_cd_mix(volumes);
  return 1;
}
PSX_HLE(0x8008f620, "CdMix", CdMix);

u32 CdSetCallback(u32 callback) {
  // The old word is handed back so that a caller can restore it later.
  u32 previous = cd_drive.callback_word;
  cd_drive.callback_word = callback;
  return previous;
}
PSX_HLE(0x8008f208, "CdSetCallback", CdSetCallback);
