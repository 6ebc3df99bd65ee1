// The trick text of the running combo (built from the names, up to three lines, animated as it
// grows, settles, holds, shrinks or falls) and the combo value with its multiplier.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game/engine/text/text.h"
#include "game/play/panel/panel_internal.h"

using namespace panel;

namespace {

constexpr s32 kWideLine = 480, kNarrowLine = 240;  // pixels a line may take
constexpr s32 kGrowFrom = 60;
constexpr s32 kGrowFrames = 5, kSettleFrames = 5, kHoldFrames = 30, kShrinkFrames = 10;
constexpr s32 kLineHeight = 13;  // at the resting scale
constexpr char kEllipsis[] = " + ^...^";
constexpr s32 kLineChars = static_cast<s32>(PANEL_LINE) - 1;

// Appends texts to a line; false (the line cut at its 99 characters) when they do not fit.
bool append(char* line, std::initializer_list<const char*> texts) {
  std::size_t length = std::strlen(line);
  for (const char* text : texts)
    for (; *text; ++text) {
      // One place is kept for the terminator. On failure the part that fitted stays in the line,
      // so a caller that may have to back out works on a copy.
      if (length >= static_cast<std::size_t>(kLineChars)) {
        line[length] = 0;
        return false;
      }
      line[length++] = *text;
    }
  line[length] = 0;
  return true;
}

// The last line ends with " + ^...^", shortened first when the ending would not fit.
void end_with_ellipsis(char* line) {
  // sizeof counts the ending's terminator: 100 - 9 leaves 91 characters, and 91 + 8 fills the
  // line's 99 exactly.
  const std::size_t room = PANEL_LINE - sizeof kEllipsis;
  if (std::strlen(line) > room) line[room] = 0;
  append(line, {kEllipsis});
}

// A half turn in a vertical-ramp state is the ramp's own, not a spin.
bool ramp_half_turn(const CRindo* s) { return s->half_turns == 1 && s->physics_state == STATE_VERT; }

}  // namespace

namespace panel {

void set_text_colour(const CRindo* skater) {
  u8 r = kGrey, g = kGrey, b = kGrey;
  GraffitiColor(skater, &r, &g, &b);
  Mess_SetRGB(r, g, b, 0);
}

void draw_text(s32 x, s32 y, const char* text, u8 justify) {
  Mess_SetTextJustify(justify);
  Mess_DrawPanelText(x, y, text, 0, 0, kScaleOne);
}

}  // namespace panel

// Restarts the animation from its smallest scale with rebuilt text. The refresh alone changes the
// words and leaves the state and frame count as they are.
void CPanelData_TrickMessage(CPanelData* self) {
  if (self->trick_count == 0) {
    self->text_state = TRICK_TEXT_NONE;
    return;
  }
  self->text_state = TRICK_TEXT_GROWING;
  self->text_frames = 0;
  CPanelData_TrickMessageRefresh(self);
}

void CPanelData_TrickMessageRefresh(CPanelData* self) {
  CRindo* s = self->owner;
  char (&lines)[3][PANEL_LINE] = self->trick_text;
  lines[0][0] = lines[1][0] = lines[2][0] = 0;
  // Three half turns put "540 " ahead of the first name.
  if (s->half_turns > 0 && !ramp_half_turn(s)) std::snprintf(lines[0], PANEL_LINE, "%d ", s->half_turns * 180);
  const s32 widest = narrow_layout() ? kNarrowLine : kWideLine;
  // Without tricks the spin just written must go too, since a line counts as empty by its first
  // character.
  if (self->trick_count == 0) {
    lines[0][0] = 0;
    return;
  }
  Mess_SetScale(kTextScale);
  char prefix[8];
  Panel_SwitchPrefix(s, prefix);
  append(lines[0], {prefix, trick_name(self->tricks[0])});

  s32 line = 0;
  const s32 count = self->trick_count < PANEL_TRICKS_COUNTED ? self->trick_count : PANEL_TRICKS_COUNTED;
  for (s32 i = 1; i < count; ++i) {
    const char* name = trick_name(self->tricks[i]);
    char candidate[PANEL_LINE];
    // The name is tried on a copy, so the current line stays whole when the addition is cut or too
    // wide and the name moves to the next line.
    std::memcpy(candidate, lines[line], sizeof candidate);
    if (append(candidate, {" + ", name}) && Mess_TextWidth(candidate) <= widest) {
      std::memcpy(lines[line], candidate, sizeof candidate);
      continue;
    }
    if (line == 2) {
      end_with_ellipsis(lines[2]);
      return;
    }
    ++line;
    append(lines[line], {"+ ", name});
  }
}

