// The drawing of the in-game menu codes, once per displayed frame over the world and the panel:
// menus, prompts, the tape award, results, the high-score table, the HORSE word, the sound
// levels, the cheat wobble and the attract demo's caption.
#include <cstdio>

#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/sound/sound.h"
#include "game/engine/text/text.h"
#include "game/engine/texture/texture.h"
#include "game/frontend/card/card.h"
#include "game/frontend/ingame/display_text.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/frontend/widgets/screen_helpers.h"
#include "game/frontend/widgets/widgets.h"
#include "game/play/career/career.h"
#include "game/play/competition/competition.h"
#include "game/play/panel/panel.h"
#include "game/play/pickups/pickups.h"
#include "game/world/bits/bits.h"
#include "gpu/geom/geom_tables.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/debug/drawn_text.h"

using namespace ingame_text;

namespace {

// Draws whatever screen the current menu code asks for: Front_Display switches on PausedStatus and
// calls one drawing function per screen. Those functions share the text module's justification and
// scale, which they change for a line and put back to 0 and 256 for the next caller. Several also
// move state as they draw: the cheat wobble, the sliding columns, the cursor's blink and the
// creation of the tape objects. They must therefore run once per displayed frame, not more.
// Buttons and changes of menu code are handled by the logic step, not here.
void display_menu(u32 slot) {
  if (CMenu* menu = Front_Menu(slot)) CMenu_Display(menu);
}

// A menu shown at a given first-line y.
void display_menu_at(u32 slot, s32 y) {
  if (CMenu* menu = Front_Menu(slot)) {
    menu->y = y;
    CMenu_Display(menu);
  }
}

void go_back_select() {
  prompt(92, Front_Text(TEXT_GO_BACK), Icon::back, 64);
  prompt(348, Front_Text(TEXT_SELECT), Icon::accept, 320);
}

void paused_sprite() {
  Gfx2DDepth = 1;
  if (GPausedSprite) Sprite_draw(psx_ptr<Sprite>(GPausedSprite), 128, 20, 1, -1, -1, -1);
}

// Uses the same limit of 10 as the logic's kIgnoreSteps, so a screen that tests it shows its menu
// or prompt only from the point where buttons count.
bool input_ignored() { return GMenuIgnoreFrames <= 10; }

// A column sliding by 30 per frame toward its resting x.
s32 slide_right(s32& x, s32 rest) { return x = x + 30 > rest ? rest : x + 30; }
// The mirror of slide_right: from 425 toward 410 the step to 395 would overshoot, so x becomes
// 410. Both store the new x as well as return it.
s32 slide_left(s32& x, s32 rest) { return x = x - 30 < rest ? rest : x - 30; }

void pause_menu() {
  paused_sprite();
  go_back_select();
  if (GCheatWobble != 0) {
    // Started at 32 by an accepted cheat and lowered before use, so the swing begins at 30 pixels
    // and is gone after 16 frames.
    GCheatWobble = GCheatWobble - 2;
    GCheatWobblePhase = GCheatWobblePhase + 690;
    // An odd starting value would step below zero; both values are then reset so the menu rests at
    // x 256.
    if (GCheatWobble < 0) GCheatWobble = GCheatWobblePhase = 0;
  }
  if (CMenu* menu = Front_Menu(GPauseMenu)) {
    // The cosine is scaled by 4096, so a full-scale value with a wobble of 30 puts the menu at x
    // 286.
    menu->x = 256 + sin_cos_of(GCheatWobblePhase).cos * GCheatWobble / 4096;
    CMenu_Display(menu);
  }
}

void question(s32 y, u32 text, s32 menu_y) {
  colour(kPrompt);
  text_at(256, y, text);
  display_menu_at(GYesNoMenu, menu_y);
  Front_PrintCentredPrompt(TEXT_SELECT);
}

// The tape award: the objects of the tapes this run gave, then the title and the prompt.
void tape_award() {
  // Chosen by the number of objects, then by object; the eight values go to Tape_Create in order.
  // A row for n objects fills only its first n entries, so the loop must not go past that count.
  static constexpr s32 kRows[5][5][8] = {
      {{0, 0, 140, 2304, -80, 0, 140, 1024}},
      {{-50, 0, 140, 2176, -80, -25, 140, 1024}, {50, 0, 140, 2176, -80, 25, 140, 1024}},
      {{0, 0, 140, 2304, -80, -40, 140, 1024},
       {-60, 0, 140, 1792, -80, 0, 140, 1024},
       {60, 0, 140, 1792, -80, 40, 140, 1024}},
      {{-45, -25, 140, 1792, -80, -50, 140, 1024},
       {45, -25, 140, 1792, -70, -20, 140, 1024},
       {-45, 25, 140, 1792, -80, 10, 140, 1024},
       {45, 25, 140, 1792, -70, 40, 140, 1024}},
      {{0, 0, 140, 2304, -80, -50, 140, 1024},
       {-55, -25, 140, 1536, -70, -25, 140, 1024},
       {55, -25, 140, 1536, -80, 0, 140, 1024},
       {-55, 25, 140, 1536, -70, 25, 140, 1024},
       {55, 25, 140, 1536, -80, 50, 140, 1024}},
  };
  if (!Skater1) return;
  const s32 n = Skater1->tapes_given;
  // The counter also counts a tape given twice: five objects at most, the title keeps n.
  const s32 objects = n < 0 ? 0 : n > 5 ? 5 : n;
  // An empty first slot means the objects are still to be made. The logic's tape_award destroys
  // them and zeroes the slots when the screen is left, which lets the next award make new ones.
  if (objects > 0 && GTapeAwardObjects[0] == 0) {
    front_sound(19);
    for (s32 i = 0; i < objects; ++i) {
      const s32* a = kRows[objects - 1][i];
      GTapeAwardObjects[i] = psx_addr(Tape_Create(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]));
    }
  }
  const s32 roster = Skater1->roster_row;
  // A roster row outside the career records counts as 0 tapes instead of reading past the array.
  const s32 total = roster >= 0 && roster < CAREER_SLOTS ? CareerData.records[roster].tapes : 0;
  for (s32 i = 0; i < objects; ++i) {
    CTape* tape = psx_ptr<CTape>(GTapeAwardObjects[i]);
    if (!tape) continue;
    // Numbers the new tapes after those held before this run: with a total of 7 and 2 given now,
    // the captions are 5 and 6.
    tape->caption = total - n + i;
    tape->place = i;
    CTape_AI(tape);
  }
  colour(kBody);
  CTape* first = psx_ptr<CTape>(GTapeAwardObjects[0]);
  if (CTape_DisplayTitle(first)) {
    char line[40];
    if (n == 1)
      std::snprintf(line, sizeof line, "%s", Front_Text(TEXT_GOT_TAPE));
    else
      std::snprintf(line, sizeof line, Front_Text(TEXT_GOT_TAPES), n);
    text_at(256, 40, line);
  }
  // The logic uses the same test before it takes accept, so the prompt and the button become
  // active together.
  if (CTape_DisplayContinueButton(first)) Front_PrintCentredPrompt(TEXT_CONTINUE);
}

