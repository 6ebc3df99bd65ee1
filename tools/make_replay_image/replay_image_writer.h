// Writer of replay images: for each player 24,576 bytes, a 512-byte PS1 card header (the
// replay title's Shift-JIS prefix and name), the replay header (frames, five highlights,
// players, skaters, level, game mode, the checksum of the image's last 23,936 bytes, the career
// flags) and the frame-record stream, which starts 64 bytes into the 128 the header takes in a
// save, where the replay buffer keeps it. The disc's demo replays are such images, one per
// player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ReplayHighlight {
  std::int16_t first = 0, last = 0;
  std::int32_t score = 0;
};

struct ReplayImageSpec {
  std::int32_t frames = 0;
  ReplayHighlight highlights[5];
  std::int16_t players = 1;        // 1 or 2: one image each
  std::int16_t skater[2] = {0, 0}; // roster slots of player 1's and player 2's skaters
  std::int16_t level = 0;
  std::int16_t game_mode = 2;
  std::uint8_t career_flags = 0;
  std::string name = "DEMO";              // capitals and spaces
  std::vector<std::uint8_t> stream[2];    // each player's stream (from the buffer's stream start)
  bool wrong_checksum = false;            // store the checksum plus one
};

// The images of every player, one after another.
std::string replay_image_build(const ReplayImageSpec& spec);
// The synthetic disc's demo replays: one-player free skates of the first level, letter 'A' on,
// each the demo run (tools/make_replay_image/demo_run.h) recorded now; the letters take the
// kickflip run on skater 0 and the heelflip run on skater 1 in turn.
std::string replay_demo_file(char letter);
