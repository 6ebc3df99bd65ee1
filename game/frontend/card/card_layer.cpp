// The card layer over the host's save files: writing a career or a replay, loading the selected
// save and checking it, the save counter and the newest career at start-up, the disc's demo
// replays, the card status and the card library's start.
#include <cstring>

#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/heap/heap.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/ingame.h"
#include "game/play/career/career.h"
#include "game/play/replay/replay.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/bios_events.h"
#include "runtime/bios/card_library.h"
#include "runtime/log/log.h"
#include "runtime/saves/saves.h"

namespace {

// Four more s16 setup words follow directly, and Card_GetReplayInfoFromCD reads them relative to
// this offset.
constexpr u32 kPlayersAt = CARD_HEAD_BYTES + 44;  // s16 of the replay header
// 2094 is the offset of save_counter inside the career data, so it has to move with that
// structure's layout.
constexpr u32 kSaveCounterAt = IMAGE_DATA_AT + 2094;
// The wheel and truck counts are exclusive limits for reset_above: 0 to 14 and 0 to 2 pass.
// kMediumTrucks is the replacement value, not a limit.
constexpr s32 kWheels = 15, kTrucks = 3, kMediumTrucks = 1;
constexpr s32 kHorseLength = 5;
constexpr char kHorseWord[] = "HORSE";

constexpr u32 kCardSoftware = 0xf4000001, kCardHardware = 0xf0000011;
constexpr u32 kEventSpecs[4] = {0x4, 0x8000, 0x100, 0x2000};
constexpr u32 kEventMode = 0x2000;

// An address of 0 means the player has no replay buffer and becomes a null pointer, which
// Card_Write tests before building anything.
u8* replay_image(s32 player) {
  const u32 buffer = VideoInfo[player].buffer;
  return buffer ? psx_ptr<u8>(buffer) : nullptr;
}

// Copied byte by byte, so the offset needs no alignment.
u16 stored_checksum(const u8* image) {
  u16 v;
  std::memcpy(&v, image + CHECKSUM_AT, sizeof v);
  return v;
}
void store_checksum(u8* image, u16 v) { std::memcpy(image + CHECKSUM_AT, &v, sizeof v); }

s16 header_s16(const u8* image, u32 at) {
  s16 v;
  std::memcpy(&v, image + at, sizeof v);
  return v;
}

const char* listed_name(s32 slot) { return GSaveList + slot * SAVE_LIST_ENTRY; }

// The title prefix, then the save's name at its place, and the card file name's letters; the
// card file name of the type. What Card_Write and Card_FileExists build.
char* build_card_header(SCardHead* head, s32 type, s32 blocks) {
  // The icons and the file name follow the type argument, but the place of the name follows
  // GSaveAction. The two must agree when this is called.
  const bool career = type == FILE_TYPE_CAREER;
  Card_SetHeader(head, blocks, career ? GCareerIconPalette : GReplayIconPalette, career ? GCareerIcon : GReplayIcon);
  char* base = reinterpret_cast<char*>(head);
  Front_SetSJISName(base + (GSaveAction == SAVE_ACTION_CAREER ? CAREER_NAME_AT : REPLAY_NAME_AT));
  char* file = career ? GCardFileName : GReplayFileName;
  // Comes after the name is set, because the letters of the file name are worked out from the
  // title.
  SetSJISChecksum(base + offsetof(SCardHead, title), file + CARD_FILE_LETTERS_AT);
  return file;
}

// The selected career save in a heap block of one image, checked; null when it cannot be had.
u8* load_career_image(const char* name) {
  // Card_Load takes no name and reads the selected save, so the selection is changed here and
  // stays changed on return. The caller owns the returned block and must free it with Mem_Delete.
  Card_SetSelectedFile(name);
  auto* block = static_cast<u8*>(at::Mem_NewX(CAREER_IMAGE_BYTES, 1, 1));
  if (!block) return nullptr;
  if (at::Card_Load(FILE_TYPE_CAREER, block, nullptr) != 0) {
    at::Mem_Delete(block);
    return nullptr;
  }
  return block;
}

u16 save_counter_of(const u8* image) {
  u16 v;
  std::memcpy(&v, image + kSaveCounterAt, sizeof v);
  return v;
}

// A game file read whole into a heap block (whole sectors), and the bytes it holds; null (logged)
// when it is missing.
u8* load_game_file(const char* name, u32* size) {
  // The result of the open is also the size of the block, and anything below 1 counts as missing.
  // The size handed back is the smaller of this and fileio_opened_size(), so callers must compare
  // it with what they need before reading at an offset.
  const s32 n = at::FileIO_Open(name);
  if (n < 1) {
    log_line("card: %s is missing", name);
    return nullptr;
  }
  auto* block = static_cast<u8*>(at::Mem_NewX(u32(n), 1, 1));
  if (!block) return nullptr;
  at::FileIO_Load(block);
  at::FileIO_Sync();
  *size = fileio_opened_size() < u32(n) ? fileio_opened_size() : u32(n);
  return block;
}

// The limit is exclusive: with limit 15 a value of 15 is replaced and 14 stays. The result is
// added to a count by the caller, one for each replaced value.
template <class T>
bool reset_above(T& v, s32 limit, T value) {
  if (s32(v) < limit) return false;
  v = value;
  return true;
}

}  // namespace