void CPanelData_DisplayTrick(CPanelData* self, CRindo* skater, s32 x, s32 y) {
  if (replay_playing(0) || !score_display_on()) return;
  const s32 s = one_view() ? kScaleOne : kTextScale;
  const s32 t = self->text_frames;
  s32 scale = kTextScale;
  switch (self->text_state) {
    // In one view this runs from 60 towards 256: frame 3 gives 60 + 196 * 3 / 5 = 177. Settling
    // then brings 256 down to 188; in split views growth already ends at 188.
    case TRICK_TEXT_GROWING: scale = kGrowFrom + (s - kGrowFrom) * t / kGrowFrames; break;
    case TRICK_TEXT_SETTLING: scale = s + (kTextScale - s) * t / kSettleFrames; break;
    case TRICK_TEXT_HOLDING:
      // A fall asked for during growing or settling stays pending until here; one that arrives
      // during shrinking is dropped.
      if (self->text_fall) {
        self->text_state = TRICK_TEXT_FALLING;
        self->text_fall = 0;
      }
      break;
    case TRICK_TEXT_SHRINKING:
      self->text_fall = 0;
      scale = kTextScale - kTextScale * t / kShrinkFrames;
      break;
    case TRICK_TEXT_FALLING: break;
    default:
      // Nothing is shown, so nothing can fall: a request now would drop the next combo's text.
      self->text_fall = 0;
      return;
  }

  Mess_SetTextJustify(TEXT_CENTRE);
  set_text_colour(skater);
  // Read after the switch, so a fall that began above already applies to this frame's draw.
  const bool falling = self->text_state == TRICK_TEXT_FALLING;
  FallingTextEffect& effect = self->trick_text_effect;
  FallingTextEffect_SetScale(&effect, static_cast<u16>(scale));
  Mess_SetScale(scale);
  if (falling) FallingTextEffect_Enable(&effect, true);
  const s32 line_height = kLineHeight * scale / kTextScale;
  s32 line_y = y;
  // Lines stack upwards from y: the last filled line sits at y and the first ends on top. Two
  // lines at the resting scale lie at y and y - 13.
  for (s32 line = 2; line >= 1; --line) {
    if (!self->trick_text[line][0]) continue;
    Mess_DrawPanelText(x, line_y, self->trick_text[line], 0, 0, kScaleOne);
    line_y -= line_height;
  }
  Mess_DrawPanelText(x, line_y, self->trick_text[0], 0, 0, kScaleOne);
  if (falling) {
    FallingTextEffect_Enable(&effect, false);
    // The effect decides when a fall is over, so this state has no row in the table below and
    // skips the frame count.
    if (FallingTextEffect_CharsFalling(&effect) == 0) self->text_state = TRICK_TEXT_NONE;
    return;
  }

  // The animation stands still while a menu is open, though the text is still drawn.
  if (!InMenu) ++self->text_frames;
  struct End {
    s32 state, frames, next;
  };
  // Without a fall, a text lasts 5 + 5 + 30 + 10 = 50 counted frames.
  static constexpr End kEnds[] = {{TRICK_TEXT_GROWING, kGrowFrames, TRICK_TEXT_SETTLING},
                                  {TRICK_TEXT_SETTLING, kSettleFrames, TRICK_TEXT_HOLDING},
                                  {TRICK_TEXT_HOLDING, kHoldFrames, TRICK_TEXT_SHRINKING},
                                  {TRICK_TEXT_SHRINKING, kShrinkFrames, TRICK_TEXT_NONE}};
  for (const End& e : kEnds)
    if (self->text_state == e.state && self->text_frames >= e.frames) {
      self->text_state = e.next;
      self->text_frames = 0;
      break;
    }
}

void Panel_TrickScore(CRindo* skater, s32 x, s32 y) {
  if (!score_display_on()) return;
  CPanelData& p = panel_of(skater);
  const s32 n = p.trick_count;
  s32 m = 0;
  s32 value = p.points_to_count;
  if (n > 0) {
    m = panel_multiplier(n, skater->half_turns) - (ramp_half_turn(skater) ? 1 : 0);
    // Points waiting to be counted take precedence; the running sum is used only when there are
    // none.
    if (value == 0) value = Panel_SumTrickScores(&p);
  }
  const bool falling = p.text_state == TRICK_TEXT_FALLING;
  if (value == 0 && !falling) return;
  // During a fall the number shown is the saved total with the multiplier applied, not the current
  // value.
  const s32 shown = falling ? static_cast<s32>(PanelLastComboTotal) : value;

  const bool drawn = !replay_playing(0);
  if (drawn) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(shown));
    set_text_colour(skater);
    Mess_SetScale(kScaleOne);
    FallingTextEffect& effect = p.trick_text_effect;
    if (falling) {
      FallingTextEffect_SetScale(&effect, kScaleOne);
      FallingTextEffect_Enable(&effect, true);
    }
    // The multiplier is kept doubled, so m > 2 means more than x1. The value then ends at x and
    // the multiplier text starts there, so the two meet.
    draw_text(x, y, text, m > 2 ? TEXT_RIGHT : TEXT_CENTRE);
    if (falling) FallingTextEffect_Enable(&effect, false);
  }
  // Runs during a replay as well, where nothing is drawn: DisplayScore starts adding the points
  // only once this delay is 0.
  if (p.count_delay > 0) --p.count_delay;
  if (drawn && m > 2) {
    char text[16];
    // An odd doubled multiplier has a half: 5 prints x2.5 and 4 prints x2.
    if (m & 1)
      std::snprintf(text, sizeof text, " x%d.5", m / 2);
    else
      std::snprintf(text, sizeof text, " x%d", m / 2);
    set_text_colour(skater);
    Mess_SetScale(kScaleOne);
    draw_text(x, y, text, TEXT_LEFT);
  }
  // Halved because m is doubled: 300 points at m = 5 save 750. A zero value leaves the saved total
  // alone, so a falling text keeps its number.
  if (value != 0) PanelLastComboTotal = static_cast<u32>(value) * static_cast<u32>(m) / 2;
  // A further half turn restarts the text's growth, once for each rise since text_half_turns was
  // stored. A ramp's own half turn is not stored, so it is looked at again next frame and counts
  // if the skater has left that state.
  if (n > 0 && skater->half_turns > p.text_half_turns && !ramp_half_turn(skater)) {
    CPanelData_TrickMessage(&p);
    p.text_half_turns = skater->half_turns;
  }
}
