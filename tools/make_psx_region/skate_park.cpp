// The synthetic level's skate park (skate_park.h): flat-faced polygon models in world units.
#include "tools/make_psx_region/skate_park.h"

#include <cmath>

namespace psx_region::park {

namespace {

using Corner = std::array<s16, 3>;

// The casts keep 16 bits, so coordinates must fit -32768 to 32767; the park's reach 1000 at most.
Corner at(s32 x, s32 y, s32 z) { return {s16(x), s16(y), s16(z)}; }

// A level quad at height y facing up (or down).
Polygon level(s32 x0, s32 z0, s32 x1, s32 z1, s32 y, u16 collision, bool down = false) {
  // The corners run around the rim, not in rows, as an outline needs; y points down, so the upward
  // front is -1.
  return {{at(x0, y, z0), at(x1, y, z0), at(x1, y, z1), at(x0, y, z1)}, {0, down ? 1 : -1, 0}, collision};
}
// An upright quad across x at z (facing -z or +z), from y0 down to y1.
Polygon across_x(s32 x0, s32 x1, s32 z, s32 y0, s32 y1, s32 facing_z, u16 collision) {
  return {{at(x0, y0, z), at(x1, y0, z), at(x1, y1, z), at(x0, y1, z)}, {0, 0, facing_z}, collision};
}
// An upright quad across z at x (facing -x or +x).
Polygon across_z(s32 z0, s32 z1, s32 x, s32 y0, s32 y1, s32 facing_x, u16 collision) {
  return {{at(x, y0, z0), at(x, y0, z1), at(x, y1, z1), at(x, y1, z0)}, {facing_x, 0, 0}, collision};
}

// The quads meet edge to edge. The strip at x -200 to -70 ends at wall_z, where the crest model
// carries on, and the one at x 70 to 200 ends at hole_z0, which leaves the hole open.
Model floors(u32 checksum) {
  const u16 t1 = terrain(1);
  return polygon_model(checksum, {
      level(terrain1_x0, terrain_z0, terrain3_x0, terrain_z1, floor_y, t1),
      level(terrain3_x0, terrain_z0, terrain5_x0, terrain_z1, floor_y, terrain(3)),
      level(terrain5_x0, terrain_z0, 200, terrain_z1, floor_y, terrain(5)),
      level(-200, terrain_z1, pipe1_x0, wall_z, floor_y, t1),
      level(pipe1_x0, terrain_z1, 200, 640, floor_y, t1),  // on under the pipes
      level(pipe1_x0, 640, pipe2_x0, 1000, floor_y, t1),
      level(pipe2_x0, 640, 200, hole_z0, floor_y, t1),
  });
}

// The ramp climbs from y -8 to -28 over z 440 to 480. Its front (0, -2, -1) is square to that
// slope of 20 over 40. The upright back and two triangular sides close it and carry no collision
// flags.
Model kicker(u32 checksum) {
  const s32 top = floor_y - kicker_rise, x0 = -200, x1 = pipe1_x0;
  return polygon_model(checksum, {
      {{at(x0, floor_y, kicker_z0), at(x1, floor_y, kicker_z0), at(x1, top, kicker_z1), at(x0, top, kicker_z1)},
       {0, -2, -1}, launch},
      across_x(x0, x1, kicker_z1, top, floor_y, 1, 0),
      {{at(x0, floor_y, kicker_z0), at(x0, floor_y, kicker_z1), at(x0, top, kicker_z1)}, {-1, 0, 0}, 0},
      {{at(x1, floor_y, kicker_z0), at(x1, floor_y, kicker_z1), at(x1, top, kicker_z1)}, {1, 0, 0}, 0},
  });
}

// A quarter circle in four faces, then straight up: the two lower faces (up to 45 degrees) plain,
// the steeper ones and the top vertical-ramp faces; without the first-byte flag those store 0x80
// (the renderer's fix-up clears it).
Model quarter_pipe(u32 checksum, s32 x0, s32 x1, bool first_byte) {
  std::vector<Polygon> faces;
  auto point = [](int i, s32* z, s32* y) {
    // Steps of 22.5 degrees from the floor up: point 0 is z 520, y -8; point 2 (45 degrees) is z
    // 591, y -37; point 4 is z 620, y -108. Neighbouring faces share the same rounded point, so no
    // gap opens between them.
    const double a = i * M_PI / 8;
    *z = pipe_z0 + s32(std::lround(pipe_radius * std::sin(a)));
    *y = floor_y - s32(std::lround(pipe_radius * (1 - std::cos(a))));
  };
  const s32 centre_y = floor_y - pipe_radius;
  for (int i = 0; i < 4; ++i) {
    s32 za, ya, zb, yb;
    point(i, &za, &ya);
    point(i + 1, &zb, &yb);
    // The front runs from the face's middle to the circle's centre, so the hollow side is the one
    // skated: (0, -96, -19) for the lowest face, (0, -19, -96) for the steepest.
    faces.push_back({{at(x0, ya, za), at(x1, ya, za), at(x1, yb, zb), at(x0, yb, zb)},
                     {0, centre_y - (ya + yb) / 2, pipe_z0 - (za + zb) / 2},
                     i < 2 ? u16(0) : vertical_ramp});
  }
  faces.push_back(across_x(x0, x1, pipe_z0 + pipe_radius, centre_y - pipe_top, centre_y, -1, vertical_ramp));
  Model m = polygon_model(checksum, faces);
  // A Polygon carries no face flags, so they are set on the finished model: on the two steep faces
  // and the straight top, not on the two plain ones.
  if (!first_byte)
    for (Face& f : m.faces)
      if (f.collision & vertical_ramp) f.flags |= 0x80;
  return m;
}

// Both walls stand 100 units high, y -108 to -8. The ridden one takes 0x100 alone, where the plain
// wall's 0x180 has 0x80 as well.
Model walls(u32 checksum) {
  return polygon_model(checksum, {
      across_x(-200, pipe1_x0, wall_z, floor_y - 100, floor_y, -1, wall),
      across_z(ride_wall_z0, ride_wall_z1, ride_wall_x, floor_y - 100, floor_y, -1, overhang),
  });
}

// Seen and hit from below only: it hangs 82 units over the floor, its front turned down.
Model roof(u32 checksum) {
  return polygon_model(checksum, {level(pipe1_x0, overhang_z0, pipe2_x0, overhang_z1, overhang_y, overhang, true)});
}

Model corridor(u32 checksum) {
  return polygon_model(checksum, {
      across_z(corridor_z0, corridor_z1, corridor_x0, floor_y - 100, floor_y, 1, 0),
      across_z(corridor_z0, corridor_z1, corridor_x1, floor_y - 100, floor_y, -1, 0),
  });
}

// The slope falls 100 over 100, from y -8 to 92, so (0, -1, 1) is square to it. It shares its end
// edges with the two level floors, and the upper floor starts where the floors model stops.
Model crest(u32 checksum) {
  const s32 x0 = -200, x1 = pipe1_x0;
  return polygon_model(checksum, {
      level(x0, wall_z, x1, crest_z, floor_y, terrain(1)),
      {{at(x0, floor_y, crest_z), at(x1, floor_y, crest_z), at(x1, low_y, slope_z1), at(x0, low_y, slope_z1)},
       {0, -1, 1}, terrain(1)},
      level(x0, slope_z1, x1, 1000, low_y, terrain(1)),
  });
}

}  // namespace

std::vector<u32> add_to(Region& r, const std::string& prefix) {
  // This order is also the order of the returned indices: floors, kicker, the two pipes, walls,
  // roof, corridor, crest.
  const Model models[] = {floors(checksum_of((prefix + "parkfloor").c_str())),
                          kicker(checksum_of((prefix + "kicker").c_str())),
                          quarter_pipe(checksum_of((prefix + "pipe").c_str()), pipe1_x0, pipe2_x0, true),
                          quarter_pipe(checksum_of((prefix + "pipeb").c_str()), pipe2_x0, 200, false),
                          walls(checksum_of((prefix + "parkwall").c_str())),
                          roof(checksum_of((prefix + "roof").c_str())),
                          corridor(checksum_of((prefix + "corridor").c_str())),
                          crest(checksum_of((prefix + "crest").c_str()))};
  std::vector<u32> items;
  for (const Model& m : models) {
    Item it;
    // Both indices are taken before the push, so they name the entry about to be added. A region
    // that already has 3 models and 2 items gets models 3 to 10 and returns items 2 to 9.
    it.model = u16(r.models.size());
    r.models.push_back(m);
    items.push_back(u32(r.items.size()));
    r.items.push_back(it);
  }
  return items;
}

}  // namespace psx_region::park