void Front_SetSaveAction(s32 action) { GSaveAction = action; }

void Front_SetLoadAction(s32 action) { GLoadAction = action; }
PSX_C(0x80011628, "Front_SetLoadAction", Front_SetLoadAction);

// Overwrites the previous listing, so a slot number is good only until the next call.
// Card_GetNextSaveNumber and Card_LoadNewestCareer list again too.
s32 card_list_saves(s32 kind) { return saves_list(kind, GSaveList, reinterpret_cast<u32*>(GSaveListKinds)); }

// Returns 0 when the save was written and 1 on failure. A career save also needs player one's
// replay buffer, since its headers are built at the start of it and overwrite what was there. The
// spans begin after the card header, which is not written; Card_Load makes it again from the name.
s32 Card_Write(s32 type, s32 blocks) {
  SyncToGoodState();
  if (type != FILE_TYPE_CAREER && type != FILE_TYPE_REPLAY) return 1;
  u8* image1 = replay_image(0);
  if (!image1) {
    log_line("card: no replay buffer to build the save in; not saved");
    return 1;
  }
  SaveSpan spans[4];
  s32 count = 0;
  const u16 old_counter = CareerData.save_counter;
  if (type == FILE_TYPE_CAREER) {
    // The counter must be in CareerData before the checksum is taken, because it is part of the
    // summed bytes. Finding it loads the listed careers one by one, which also replaces the save
    // listing and the selected save.
    Card_GetNextSaveNumber();
    CareerData.save_counter = static_cast<u16>(GNextSaveNumber);
    Video_SetHeader(reinterpret_cast<SVideoHead*>(image1 + CARD_HEAD_BYTES), 0);
    build_card_header(reinterpret_cast<SCardHead*>(image1), type, blocks);
    store_checksum(image1, CalcChecksum(&CareerData, CAREER_DATA_BYTES));
    spans[count++] = {psx_addr(image1 + CARD_HEAD_BYTES), VIDEO_HEAD_BYTES};
    spans[count++] = {psx_addr(&CareerData), CAREER_DATA_BYTES};
  } else {
    // The second image takes part only in a two-player game and only if that player has a buffer.
    u8* images[2] = {image1, NumPlayers == 2 ? replay_image(1) : nullptr};
    for (s32 p = 0; p < 2; ++p)
      if (images[p]) Video_SetHeader(reinterpret_cast<SVideoHead*>(images[p] + CARD_HEAD_BYTES), p);
    build_card_header(reinterpret_cast<SCardHead*>(image1), type, blocks);
    for (u8* image : images) {
      if (!image) continue;
      // Each image carries a checksum over its own data. With two images this loop fills all four
      // spans, header then data for each player.
      store_checksum(image, CalcChecksum(image + IMAGE_DATA_AT, REPLAY_DATA_BYTES));
      spans[count++] = {psx_addr(image + CARD_HEAD_BYTES), VIDEO_HEAD_BYTES};
      spans[count++] = {psx_addr(image + IMAGE_DATA_AT), REPLAY_DATA_BYTES};
    }
  }
  const s32 kind = type == FILE_TYPE_CAREER ? SAVE_CAREER : SAVE_REPLAY;
  if (saves_write(kind, GNameEntry, count, spans)) return 0;
  CareerData.save_counter = old_counter;  // the career in memory stays as it was
  return 1;
}

