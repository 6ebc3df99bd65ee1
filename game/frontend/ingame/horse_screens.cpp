// HORSE turns: the results screen works out the next turn from this one while it shows the
// outcome (set, push, switch, a letter or the lost game), and the turn screen says whose turn
// it is. Front_Update commits the next turn on accept or when the screen's countdown runs out.
#include <cstdio>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/frontend/ingame/display_text.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/play/career/career.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/static_constructors.h"

using namespace ingame_text;

namespace {

// Slots of GHorseNextTurn. NEXT_LETTERS is the first of two, so the second player's letter count
// sits in slot 5, the last of the array.
enum : s32 { NEXT_PHASE = 0, NEXT_PLAYER = 1, NEXT_TARGET = 2, NEXT_START = 3, NEXT_LETTERS = 4 };
enum : s32 { PHASE_SET = 0, PHASE_MATCH = 1, PHASE_LOST = 2 };
// The text grows by kGrow per draw, so a step starting at 0 reaches 384 after 12 draws and 512
// after 16.
constexpr s32 kGrow = 32, kLargest = 512, kLetterLineLargest = 384, kSettleSteps = 45;
constexpr s32 kLetterSound = 42;
constexpr Rgb kFirstPlayer{80, 80, 128}, kSecondPlayer{128, 80, 80}, kLost{255, 48, 48};

Rgb player_colour() { return HorseTurn == 0 ? kFirstPlayer : kSecondPlayer; }

void line(s32 y, const char* format, s32 value) {
  char text[40];
  std::snprintf(text, sizeof text, format, value);
  text_at(256, y, text);
}

// Leaves its scale set, so callers go back to 256 before drawing ordinary text.
void scaled_at(s32 y, const char* text, s32 scale) {
  Mess_SetScale(scale);
  text_at(256, y, text);
}

// Two lines through the falling-letters effect; the screen waits while letters still fall.
void falling_lines(const char* first, s32 first_scale, const char* second) {
  FallingTextEffect* effect = &GHorseFallingText;
  // This runs on every draw; the flag keeps the sound from starting again each time.
  if (!GHorseSoundDone) {
    front_sound(kLetterSound);
    GHorseSoundDone = 1;
  }
  FallingTextEffect_Update(effect);
  FallingTextEffect_SetScale(effect, static_cast<u16>(first_scale));
  FallingTextEffect_Enable(effect, true);
  text_at(256, 152, first);
  FallingTextEffect_Enable(effect, false);
  FallingTextEffect_SetScale(effect, kLargest);
  FallingTextEffect_Enable(effect, true);
  text_at(256, 188, second);
  FallingTextEffect_Enable(effect, false);
  // Setting the countdown back on each draw means the 45 steps only start to run once the last
  // letter has landed.
  if (FallingTextEffect_CharsFalling(effect)) GHorseResultTimer = kSettleSteps;
}

bool vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// Grows the two lines until GHorseGameOver is set, then hands the same lines to the falling
// effect.
void lost_game(const char* word) {
  const char* first = vowel(word[0]) ? "YOU ARE AN" : "YOU ARE A";
  GHorseNextTurn[NEXT_PHASE] = PHASE_LOST;
  if (!GHorseGameOver) {
    GHorseShowStep = GHorseShowStep + kGrow;
    // The red comes one draw after full size: 480 grows to 512 and passes, then 544 is cut back to
    // 512 and coloured.
    if (GHorseShowStep > kLargest) {
      GHorseShowStep = kLargest;
      colour(kLost);
    }
    scaled_at(152, first, GHorseShowStep);
    scaled_at(188, word, GHorseShowStep < kLargest ? GHorseShowStep : kLargest);
    Mess_SetScale(256);
    GHorseResultTimer = kSettleSteps;
    Front_PrintCentredPrompt(TEXT_CONTINUE);
    return;
  }
  falling_lines(first, kLargest, word);
}

void got_letter(char letter) {
  const char text[2] = {letter, 0};
  // Below full size the lines still grow; from 512 on, the falling effect takes over.
  if (GHorseShowStep <= kLargest - 1) {
    GHorseShowStep = GHorseShowStep + kGrow > kLargest ? kLargest : GHorseShowStep + kGrow;
    scaled_at(152, "You get the letter", GHorseShowStep < kLetterLineLargest ? GHorseShowStep : kLetterLineLargest);
    scaled_at(188, text, GHorseShowStep);
    Mess_SetScale(256);
    GHorseResultTimer = kSettleSteps;
  } else {
    falling_lines("You get the letter", kLetterLineLargest, text);
  }
  // The start index wraps round: with 3 restarts, index 2 goes to 0. A count of 0 skips the
  // modulo, which would divide by zero.
  GHorseNextTurn[NEXT_START] = HorseRestartNameCount > 0 ? (GHorseStartIndex + 1) % HorseRestartNameCount : 0;
  GHorseNextTurn[NEXT_PHASE] = PHASE_SET;
}

// The word being played, at most its stored length and the buffer's.
s32 word_length() {
  const s32 n = CareerData.horse_length;
  return n < 0 ? 0 : n > HORSE_WORD_MAX ? HORSE_WORD_MAX : n;
}

}  // namespace

