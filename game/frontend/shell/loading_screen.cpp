// The loading screens: by load kind a mode picture, the career level's goal checklist, the level's
// own picture for a career competition or the replay picture, shown before the level loads; then
// the wait for a press with its blinking prompt (a replay does not wait).
#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/pack/pack.h"
#include "game/engine/text/text.h"
#include "game/engine/utils/utils.h"
#include "game/frontend/resources/resources.h"
#include "game/frontend/shell/shell_frame.h"
#include "game/play/career/career.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bios/static_constructors.h"
#include "runtime/clock/vsync.h"

namespace {

constexpr s32 kScreenW = 512, kScreenH = 240;
constexpr s32 kSlotW = 64, kSlotH = 128;
constexpr s32 kBackVramY = 458, kPressVramY = 440, kCheckVramY = 256;
constexpr s32 kPressX = 88, kPressY = 196;
// Values of the falling counter, not durations: the prompt is drawn at 91 and covered at 15, so
// out of each 92 steps it shows for 76 and is gone for 16.
constexpr s32 kBlinkPeriod = 92, kBlinkShow = 91, kBlinkHide = 15;
constexpr s32 kStrobeBlanks = 64;
constexpr s32 SOUND_LOAD_BACK = 2, SOUND_LOAD_ACCEPT = 6;

// The new sprite belongs to the caller, which stores its address in a global; the wait functions
// delete it when they finish.
Sprite* fixed_sprite(void* bmp, s32 vram_y) {
  auto* s = static_cast<Sprite*>(at::CClass_New(sizeof(Sprite)));
  Sprite_createFixed(s, 8, bmp, 0, vram_y, kSlotW, kSlotH);
  return s;
}

// The background strip's place for the screen's kind.
s32 back_place() {
  // A career competition gets place 1 only because show_picture has changed its kind from
  // LOAD_CAREER by the time the strip is drawn.
  if (GLoadScreenKind == LOAD_CAREER) return 0;
  return GLoadScreenKind == LOAD_COMPETITION ? 1 : 2;
}
void draw_back() { Sprite_draw(sprite_at(GLoadScreenBack), GLoadScreenBackX[back_place()], GLoadScreenBackY[back_place()], 0, -1, -1, -1); }

// An index outside the table falls back to row 0, so callers can read the record without a check
// of their own.
const GLevelRecord& level() {
  const s32 i = GLoadScreenLevel >= 0 && GLoadScreenLevel < LEVEL_COUNT ? GLoadScreenLevel : 0;
  return GLevelTable[i];
}

// Each show function calls this before its first Shell_TakeFile, which asks for a file by name
// alone.
void file_set_screen(s32 set) {
  Shell_StartFileSet(set);
  Shell_SetupScreen(set);
  Shell_CompactFiles();
}

// Shared last step of the show functions. The accept press is dropped so that an earlier one does
// not carry over, and memory is compacted here because LaunchGame loads the level's assets next,
// with the screen's sprites still allocated.
void ready_to_wait() {
  front_unpress(PAD_ACCEPT);
  GLoadScreenWaiting = 0;
  GLoadScreenRedraw = 0;
  Pack_DefragmentFully();
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
}

// Handles the kinds in the table by their row. The career competition arrives as LOAD_CAREER,
// matches no row and takes the branch after the loop.
void show_picture() {
  struct Picture { s32 kind, set; const char* name; };
  static constexpr Picture kPictures[] = {{LOAD_GRAFFITI, 7, "loadingg.bmp"}, {LOAD_PLAIN, 5, "loadingt.bmp"},
                                          {LOAD_HORSE, 14, "load_hor.bmp"}};
  bool found = false;
  for (const Picture& p : kPictures) {
    if (p.kind != GLoadScreenKind) continue;
    file_set_screen(p.set);
    LoadBMPToDisplay(Shell_TakeFile(p.name));
    GLoadScreenBack = psx_addr(fixed_sprite(Shell_TakeFile("Bckgrnd1.bmp"), kBackVramY));
    found = true;
  }
  if (!found) {  // a career competition: the level's own strip and picture
    file_set_screen(6);
    GLoadScreenBack = psx_addr(fixed_sprite(shell_load_file(image_string(level().loading_background)), kBackVramY));
    LoadBMPToDisplay(shell_load_file(image_string(level().loading_picture)));
    // The wait depends on this change: left as LOAD_CAREER, the kind would select the career wait,
    // which deletes a check sprite this path never creates, and the strip position of the goal
    // checklist.
    GLoadScreenKind = LOAD_COMPETITION;
  }
  GLoadScreenPress = psx_addr(fixed_sprite(Shell_TakeFile("Pressx.bmp"), kPressVramY));
  ready_to_wait();
}

// One byte of goal bits for this skater and level; an index out of range gives 0, so no goal is
// ticked.
u8 career_level_byte() {
  if (GLoadScreenSkater < 0 || GLoadScreenSkater >= CAREER_SLOTS || GLoadScreenLevel < 0 || GLoadScreenLevel >= CAREER_LEVELS)
    return 0;
  return CareerData.records[GLoadScreenSkater].levels[GLoadScreenLevel];
}

void show_career_goals() {
  file_set_screen(4);
  LoadBMPToDisplay(shell_load_file(image_string(level().loading_picture)));
  GLoadScreenBack = psx_addr(fixed_sprite(shell_load_file(image_string(level().loading_background)), kBackVramY));
  GLoadScreenPress = psx_addr(fixed_sprite(Shell_TakeFile("Pressx.bmp"), kPressVramY));
  GLoadScreenGoals = career_level_byte();
  GLoadScreenCheck = psx_addr(fixed_sprite(Shell_TakeFile("check2.bmp"), kCheckVramY));
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
  // Bit n ticks the line at y = 39 + 26 * n: a byte of 5 (bits 0 and 2) puts ticks at 39 and 91.
  // They are drawn once and flipped here, before ready_to_wait empties the ordering table again.
  for (s32 tape = 0; tape < 5; ++tape)
    if (GLoadScreenGoals & (1 << tape)) Sprite_draw(sprite_at(GLoadScreenCheck), 33, 39 + 26 * tape, 0, -1, -1, -1);
  at::Screen_FlipWithHook();
  ready_to_wait();
}

// No prompt sprite is made for a replay, so wait_replay has just the strip to delete.
void show_replay() {
  file_set_screen(8);
  LoadBMPToDisplay(Shell_TakeFile("loadingv.bmp"));
  GLoadScreenBack = psx_addr(fixed_sprite(Shell_TakeFile("Bckgrnd2.bmp"), kBackVramY));
  ready_to_wait();
}

void delete_wait_sprites(bool career) {
  delete_sprite(GLoadScreenPress);
  delete_sprite(GLoadScreenBack);
  if (career) delete_sprite(GLoadScreenCheck);
}

// The wait for a press of a plain load (career false) or of a career level.
void wait_press(bool career) {
  for (;;) {
    at::VSync(0);
    at::DrawSync(0);
    at::Screen_Flip();
    at::Screen_ClearOT();
    at::Gfx2D_ResetDepth();
    at::Game_FrameHook();
    // A back press below only sets the flag and lets the loop come round, so the clean-up for it
    // happens here one pass later. Front_LoadLevelAssets then returns before it creates the
    // players.
    if (LoadCancelled) {
      at::DrawColoredBox(0, 0, kScreenW, kScreenH, 0, 0, 0);
      delete_wait_sprites(career);
      return;
    }
    if (!career) at::SetClippingBox(0, 0, kScreenW, kScreenH);
    // Raised once by LoadScreen_WaitForPress, so the strip is drawn on the first pass; later draws
    // come from the blink, where the strip covers the prompt.
    if (GLoadScreenRedraw) {
      GLoadScreenRedraw = 0;
      draw_back();
    }
    const s32 blink = load_screen_blink_step(GLoadScreenBlink);
    if (blink > 0) Sprite_draw(sprite_at(GLoadScreenPress), kPressX, kPressY, 0, -1, -1, -1);
    if (blink < 0) draw_back();
    if (career) PadBuffer_update(&GLoadScreenPad);
    Pad_Update();
    Shell_IdleTimeout();
    // The reset also counts as a cancelled load, but leaves at once without blanking the picture.
    if (GAttractFlag) {
      LoadCancelled = 1;
      delete_wait_sprites(career);
      return;
    }
    if (front_pressed(PAD_ACCEPT)) {
      front_sound(SOUND_LOAD_ACCEPT);
      shell_clear_presses();
      StrobeCountdown = kStrobeBlanks;
      if (career) GCareerPresent = 1;
      delete_wait_sprites(career);
      return;
    }
    if (front_pressed(PAD_BACK)) {
      front_sound(SOUND_LOAD_BACK);
      Pause(20);
      if (career)
        front_unpress(PAD_BACK);
      else
        shell_clear_presses();
      LoadCancelled = 1;
    }
  }
}

// Runs a single frame and returns.
void wait_replay() {
  at::DrawSync(0);
  at::Screen_Flip();
  at::Screen_ClearOT();
  at::Gfx2D_ResetDepth();
  at::Game_FrameHook();
  at::SetClippingBox(0, 0, kScreenW, kScreenH);
  if (GLoadScreenRedraw) draw_back();
  Pad_Update();
  // Any button stands in for accept on the first controller, but the press matters only in a demo,
  // where it cancels the load. LaunchGame then sees IdleCountdown at 0 and sets ReturnScreen to 4.
  if (Pad_AnyButton()) Controls[0].button[PAD_ACCEPT].pressed = 1;
  const bool demo = IdleCountdown == 0;
  if (demo && front_pressed(PAD_ACCEPT)) {
    front_sound(SOUND_LOAD_BACK);
    Pause(20);
    shell_clear_presses();
    LoadCancelled = 1;
  }
  delete_sprite(GLoadScreenBack);
  if (demo) {
    StrobeCountdown = kStrobeBlanks;
  } else {
    Mess_LoadFont(const_cast<char*>("ingame1.fnt"), -1, -1, -1);
    at::Screen_FlipWithHook();
    Mess_UnloadFont();
  }
}

}  // namespace