// Leaves the text right-justified, so the caller has to set the justification again. A format with
// a single %d ignores b.
void number_right(s32 x, s32 y, const char* format, s32 a, s32 b = 0) {
  char line[48];
  std::snprintf(line, sizeof line, format, a, b);
  Mess_SetTextJustify(2);
  text_at(x, y, line);
}

void results_one_player() {
  CRindo* s = Skater1;
  if (!s) return;
  colour(kTitle);
  text_at(256, 40, TEXT_STATISTICS);
  colour(kBody);
  const bool career = GameMode == GAMEMODE_CAREER;
  // An index outside the tables falls back to table 0, so the high score below can be read in
  // every case.
  const s32 level = LevelIndex >= 0 && LevelIndex < HIGH_SCORE_TABLES ? LevelIndex : 0;
  struct Line {
    u32 label;
    s32 value, value2;
    const char* format;
  };
  const Line lines[5] = {
      {TEXT_TOTAL_SCORE, s32(s->panel.score), 0, "%d"},
      {TEXT_HIGH_SCORE, s32(CareerData.high_scores[level][0].score), 0, "%d"},
      {TEXT_TAPES_COLLECTED, career ? Career_LevelTapes() : 0, 5, "%d of %d"},
      {TEXT_TRICKS_LANDED, s->panel.tricks_landed, 0, "%d"},
      {TEXT_BAILS, s->panel.bails, 0, "%d"},
  };
  s32 y = 60;
  for (s32 i = 0; i < 5; ++i) {
    // Skipped before y moves on, so outside career mode the lines below close up. The column index
    // still follows i, so each line keeps its own sliding position.
    if (i == 2 && !career) continue;
    Mess_SetTextJustify(1);
    text_at(slide_right(GStatLeftX[i], 90), y, lines[i].label);
    number_right(slide_left(GStatRightX[i], 410), y, lines[i].format, lines[i].value, lines[i].value2);
    y += 18;
  }
  Mess_SetTextJustify(0);
  // The combo waits until the first label has reached its resting x. The justification is put back
  // before this return, so the next text drawn is centred again.
  if (GStatLeftX[0] < 90) return;
  Mess_SetScale(220);
  if (s->panel.best_combo_value != 0) {
    char line[64];
    const s32 tricks = s->panel.best_combo_tricks;
    // One trick takes its own wording; both texts receive the trick count first and the combo's
    // value second.
    std::snprintf(line, sizeof line, Front_Text(tricks == 1 ? TEXT_BEST_COMBO_TRICK : TEXT_BEST_COMBO_TRICKS), tricks,
                  s32(s->panel.best_combo_value));
    text_at(256, 151, line);
    Mess_SetScale(188);
    for (s32 k = 0; k < 3; ++k) text_at(256, 166 + 14 * k, s->panel.best_combo_text[k]);
  } else {
    text_at(256, 151, TEXT_BEST_COMBO);
    text_at(256, 168, TEXT_NONE);
  }
  Mess_SetScale(256);
}