// Loads the save selected through Card_SetSelectedFile, and returns 0 on success and 1 on failure.
// image1 is required and image2 may be null. When the checksum fails the images already hold the
// rejected bytes, so a caller may use them only after a 0.
s32 Card_Load(s32 type, u8* image1, u8* image2) {
  u32 size = 0;
  switch (type) {
    case FILE_TYPE_CAREER: size = CAREER_IMAGE_BYTES; break;
    case FILE_TYPE_REPLAY: size = REPLAY_IMAGE_BYTES; break;
    case FILE_TYPE_REPLAY_HEADER: size = IMAGE_DATA_AT; break;
    default: return 1;
  }
  if (!image1) return 1;
  u8* images[2] = {image1, image2};
  SaveSpan spans[2];
  s32 count = 0;
  // Each span starts past the card header and is shorter by its size, matching what Card_Write
  // stores. The start of each image is filled in afterwards from the save's name.
  for (u8* image : images)
    if (image) spans[count++] = {psx_addr(image + CARD_HEAD_BYTES), size - CARD_HEAD_BYTES};
  const char* name = saves_selected_name();
  if (!saves_load(type == FILE_TYPE_CAREER ? SAVE_CAREER : SAVE_REPLAY, name, count, spans)) return 1;
  for (u8* image : images)
    if (image) saves_fill_card_header(image, type != FILE_TYPE_CAREER, name);
  // A header load brings in no data, so there is nothing to sum.
  if (type == FILE_TYPE_REPLAY_HEADER) return 0;
  const u32 data = type == FILE_TYPE_CAREER ? CAREER_DATA_BYTES : REPLAY_DATA_BYTES;
  for (u8* image : images) {
    if (!image) continue;
    if (CalcChecksum(image + IMAGE_DATA_AT, data) != stored_checksum(image)) {
      log_line("card: the save %s fails its checksum", name);
      return 1;
    }
  }
  return 0;
}
PSX_C(0x800149f4, "Card_Load", Card_Load);

// The existence test itself uses only the type and GNameEntry. Building the header in a scratch
// block has a lasting effect all the same: it refreshes the letters of the card file name for that
// type.
bool Card_FileExists(s32 type) {
  SCardHead scratch;
  build_card_header(&scratch, type, 1);
  return saves_exists(type == FILE_TYPE_CAREER ? SAVE_CAREER : SAVE_REPLAY, GNameEntry);
}

void Card_SetSelectedFile(const char* name) { saves_set_selected_name(name); }

// The header is made from the name rather than read from the save, and its layout follows
// saves_selected_type(). The result is always 0.
s32 Card_ReadFileHeader(const char* name, SCardHead* head) {
  saves_fill_card_header(reinterpret_cast<u8*>(head), saves_selected_type() == SAVE_REPLAY, name);
  return 0;
}

// Gives one more than the highest counter among the careers that load and pass their checksum, or
// 0 when there are none. Counters 3, 7 and 5 raise it to 4, then 8, and the 5 leaves it at 8.
void Card_GetNextSaveNumber() {
  GNextSaveNumber = 0;
  card_list_saves(SAVE_CAREER);
  for (s32 slot = 0; slot < SAVES_LISTED; ++slot) {
    if (GSaveListKinds[slot] != SAVE_CAREER) continue;
    u8* block = load_career_image(listed_name(slot));
    if (!block) continue;
    const s32 counter = save_counter_of(block);
    if (counter >= GNextSaveNumber) GNextSaveNumber = counter + 1;
    at::Mem_Delete(block);
  }
}

