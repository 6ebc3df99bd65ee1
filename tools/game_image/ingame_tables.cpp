// The in-game menus' data: the text table every in-game screen draws from, with "Tape
// Challenges" just before it, and the menu widgets' table the menus are made with.
#include "game/frontend/ingame/ingame.h"
#include "tools/game_image/game_image.h"

namespace {

// A text is found by its position, so inserting, removing or reordering one shifts the index of
// those after it. The list must hold exactly FRONT_TEXTS strings: a missing comma joins two
// neighbours and leaves a null at the end, which synthetic_string would pass to strlen. Repeated
// texts such as "accept" and "save failed" keep separate indices, and some sentences run over
// several entries, such as "A file by that" and "name already exists". Entries with %s or %d are
// format strings whose conversions must be kept.
constexpr const char* kTexts[FRONT_TEXTS] = {
    "End Game", "End Run", "No replay files", "No career files", "Save Career?", "A file by that",
    "name already exists", "S-K-A-T-E TAPE!", "HI SCORE TAPE!", "PRO SCORE TAPE!", "5 %s TAPE!", "HIDDEN TAPE!",
    "Enter name", "Press start", "Career mode", "Single session", "Two players", "Practice", "Autokick", "On",
    "Off", "Ollie", "Full Replay", "Highlights", "Save Replay", "Load Replay", "Exit", "Save Career", "Retry",
    "Restart Competition", "Level Select", "Equipment Select", "Watch replay", "Main Menu", "You got a tape!",
    "You got %d tapes!", "Statistics", "Total Score", "High Score", "Tapes Collected", "Tricks Landed", "Bails",
    "Best Combo", "None", "Best Combo - %d Tricks - %d Points", "Best Combo - %d Trick - %d Points",
    "Are you sure?", "Car plant", "Next Heat", "End Competition", "load completed", "save completed",
    "load failed", "save failed", "grind/slide", "grab trick", "flip trick", "flip trick/kick", "jump/ollie",
    "on <off>", "<on> off", "trick tips", "score display", "vibration", "the memory card in",
    "memory card slot 1", "is unformatted", "Formatting memory card", "Format failed", "Try again or insert",
    "A new memory card", "Format complete", "Return to competition", "Scroll %s for more choices", "up", "down",
    "up or down", "blue steals!", "red steals!", "%s high scores", "Play to:", "Change word", "Sound Levels",
    "SFX level: %d", "Music level: %d", "Skip track", "Back", "You get the letter", "Update save file",
    "Out of bounds!", "Nice one!", "You suck!", "Don't do drugs!",
    "X to exit   Square to pause   Circle to frame adv", "Paused", "Continue", "Save game ?", "Quit",
    "Please reinsert controller", "enter cheat", "go back", "select", "accept", "select level",
    "skip to restart", "accept", "cancel", "press any button", "yes", "no", "really quit ?", "options", "Empty",
    "Please insert a memory", "card in memory card", "slot 1 or press any", "button to cancel",
    "The memory card in", "memory card slot 1 is", "unformatted. Do you", "want to format it ?",
    "Are you sure you wish to", "format the memory card", "in memory card slot 1 ?", "formatting memory card",
    "do not remove", "memory card", "checking memory card", "reading memory card", "your memory card in",
    "memory card slot 1 is full", "insert a memory card with", "at least %d free block%s or delete",
    "%d block%s using the consoles", "internal memory card manager", "Select save slot to save",
    "to and press any button", "Okay to overwrite", "previously saved game", "in this save slot ?",
    "Now Saving data", "save failed", "format failed", "format completed", "memory card error",
    "select game to load", "insert memory card with", "saved game in memory", "card slot 1 or press any",
    "button to cancel", "T", "tape", "E", "S", "K", "A",
};

void seed_ingame() {
  // Stores PS1 addresses, not host pointers. Equal texts get the same address, so both "accept"
  // entries point to one copy. Seeding a second time yields the same addresses and writes the
  // characters again.
  for (u32 i = 0; i < FRONT_TEXTS; ++i) GFrontText[i] = synthetic_string(kTexts[i]);
  GFrontTextTapeChallenges = synthetic_string("Tape Challenges");
  GFrontUpdateArmed = 1;
  GHighScoreEntry = -1;  // no high-score entry made yet: the modes that make none read it
}

}  // namespace

// Registration only stores the function under "ingame" during static initialisation; the tables
// are written when game_image_seed("ingame") or game_image_seed_all() runs.
GAME_IMAGE_SEED("ingame", seed_ingame);