void results_two_players() {
  colour(kTitle);
  text_at(256, 40, GameMode == GAMEMODE_HORSE ? "TIME IS UP!" : "GAME OVER");
  colour(kBody);
  // The HORSE results are drawn elsewhere and need neither skater here, so this branch comes
  // before the null check.
  if (GameMode == GAMEMODE_HORSE) {
    Front_DisplayHorseResults();
    return;
  }
  if (!Skater1 || !Skater2) return;
  if (GameMode == GAMEMODE_GRAFFITI) {
    const s32 a = Skater1->graffiti_count, b = Skater2->graffiti_count;
    text_at(256, 64, a > b ? "PLAYER ONE WINS" : a < b ? "PLAYER TWO WINS" : "TIE");
    Mess_SetScale(224);
    const SGraffitiTally &one = GraffitiTallies[0], &two = GraffitiTallies[1];
    // The two blocks are the same layout 256 pixels apart, with player one's in blue and player
    // two's in red.
    Graffiti_Stats(Skater1, 30, 86, 32, 32, 128, one.wins, one.losses, one.streak, one.best);
    Graffiti_Stats(Skater2, 286, 86, 128, 32, 32, two.wins, two.losses, two.streak, two.best);
    Mess_SetScale(256);
    return;
  }
  const s32 a = s32(Skater1->panel.score), b = s32(Skater2->panel.score);
  char line[40];
  std::snprintf(line, sizeof line, "PLAYER ONE %d", a);
  text_at(256, 75, line);
  std::snprintf(line, sizeof line, "PLAYER TWO %d", b);
  text_at(256, 99, line);
  text_at(256, 123, a > b ? "PLAYER ONE WINS" : a < b ? "PLAYER TWO WINS" : "DRAW");
}

void high_scores() {
  const s32 level = LevelIndex >= 0 && LevelIndex < HIGH_SCORE_TABLES ? LevelIndex : 0;
  char line[64];
  colour(kTitle);
  std::snprintf(line, sizeof line, Front_Text(TEXT_HIGH_SCORES), image_string(current_level().name));
  text_at(256, 40, line);
  for (s32 i = 0; i < HIGH_SCORE_ENTRIES; ++i) {
    const SHighScoreEntry& e = CareerData.high_scores[level][i];
    const s32 y = 59 + 19 * i;
    const s32 left = slide_right(GStatLeftX[i], 180), right = slide_left(GStatRightX[i], 412);
    // GHighScoreEntry is -1 when the run made no entry, and then no row is highlighted.
    const bool fresh = i == GHighScoreEntry;
    colour(fresh ? kTitle : kBody);
    Mess_SetTextJustify(0);
    for (s32 k = 0; k < 3; ++k) {
      // The initials are three letters without a terminator, so each one is drawn from its own
      // two-character string.
      const char letter[2] = {e.initials[k], 0};
      // The letter at the cursor swells by 6 per remaining blink step: 5 left gives a scale of
      // 286.
      Mess_SetScale(fresh && k == GHighScoreCursor ? 256 + 6 * GTextCursorBlink : 256);
      text_at(left - 80 + 20 * k, y, letter);
    }
    Mess_SetScale(256);
    // Runs down once per table row, not once per frame, so the number of rows sets how fast the
    // swelling ends.
    if (GTextCursorBlink > 0) GTextCursorBlink = GTextCursorBlink - 1;
    // The underline is on for ten logic steps and off for ten: steps 10 to 19 show it, 20 to 29 do
    // not.
    if (fresh && (LogicSteps / 10) % 2 == 1) text_at(left - 80 + 20 * GHighScoreCursor, y + 8, "_");
    char name[32] = {};
    // Works on a local copy because the loop below cuts the name at its spaces, and the roster's
    // string must stay whole.
    std::snprintf(name, sizeof name, "%s", image_string(roster_row(e.skater).display_name));
    for (char& c : name)
      if (c == ' ') c = 0;  // the first word only
    Mess_SetTextJustify(1);
    text_at(left, y, name);
    std::snprintf(line, sizeof line, "%d", s32(e.score));
    Mess_SetTextJustify(2);
    text_at(right, y, line);
  }
  Mess_SetTextJustify(0);
  Front_PrintCentredPrompt(TEXT_ACCEPT);
}

