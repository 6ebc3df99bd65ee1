/*
 * Builds a replay as memory-card images, one per player, laid end to end in one string: header and
 * title, the replay's head, the recorded stream, and a checksum taken once the data is in place. A
 * demo file first runs the scripted skater through the recorder, then hands its frame count,
 * highlights and stream to the same builder.
 */
#include "tools/make_replay_image/replay_image_writer.h"

#include <cstring>

#include "game/frontend/card/card.h"
#include "game/play/replay/replay.h"
#include "tools/make_replay_image/demo_run.h"

namespace {

void put16(std::string& s, std::size_t at, std::int32_t v) {
  s[at] = static_cast<char>(v & 0xff);
  s[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// The card header's title: "ＺＥＰＴ　ＶＩＤＥＯ　ー　" and the name in full-width letters.
void put_title(std::string& s, const std::string& name) {
  static const std::uint8_t prefix[26] = {0x82, 0x79, 0x82, 0x64, 0x82, 0x6f, 0x82, 0x73, 0x81,
                                          0x40, 0x82, 0x75, 0x82, 0x68, 0x82, 0x63, 0x82, 0x64,
                                          0x82, 0x6e, 0x81, 0x40, 0x81, 0x5b, 0x81, 0x40};
  std::size_t at = 4;
  for (std::uint8_t b : prefix) s[at++] = static_cast<char>(b);
  // Ten characters at most, two bytes each: 'A' (0x41) becomes 0x82 0x60, and anything but a
  // capital, digits too, becomes the full-width space 0x81 0x40.
  for (std::size_t i = 0; i < name.size() && i < 10; ++i) {
    const char c = name[i];
    const bool letter = c >= 'A' && c <= 'Z';
    s[at++] = static_cast<char>(letter ? 0x82 : 0x81);
    s[at++] = static_cast<char>(letter ? c + 31 : 0x40);
  }
}

}  // namespace

std::string replay_image_build(const ReplayImageSpec& spec) {
  const int players = spec.players == 2 ? 2 : 1;
  std::string out;
  for (int p = 0; p < players; ++p) {
    std::string image(REPLAY_IMAGE_BYTES, '\0');
    image[0] = 'S';
    image[1] = 'C';
    image[2] = 0x11;
    image[3] = static_cast<char>(players == 2 ? 6 : 3);
    if (p == 0) put_title(image, spec.name);
    SVideoHead head{};
    head.frame_count = spec.frames;
    for (int i = 0; i < 5; ++i) head.highlights[i] = {spec.highlights[i].first, spec.highlights[i].last, spec.highlights[i].score};
    head.players = spec.players;
    head.skater = spec.skater[p];
    // Each image names its own player's skater first, so the second image holds the pair swapped.
    head.other_skater = spec.skater[1 - p];
    head.level = spec.level;
    head.game_mode = spec.game_mode;
    std::memcpy(&image[CARD_HEAD_BYTES], &head, sizeof head);
    image[CARD_HEAD_BYTES + sizeof head] = static_cast<char>(spec.career_flags);
    const auto& stream = spec.stream[p];
    const std::size_t room = REPLAY_IMAGE_BYTES - REPLAY_STREAM_AT;
    // A stream longer than the room is cut at the image's end; a shorter one leaves zeros behind
    // it.
    if (!stream.empty()) std::memcpy(&image[REPLAY_STREAM_AT], stream.data(), stream.size() < room ? stream.size() : room);
    // This must follow the writes of head and stream, or the sum would miss them.
    const u16 sum = CalcChecksum(image.data() + IMAGE_DATA_AT, REPLAY_DATA_BYTES);
    // A sum of 0xFFFF wraps to 0 here, so the wrong checksum still differs.
    put16(image, CHECKSUM_AT, spec.wrong_checksum ? u16(sum + 1) : sum);
    out += image;
  }
  return out;
}

std::string replay_demo_file(char letter) {
  // 'A' gives variant 0, 'B' variant 1, 'C' 0 again.
  const s32 variant = (letter - 'A') & 1;
  ReplayImageSpec spec;
  DemoStream run = demo_run_record(variant);
  spec.frames = run.frames;
  for (int i = 0; i < 5; ++i) spec.highlights[i] = {run.highlights[i].first, run.highlights[i].last, run.highlights[i].score};
  spec.stream[0] = std::move(run.bytes);
  spec.skater[0] = static_cast<std::int16_t>(variant);
  spec.name = std::string("DEMO ") + letter;
  return replay_image_build(spec);
}
