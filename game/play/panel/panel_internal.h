// What the heads-up display's files share: the run's state as the display reads it.
#pragma once

#include "game/engine/display/display.h"
#include "game/engine/game/game.h"
#include "game/engine/game/players.h"
#include "game/engine/game/rindo.h"
#include "game/play/career/career.h"
#include "game/play/panel/panel.h"
#include "game/play/replay/replay.h"

namespace panel {

inline constexpr s32 kScaleOne = 256;    // text scale 1.0
inline constexpr s32 kTextScale = 188;   // the trick text's resting scale
inline constexpr u8 kGrey = 128;         // neutral text colour

// The career block's score-display preference.
inline bool score_display_on() { return CareerData.score_display != 0; }
// One view on the screen (layout 0).
inline bool one_view() { return SplitLayout == 0; }
// The side-by-side layouts, whose panels are half as wide.
inline bool narrow_layout() { return SplitLayout == 1 || SplitLayout == 3; }
// The layout slot of a panel: its index + 2 x the screen layout.
inline s32 layout_slot(const CPanelData& panel) { return panel.index + 2 * SplitLayout; }

inline CPanelData& panel_of(CRindo* skater) { return skater->panel; }
// The name of a listed trick ("" for none).
inline const char* trick_name(const CTrick& t) { return t.name ? psx_ptr<const char>(t.name) : ""; }

// Text colour: grey, or the player's graffiti colour.
void set_text_colour(const CRindo* skater);
// Draws one heads-up text into the panel's list.
void draw_text(s32 x, s32 y, const char* text, u8 justify);

}  // namespace panel