void horse_word() {
  colour(kBody);
  text_at(256, 80, TEXT_PLAY_TO);
  for (s32 i = 0; i < 10; ++i) {
    const bool at_cursor = i == GHorseEditCursor;
    colour(at_cursor ? kTitle : kBody);
    bool ended = false;
    // A letter counts only if no zero comes before it. With 'S', 'K', 0, 'T', the place at i = 3
    // stays blank even though a letter is still stored there.
    for (s32 k = 0; k <= i; ++k) ended = ended || CareerData.horse_word[k] == 0;
    const char letter[2] = {ended ? char(0) : CareerData.horse_word[i], 0};
    Mess_SetScale(at_cursor ? 256 + 6 * GTextCursorBlink : 256);
    text_at(156 + 20 * i, 120, letter);
    Mess_SetScale(256);
    // Drawn for all ten places, filled or not, so the player sees how long the word may be.
    text_at(156 + 20 * i, 130, "_");
    if (GTextCursorBlink > 0) GTextCursorBlink = GTextCursorBlink - 1;
  }
  Front_PrintCentredPrompt(TEXT_ACCEPT);
}

void replay_menu(u32 slot) {
  if (input_ignored()) return;
  if (CMenu* menu = Front_Menu(slot)) {
    // Set on each draw, before the centring, so that the menu is placed with its final set of
    // lines.
    if (NumPlayers == 2)
      CMenu_EntryOff(menu, Front_Text(TEXT_HIGHLIGHTS));
    else
      CMenu_EntryOn(menu, Front_Text(TEXT_HIGHLIGHTS));
    CMenu_CentreY(menu);
    CMenu_Display(menu);
  }
  go_back_select();
}

}  // namespace

namespace ingame_text {

void prompt(s32 x, const char* text, Icon icon, s32 icon_x) {
  Mess_SetTextJustify(1);
  Mess_SetScale(192);
  colour(kPrompt);
  text_at(x, 214, text);
  Mess_SetTextJustify(0);
  // The text state is put back before the icon's early returns, so leaving without an icon still
  // gives the next text its normal scale.
  Mess_SetScale(256);
  if (Bit_ButtonsAnim == 0) return;  // the level's panel art has no buttons
  // The level file's animation may hold fewer frames than the icons.
  const auto* anim = psx_ptr<const TextureAnimHeader>(Bit_ButtonsAnim - u32(sizeof(TextureAnimHeader)));
  if (anim->frame_count <= u32(icon)) return;
  // Bit_ButtonsAnim points at the first frame, with the header just before it, so the icon's
  // number is the frame's index.
  const TextureAnimFrame* frame = psx_ptr<const TextureAnimFrame>(Bit_ButtonsAnim) + u32(icon);
  POLY_FT4 quad{};
  drawn_sprite_named(psx_addr(frame), "Buttons");  // for the notes of what is drawn
  Panel_SetStretchedScreenCoords(icon_x, 211, &quad, frame);
  Panel_DrawTexturedPoly(&quad, frame);
}

}  // namespace ingame_text