// A matching checksum shows only that the bytes are as they were written, not that the values are
// in range. This must therefore run after each copy into CareerData; values within their limits
// are left alone.
void card_check_loaded_career() {
  SCareerData& c = CareerData;
  s32 reset = 0;
  for (s32 p = 0; p < 2; ++p) {
    reset += reset_above<u8>(c.skater[p], ROSTER_ROWS, 0);
    reset += reset_above<u8>(c.deck[p], ROSTER_BOARDS, 0);
    reset += reset_above<u8>(c.wheels[p], kWheels, 0);
    reset += reset_above<u8>(c.trucks[p], kTrucks, kMediumTrucks);
  }
  reset += reset_above<u8>(c.level_cursor, LEVEL_COUNT, 0);
  // These go to the nearer end of the range instead of a default: -3 becomes 0, and anything above
  // PREF_LEVEL_MAX becomes PREF_LEVEL_MAX.
  for (s32* level : {&c.sfx_level, &c.music_level}) {
    if (*level >= 0 && *level <= PREF_LEVEL_MAX) continue;
    *level = *level < 0 ? 0 : PREF_LEVEL_MAX;
    ++reset;
  }
  // Length and word are replaced together so that they keep agreeing: 5 and "HORSE", with zeros
  // behind it.
  if (c.horse_length < 0 || c.horse_length > HORSE_WORD_MAX) {
    c.horse_length = kHorseLength;
    std::memset(c.horse_word, 0, sizeof c.horse_word);
    std::memcpy(c.horse_word, kHorseWord, kHorseLength);
    ++reset;
  }
  // The terminators here and in the initials are forced whatever was loaded, and are not counted
  // as resets.
  c.horse_word[HORSE_WORD_MAX] = 0;
  for (auto& table : c.high_scores)
    for (SHighScoreEntry& e : table) {
      reset += reset_above<u8>(e.skater, ROSTER_ROWS, 0);
      e.initials[3] = 0;
    }
  c.default_initials[3] = 0;
  if (reset) log_line("card: %d values of the loaded career were out of range and were reset", reset);
}

// Starts from a fresh career, then takes over each readable save whose counter is not below the
// one in CareerData. With equal counters the later slot wins. Returns 1 when a career was taken
// and 0 when none was.
s32 Card_LoadNewestCareer() {
  at::Career_Init();
  card_list_saves(SAVE_CAREER);
  char taken[SAVE_NAME_MAX + 1] = {};
  bool took = false;
  for (s32 slot = 0; slot < SAVES_LISTED; ++slot) {
    if (GSaveListKinds[slot] != SAVE_CAREER) continue;
    u8* block = load_career_image(listed_name(slot));
    if (!block) continue;
    GCareerLoaded = 1;
    GCareerSaved = 0;
    if (save_counter_of(block) >= CareerData.save_counter) {
      std::memcpy(&CareerData, block + IMAGE_DATA_AT, CAREER_CLEARED_BYTES);
      card_check_loaded_career();
      std::memset(GLoadedCareerName, 0, sizeof GLoadedCareerName);
      Front_ExtractASCIINameFromSJIS(reinterpret_cast<const char*>(block + CAREER_NAME_AT), GLoadedCareerName);
      // The buffer has one byte more than is ever copied and starts zeroed, so the name stays
      // terminated even at full length.
      std::strncpy(taken, listed_name(slot), SAVE_NAME_MAX);
      took = true;
    }
    at::Mem_Delete(block);
  }
  if (!took) return 0;
  // The loop leaves the last career it tried selected, so the selection is put back on the one
  // taken.
  Card_SetSelectedFile(taken);
  Options_GetPreferences();
  Options_SetPreferences();
  return 1;
}

