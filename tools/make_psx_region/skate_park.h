// The synthetic level's skate park: the part of the first environment beyond its floor (z from
// 200 to 1000 in whole units, x from -200 to 200, surfaces at y = -8 like the floor's top) with
// floors of three terrains, a kicker, two quarter pipes of vertical-ramp faces, walls, an
// overhang, a narrow corridor, a crest and a hole. The places are named here for the tests that
// skate them.
#pragma once

#include "tools/make_psx_region/psx_region.h"

namespace psx_region::park {

inline constexpr s32 floor_y = -8;
// Collision flags (the face's +14): a launch face, a vertical-ramp face, a wall, an overhang, and
// the terrain kind in bits 9 to 12.
inline constexpr u16 launch = 0x20, vertical_ramp = 0x40, wall = 0x180, overhang = 0x100;
inline constexpr u16 terrain(u16 kind) { return static_cast<u16>(kind << 9); }

// Floors of terrains 1, 3 and 5 side by side (x ranges), z 200 to 400.
inline constexpr s32 terrain_z0 = 200, terrain_z1 = 400;
inline constexpr s32 terrain1_x0 = -200, terrain3_x0 = -70, terrain5_x0 = 70;
// The kicker (a launch face rising 20 over 40 towards +z) at x -200 to -70.
inline constexpr s32 kicker_z0 = 440, kicker_z1 = 480, kicker_rise = 20;
// The quarter pipes: a quarter circle of radius 100 from the floor at z 520 up to vertical at
// z 620, then 30 units straight up, over the floor; the faces above 45 degrees are vertical-ramp
// faces, in the first pipe (x -70 to 70) with the face flags' first-byte flag, in the second
// (x 70 to 200) without (the air passes through those).
inline constexpr s32 pipe_z0 = 520, pipe_radius = 100, pipe_top = 30;
inline constexpr s32 pipe1_x0 = -70, pipe2_x0 = 70;
// A wall across x -200 to -70 at z 760, facing -z.
inline constexpr s32 wall_z = 760;
// A wall that can be ridden (bit 24 alone) at x 190, z 640 to 800, facing -x.
inline constexpr s32 ride_wall_x = 190, ride_wall_z0 = 640, ride_wall_z1 = 800;
// An overhang facing down at y -90, x -70 to 70, z 700 to 800.
inline constexpr s32 overhang_y = -90, overhang_z0 = 700, overhang_z1 = 800;
// Two walls 15 units apart (x -7 and 8), z 850 to 950.
inline constexpr s32 corridor_x0 = -7, corridor_x1 = 8, corridor_z0 = 850, corridor_z1 = 950;
// Behind the wall (x -200 to -70): a floor from z 780 to the crest at 850, a slope down to
// y 92 at z 950, a lower floor to 1000.
inline constexpr s32 crest_z = 850, slope_z1 = 950, low_y = 92;
// The hole: nothing at x 70 to 200, z 800 to 1000.
inline constexpr s32 hole_x0 = 70, hole_z0 = 800;

// The park's models and items, added to an environment region (item positions 0, the models in
// world units); the item indices it added.
std::vector<u32> add_to(Region& r, const std::string& prefix);

}  // namespace psx_region::park