void Front_Display() {
  if (GamePaused) Shell_Nop();
  // The screens expect centred text at normal scale, and whatever was drawn before may have left
  // other settings.
  Mess_SetTextJustify(0);
  Mess_SetScale(256);
  switch (PausedStatus) {
    case PAUSED_MENU: pause_menu(); break;
    case PAUSED_SKIPTORESTART: display_menu(GRestartMenu); break;
    case PAUSED_REINSERTCONTROLLER:
      paused_sprite();
      colour(kWarning);
      // Blinks the warning: ten logic steps hidden, ten shown.
      if ((LogicSteps / 10) % 2 == 1) text_at(256, 184, TEXT_REINSERT);
      break;
    case PAUSED_SAVEGAME: question(103, TEXT_SAVE_GAME_Q, 143); break;
    case PAUSED_SAVECAREERQUIT:
    case PAUSED_SAVECAREER:
    case PAUSED_SAVECAREERTAPES: question(80, TEXT_SAVE_CAREER_Q, 130); break;
    case PAUSED_TAPES: tape_award(); break;
    case PAUSED_RESULTS:
      if (NumPlayers == 1) results_one_player(); else results_two_players();
      // HORSE gets no prompt here, since its results can move on by a timer.
      if (GameMode != GAMEMODE_HORSE && !input_ignored()) Front_PrintCentredPrompt(TEXT_CONTINUE);
      break;
    case PAUSED_ENDRUN:
      // With the credits asked for, the logic goes straight on to the fade, so the menu must not
      // flash up for a frame.
      if (GCreditsAsked || input_ignored()) break;
      display_menu(GEndRunMenu);
      Front_PrintCentredPrompt(TEXT_SELECT);
      break;
    case PAUSED_VIDEO: replay_menu(GVideoMenu); break;
    case PAUSED_VIDEOLOADED: replay_menu(GLoadedVideoMenu); break;
    case PAUSED_COMPVIDEO: replay_menu(GCompVideoMenu); break;
    case PAUSED_AREYOUSURE: question(80, TEXT_ARE_YOU_SURE, 130); break;
    case PAUSED_MEMCARD: Front_MemCardDisplay(); break;
    case PAUSED_JUDGES: Competition_JudgeDisplay(); break;
    case PAUSED_LADDER: Competition_LadderDisplay(); break;
    case PAUSED_WINLOSE: Competition_WinLoseDisplay(); break;
    case PAUSED_COMPENDGAME: Competition_EndGameDisplay(); break;
    case PAUSED_COMPMENU:
      if (input_ignored()) break;
      display_menu(GCompMenu);
      Front_PrintCentredPrompt(TEXT_SELECT);
      break;
    case PAUSED_HORSETURN: Front_DisplayHorseTurn(); break;
    case PAUSED_HORSEPLAYTO: horse_word(); break;
    case PAUSED_HIGHSCORES: high_scores(); break;
    case PAUSED_SOUNDLEVELS:
      display_menu(GSoundMenu);
      Front_PrintCentredPrompt(TEXT_SELECT);
      break;
    // Codes without a screen of their own, such as normal play and the fade before quitting, draw
    // nothing.
    default: break;
  }
}
PSX_C(0x80017d70, "Front_Display", Front_Display);

void Graffiti_Stats(CRindo* skater, s32 x, s32 y, s32 r, s32 g, s32 b, s32 wins, s32 losses, s32 streak, s32 high) {
  Mess_SetRGB(u8(r), u8(g), u8(b), 0);
  // The offsets are multiples of 17 with 34 left out, which sets the skater's own two counts apart
  // from the figures passed in.
  const struct {
    const char* label;
    s32 dy, value;
  } rows[] = {{"TAGS", 0, skater->graffiti_count}, {"STEALS", 17, skater->steals}, {"HIGH", 51, high},
              {"WINS", 68, wins},                 {"LOSSES", 85, losses},          {"STREAK", 102, streak}};
  for (const auto& row : rows) {
    Mess_SetTextJustify(1);
    // Labels start at x + 20 and the numbers end at x + 136, so values of different lengths line
    // up on the right.
    text_at(x + 20, y + row.dy, row.label);
    number_right(x + 136, y + row.dy, "%d", row.value);
  }
  Mess_SetTextJustify(0);
}

void Front_PrintGoBackSelect() { go_back_select(); }
void Front_PrintCentredPrompt(const char* text) { prompt(227, text, Icon::accept, 192); }

void Front_PrintDemo() {
  // From 48 down to 1: hidden the last 12 frames of every 48.
  s32 n = GDemoBlink - 1;
  // A counter at 1 restarts the cycle at 48, as does one still at 0. The caption then shows for
  // the counts 48 to 13, which is 36 frames, and is hidden from 12 to 1.
  const bool restarted = n <= 0;
  if (restarted) n = 48;
  GDemoBlink = n;
  if (n <= 12 && !restarted) return;
  Mess_SetTextJustify(0);
  Mess_SetScale(255);
  colour(kPrompt);
  // With two players each half of the screen gets its own caption, centred at 128 and 384.
  if (NumPlayers == 2) {
    Mess_DrawText(128, 35, "demo mode", 1, 0, 256, false);
    Mess_DrawText(384, 35, "demo mode", 1, 0, 256, false);
  } else {
    Mess_DrawText(256, 35, "demo mode", 1, 0, 256, false);
  }
  Mess_SetScale(256);
}
PSX_C(0x800160bc, "Front_PrintDemo", Front_PrintDemo);