// Returns the number of players in the replay's header. A missing file or one too short for a
// header gives 0, with the setup words cleared to -1.
s32 Card_GetReplayInfoFromCD(const char* name) {
  u32 size = 0;
  u8* block = load_game_file(name, &size);
  if (block && size < IMAGE_DATA_AT) log_line("card: %s holds %u bytes, too few for a replay header", name, size);
  if (!block || size < IMAGE_DATA_AT) {
    if (block) at::Mem_Delete(block);
    Front_ClearGVideoRestartData();
    return 0;
  }
  ReplayPlayers = header_s16(block, kPlayersAt);
  // The setup words follow the player count: i = 0 reads at kPlayersAt + 2 and i = 3 at kPlayersAt
  // + 8.
  for (s32 i = 0; i < 4; ++i) ReplaySetup[i] = header_s16(block, kPlayersAt + 2 + 2 * u32(i));
  std::memcpy(&VideoInfo[0].frame_count, block + REPLAY_FRAME_COUNT_AT, sizeof(s32));
  std::memcpy(VideoInfo[0].highlights, block + REPLAY_HIGHLIGHTS_AT, sizeof VideoInfo[0].highlights);
  at::Mem_Delete(block);
  return ReplayPlayers;
}

// Returns 0 on success and 1 when the file is missing or too short. image1 is filled before the
// two-player size test, so it may be overwritten even when the result is 1.
s32 Card_LoadReplayFromCD(u8* image1, u8* image2, const char* name) {
  if (!image1) return 1;
  u32 size = 0;
  u8* block = load_game_file(name, &size);
  if (!block) return 1;
  if (size < REPLAY_IMAGE_BYTES) {
    log_line("card: %s holds %u bytes, less than a replay", name, size);
    at::Mem_Delete(block);
    return 1;
  }
  std::memcpy(image1, block, REPLAY_IMAGE_BYTES);
  // The second half is wanted only when the header says two players and the caller gave an image
  // for it. The file then has to hold two whole images, one after the other.
  const bool second = image2 && header_s16(image1, kPlayersAt) == 2;
  if (second && size < 2 * REPLAY_IMAGE_BYTES) {
    log_line("card: %s holds %u bytes, less than a two-player replay", name, size);
    at::Mem_Delete(block);
    return 1;
  }
  if (second) std::memcpy(image2, block + REPLAY_IMAGE_BYTES, REPLAY_IMAGE_BYTES);
  at::Mem_Delete(block);
  const u8* images[2] = {image1, second ? image2 : nullptr};
  // A mismatch is only logged and the replay still counts as loaded, unlike in Card_Load.
  for (s32 p = 0; p < 2; ++p)
    if (images[p] && CalcChecksum(images[p] + IMAGE_DATA_AT, REPLAY_DATA_BYTES) != stored_checksum(images[p]))
      log_line("\nChecksum error for %dP in Card_LoadReplayFromCD()", p + 1);
  return 0;
}
PSX_C(0x80014c74, "Card_LoadReplayFromCD", Card_LoadReplayFromCD);

// Reports status 1 at once, whatever the arguments. The listing states of the memory-card screens
// wait for exactly this value, so they go on at their next step.
s32 Card_CheckStatus(s32, s32) {
  GCardStatus = 1;
  return 1;
}

s32 SyncToGoodState() {
  GCardStatus = 1;
  return 0;
}

// The card library is started before its events are opened. OpenEvent is called inside a critical
// section, and the events are enabled only once all eight handles are stored.
void Card_Init(s32 mode) {
  at::InitCARD(mode);
  at::StartCARD();
  at::_bu_init();
  at::EnterCriticalSection();
  // Handles 0 to 3 belong to the software class and 4 to 7 to the hardware class, in the same
  // order of specs: 0x100 is at 2 and at 6.
  for (s32 i = 0; i < 4; ++i) {
    GCardEvents[i] = at::OpenEvent(kCardSoftware, kEventSpecs[i], kEventMode, 0);
    GCardEvents[4 + i] = at::OpenEvent(kCardHardware, kEventSpecs[i], kEventMode, 0);
  }
  at::ExitCriticalSection();
  for (u32 handle : GCardEvents) at::EnableEvent(handle);
}
PSX_C(0x80014d5c, "Card_Init", Card_Init);

// Zero players with every setup word at -1 is the state left behind when a replay header could not
// be used.
void Front_ClearGVideoRestartData() {
  ReplayPlayers = 0;
  for (s32& word : ReplaySetup) word = -1;
}