// Starting from 1, the first step wraps to 92 and returns 0, the second reaches 91 and returns 1,
// and the step that reaches 15 returns -1.
s32 load_screen_blink_step(s32& counter) {
  if (--counter == 0) counter = kBlinkPeriod;
  if (counter == kBlinkShow) return 1;
  return counter == kBlinkHide ? -1 : 0;
}

void LoadScreen_StaticInit() { PadBuffer_PadBuffer(&GLoadScreenPad, -1); }
PSX_STATIC_INIT(LoadScreen_StaticInit);

// Needed before each LoadScreen_Show: a career competition leaves the kind as LOAD_COMPETITION,
// for which LoadScreen_Show has no case and would load no picture.
void LoadScreen_SetParams(s32 level, s32 kind, s32 skater) {
  GLoadScreenLevel = level;
  GLoadScreenKind = kind;
  GLoadScreenSkater = skater;
}

void LoadScreen_Show() {
  shell_set_screen("loading");
  LoadCancelled = 0;
  shell_clear_presses();
  DRAWENV draw;
  DISPENV disp;
  // Drawing and display are set to the same area at 0,0, so there is no hidden buffer at this
  // point.
  at::SetDefDrawEnv(&draw, 0, 0, kScreenW, kScreenH);
  at::SetDefDispEnv(&disp, 0, 0, kScreenW, kScreenH);
  const RECT screen{0, 0, kScreenW, kScreenH};
  at::ClearImage(&screen, 0, 0, 0);
  at::VSync(0);
  at::ClearImage(&screen, 0, 0, 0);
  at::PutDrawEnv(&draw);
  at::PutDispEnv(&disp);
  switch (GLoadScreenKind) {
    case LOAD_CAREER:
      if (level().competition)
        show_picture();
      else
        show_career_goals();
      break;
    case LOAD_PLAIN:
    case LOAD_GRAFFITI:
    case LOAD_HORSE: show_picture(); break;
    case LOAD_REPLAY: show_replay(); break;
    default: break;
  }
}
PSX_C(0x8005cba0, "LoadScreen_Show", LoadScreen_Show);

// Must follow LoadScreen_Show, which creates the sprites used and deleted here and settles the
// kind that selects the wait.
void LoadScreen_WaitForPress() {
  shell_set_screen("loading-wait");
  GLoadScreenWaiting = 1;
  GLoadScreenRedraw = 1;
  GLoadScreenBlink = 1;
  switch (GLoadScreenKind) {
    case LOAD_REPLAY: wait_replay(); break;
    case LOAD_CAREER: wait_press(true); break;
    case LOAD_PLAIN:
    case LOAD_GRAFFITI:
    case LOAD_COMPETITION:
    case LOAD_HORSE: wait_press(false); break;
    default: break;
  }
  // The wait's flips step the buffer being built alone; the level's double buffer builds the one
  // that is not queued or shown, or its next frame would wait for ever on its own buffer.
  if (CurDispBuf == OtherDispBuf) CurDispBuf = OtherDispBuf == &DisplayBuffers[0] ? &DisplayBuffers[1] : &DisplayBuffers[0];
  shell_set_screen("none");
}