// Every draw rebuilds the next turn from the current one and leaves the current phase, player,
// target and letters alone, so a missed score adds one letter however many frames the screen stays
// up.
void Front_DisplayHorseResults() {
  s32* next = GHorseNextTurn;
  next[NEXT_PHASE] = GHorsePhase;
  next[NEXT_PLAYER] = HorseTurn;
  next[NEXT_TARGET] = GHorseTarget;
  next[NEXT_START] = GHorseStartIndex;
  next[NEXT_LETTERS] = GHorseLetters[0];
  next[NEXT_LETTERS + 1] = GHorseLetters[1];
  const s32 other = HorseTurn == 0 ? 1 : 0;
  const s32 score = Skater1 ? Skater1->panel.points_to_count : 0;
  colour(player_colour());
  Mess_SetTextJustify(0);
  if (GHorsePhase == PHASE_SET) {
    // A score of 0 keeps the copied PHASE_SET, so the other player sets a score instead of
    // matching one.
    next[NEXT_TARGET] = score;
    next[NEXT_PLAYER] = other;
    if (score) {
      line(80, "SCORE SET AT %d", score);
      next[NEXT_PHASE] = PHASE_MATCH;
    } else {
      text_at(256, 80, "NO SCORE   SWITCH");
    }
  } else {
    line(80, "GOING FOR %d", GHorseTarget);
    line(104, "YOU SCORED %d", score);
    // With a target of 500, scoring 500 keeps the target, 700 makes 700 the new target, and 300
    // costs a letter.
    const u32 got = static_cast<u32>(score), wanted = static_cast<u32>(GHorseTarget);
    if (got == wanted) {
      text_at(256, 128, "PUSH");
      next[NEXT_PLAYER] = other;
    } else if (got > wanted) {
      text_at(256, 128, "SWITCH");
      next[NEXT_PLAYER] = other;
      next[NEXT_TARGET] = score;
    } else {
      s32& letters = next[NEXT_LETTERS + (HorseTurn == 0 ? 0 : 1)];
      const s32 had = letters;
      letters = had + 1;
      // Zero-filled with one spare place, so the copied word stays terminated even at
      // HORSE_WORD_MAX letters.
      char word[HORSE_WORD_MAX + 1] = {};
      const s32 length = word_length();
      for (s32 i = 0; i < length && CareerData.horse_word[i]; ++i) word[i] = CareerData.horse_word[i];
      // With a five-letter word, a player who had 4 letters now has 5 and loses; one who had 1
      // gets word[1]. A loss leaves NEXT_PLAYER on the loser.
      if (letters >= length) {
        lost_game(word);
      } else {
        got_letter(had >= 0 && had < length ? word[had] : ' ');
        next[NEXT_PLAYER] = other;
      }
    }
  }
  Mess_SetScale(256);
  // Passes the next turn's counts, so a letter just earned is counted before the turn is
  // committed.
  Horse_DisplayWords(&next[NEXT_LETTERS]);
}

// Reads only the committed turn and prepares nothing, unlike the results screen.
void Front_DisplayHorseTurn() {
  colour(player_colour());
  Mess_SetTextJustify(0);
  const bool second = HorseTurn != 0;
  if (GHorsePhase == PHASE_SET) {
    text_at(256, 120, second ? "PLAYER 2 SET SCORE" : "PLAYER 1 SET SCORE");
  } else {
    text_at(256, 120, second ? "PLAYER 2 MATCH" : "PLAYER 1 MATCH");
    line(140, "%d", GHorseTarget);
  }
  Horse_DisplayWords(GHorseLetters);
  Front_PrintCentredPrompt(TEXT_CONTINUE);
}

namespace {

// The front end's start-up makes the falling-letters effect in its static record.
void HorseFallingText_StaticInit() { FallingTextEffect_FallingTextEffect(&GHorseFallingText); }

}  // namespace

// Registers the constructor call for start-up, ahead of the screens that draw through the effect.
PSX_STATIC_INIT(HorseFallingText_StaticInit);

// Acts on the same record falling_lines draws with, so it resets the letters of both the lost game
// and a single letter.
void Front_HorseFallingTextInit() { FallingTextEffect_init(&GHorseFallingText); }
s32 Front_HorseFallingTextCharsFalling() { return FallingTextEffect_CharsFalling(&GHorseFallingText); }
