// The synthetic game's level: made-up boxes, checker textures and gradient palettes.
#include <algorithm>
#include <string>

#include "tools/make_fnt/letter_shapes.h"
#include "tools/make_psx_region/psx_region.h"
#include "tools/make_psx_region/skate_park.h"

namespace psx_region {

namespace {

constexpr s32 unit = 4096;

Item item_at(u16 model, s32 x, s32 z) {
  Item it;
  it.model = model;
  it.pos[0] = x * unit;
  it.pos[2] = z * unit;
  return it;
}

// The level's textures, each written by every region that lists it.
struct Art {
  Palette pal16 = gradient_palette(checksum_of("zpal16"), 16, 0);
  Palette pal_a = gradient_palette(checksum_of("zpal256a"), 256, 5);
  Palette pal_b = gradient_palette(checksum_of("zpal256b"), 256);
  // The small sprite font's: the transparency key, then white.
  Palette pal_font{checksum_of("zpalfont"), {0x7C1F, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF,
                                              0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF}};
  Texture brick = checker_texture(checksum_of("zbrick"), kind_8bit, 32, 32, pal_a.checksum);
  Texture grass = checker_texture(checksum_of("zgrass"), kind_4bit, 64, 32, pal16.checksum, 1);
  Texture sign = checker_texture(checksum_of("zsign"), kind_8bit, 13, 7, pal_b.checksum, 2);
  Texture sky = checker_texture(checksum_of("zsky"), kind_8bit, 64, 64, pal_b.checksum, 3);
  Texture board = checker_texture(checksum_of("zboard"), kind_8bit, 64, 32, pal_a.checksum, 4);
  Texture skin = checker_texture(checksum_of("zskin"), kind_4bit, 16, 16, pal16.checksum, 5);
  Texture water = checker_texture(checksum_of("zwater"), kind_4bit, 32, 32, pal16.checksum, 7);
  // As wide in video memory as a song's 96 x 64 picture shown on it in 15-bit pixels.
  Texture screen = checker_texture(checksum_of("zscreen"), kind_8bit, 192, 64, pal_a.checksum, 8);
};

// A ramp rising 40 units over 120 towards +z, closed behind and at the sides.
Model ramp_model(u32 checksum) {
  return polygon_model(checksum, {{{{-40, 0, -60}, {40, 0, -60}, {40, -40, 60}, {-40, -40, 60}}, {0, -3, -1}},
                                  {{{-40, 0, 60}, {40, 0, 60}, {40, -40, 60}, {-40, -40, 60}}, {0, 0, 1}},
                                  {{{-40, 0, -60}, {-40, 0, 60}, {-40, -40, 60}}, {-1, 0, 0}},
                                  {{{40, 0, -60}, {40, 0, 60}, {40, -40, 60}}, {1, 0, 0}}});
}

// A model of trigger faces, which collide as triggers and are never seen: each face stores 0x80
// without 0x40, which the renderer's fix-up turns into neither drawing bit (the emitters skip
// such a face, and a model with no other marks its items not drawn).
Model unseen(Model m) {
  for (Face& f : m.faces) f.flags = u16((f.flags & ~0x40) | 0x80);
  return m;
}

// A trigger across the environment: crossing it either way fires its model's command point.
Model trigger_model(u32 checksum) {
  const std::vector<std::array<s16, 3>> outline = {{0, 0, -200}, {0, 0, 200}, {0, -100, 200}, {0, -100, -200}};
  return unseen(polygon_model(checksum, {{outline, {-1, 0, 0}, 0x2}, {outline, {1, 0, 0}, 0x2}}));
}

// The gap across the rail: two trigger faces across z (at z -20 and 40, x -30 to 30, 100 units
// high) of one model, so that a skater grinding the rail crosses its command point twice.
Model rail_gap_model(u32 checksum) {
  auto across = [](s16 z) {
    return std::vector<std::array<s16, 3>>{{-30, 0, z}, {30, 0, z}, {30, -100, z}, {-30, -100, z}};
  };
  return unseen(polygon_model(checksum, {{across(-20), {0, 0, -1}, 0x2}, {across(-20), {0, 0, 1}, 0x2},
                                         {across(40), {0, 0, -1}, 0x2}, {across(40), {0, 0, 1}, 0x2}}));
}

// A box that breaks whole (the model's flag 0x2) when a trigger script kills it: its sides are
// breakable faces (collision 0x8) that nothing collides with (0x1), five textured, which break
// into shards, and the one facing -z flat, which breaks into glass. 20 units a side.
Model breakable_box_model(u32 checksum) {
  Model m = box_model(checksum, 10, 10, 10, 0);
  m.flags = 0x2;
  for (Face& f : m.faces) f.collision = 0x9;
  m.faces[0].texture = -1;
  return m;
}

// A wall that can be ridden (collision bit 24 alone), upright on the floor from (70, -106) to
// (120, -56) in x and z, 100 units high, facing +x and -z: the road's skater meets it in the air
// beyond its start and rides it.
Model ride_wall_model(u32 checksum) {
  constexpr s16 top = -108, bottom = -8;
  return polygon_model(checksum, {{{{70, top, -106}, {120, top, -56}, {120, bottom, -56}, {70, bottom, -106}},
                                   {1, 0, -1}, park::overhang}});
}

// An environment: a floor (its top in 50-unit tiles), two walls, crates, a ramp and a trigger,
// the boxes textured with the region's first two textures, eight items in a 2 x 2 zone grid; the
// first also has the skate park beyond its floor (skate_park.h), in four more rows of the grid,
// a ridable wall on its floor and the gap across the rail.
// `more` adds further models and items to the first (the indices of its items go into the park's
// cells as the park's own).
using MoreItems = void (*)(Region&, std::vector<u32>& placed);
Region environment(const char* name, s32 x0, const Texture& a, const Texture& b, const Palette& pa,
                   const Palette& pb, bool with_park = false, MoreItems more = nullptr) {
  Region r;
  std::string n = name;
  r.textures = {a, b};
  r.palettes = {pa};
  if (pb.checksum != pa.checksum) r.palettes.push_back(pb);
  r.models.push_back(tiled_box_model(checksum_of((n + "floor").c_str()), 200, 4, 200, 0, 8));
  r.models.push_back(box_model(checksum_of((n + "wall").c_str()), 10, 40, 100, 1));
  r.models.push_back(box_model(checksum_of((n + "crate").c_str()), 16, 16, 16, 0));
  r.models.push_back(ramp_model(checksum_of((n + "ramp").c_str())));
  r.models.push_back(trigger_model(checksum_of((n + "trigger").c_str())));
  r.items = {item_at(0, x0, 0),        item_at(1, x0 - 190, 0), item_at(1, x0 + 190, 0), item_at(2, x0 - 50, -50),
             item_at(2, x0 + 50, -50), item_at(2, x0 + 50, 50), item_at(3, x0 - 100, 100), item_at(4, x0 + 150, 0)};
  std::vector<std::vector<u32>> cells = {{0, 1, 3}, {0, 2, 4, 7}, {0, 1, 6}, {0, 2, 5, 7}};
  s32 z1 = 200;
  if (with_park) {
    // The park beyond the floor: four more rows of cells, each listing the park's models
    // that reach into it.
    z1 = 1000;
    std::vector<u32> park_items = park::add_to(r, n);
    r.models.push_back(ride_wall_model(checksum_of((n + "ridewall").c_str())));
    park_items.push_back(u32(r.items.size()));
    r.items.push_back(item_at(u16(r.models.size() - 1), x0, 0));
    r.models.push_back(rail_gap_model(checksum_of((n + "gap").c_str())));
    park_items.push_back(u32(r.items.size()));
    r.items.push_back(item_at(u16(r.models.size() - 1), x0, 0));
    r.models.push_back(breakable_box_model(checksum_of((n + "box").c_str())));
    park_items.push_back(u32(r.items.size()));
    r.items.push_back(item_at(u16(r.models.size() - 1), x0 - 40, 10));
    if (more) more(r, park_items);
    cells.resize(2 * 6);
    for (u32 i : park_items) {
      const Model& m = r.models[r.items[i].model];
      s32 lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
      for (const Vertex& v : m.vertices) {
        const s32 c[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], c[a]), hi[a] = std::max(hi[a], c[a]);
      }
      for (s32 row = 0; row < 6; ++row)
        for (s32 col = 0; col < 2; ++col) {
          const s32 cx = x0 - 200 + 200 * col, cz = -200 + 200 * row;
          if (hi[0] >= cx && lo[0] <= cx + 200 && hi[2] >= cz && lo[2] <= cz + 200) cells[row * 2 + col].push_back(i);
        }
    }
  }
  r.chunks.push_back(zone_chunk((x0 - 200) * unit, -200 * unit, (x0 + 200) * unit, z1 * unit, 2, s16((z1 + 200) / 200),
                                cells));
  return r;
}

// The animated model standing still for a number of frames (its three parts' stance).
Animation skater_animation(u32 frames) {
  auto still = [](s16 v) { return Channel{0, {v}}; };
  Animation a{frames, {}};
  a.parts.push_back({still(0), still(0), still(0), still(0), still(0), still(0)});
  a.parts.push_back({still(0), still(0), still(0), still(0), still(-512), still(0)});
  a.parts.push_back({still(0), still(0), still(0), still(160), still(-400), still(0)});
  return a;
}

// A pool on the first environment's floor: one quad of the water texture repeating in its
// window (the corners' coordinates are the window's), its corners tinted from the colour table,
// wobbling and drifting, the tint pulsing between two blues. It does not collide.
void add_pool(Region& r, const Texture& water, s32 x, s32 z) {
  Model pool = polygon_model(checksum_of("zenvapool"), {{{{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}},
                                                         {0, -1, 0}, 0x1}});
  Face& f = pool.faces[0];
  f.texture = s32(r.textures.size());
  f.uv = {0x0000, 0x001f, 0x1f00, 0x1f1f};
  f.flags |= 0x800 | 0x20;  // corner colours from the colour table; a repeating texture window
  f.colour = 0x03020100;  // entries 0-3
  r.textures.push_back(water);
  r.models.push_back(pool);
  Item it = item_at(u16(r.models.size() - 1), x, z);
  it.pos[1] = -10 * unit;  // just above the floor
  r.items.push_back(it);

  WibbleEntry e{u32(r.items.size() - 1), 24, 8, 512, {}};
  e.faces.push_back({{{0x00, 0x00, 0x21, 0x32}, {0x1f, 0x00, 0x25, 0x36}, {0x00, 0x1f, 0x29, 0x3a}, {0x1f, 0x1f, 0x2d, 0x3e}}});
  r.chunks.push_back(wibble_chunk({e}));
  r.chunks.push_back(vertex_colours_chunk({0x00a06040, 0x00b07050, 0x00a06040, 0x00b07050}));
  r.chunks.push_back(pulse_chunk({{0, {{64, 96, 160, 30}, {96, 160, 224, 30}}}, {2, {{96, 160, 224, 45}, {64, 96, 160, 45}}}}));
}

// A banner: a wire 60 units long, 40 above the floor, and the band hanging from it drawn as
// wide on the screen wherever it is seen from (two ribbon vertices placed beside the wire's
// ends on the screen, 6 and -6 units off, both on the same side), seen from both sides.
Model banner_model(u32 checksum) {
  Model m;
  m.checksum = checksum;
  constexpr u16 ribbon = 0x10;  // x and y: the byte offsets of the wire's ends; z: the half width
  m.vertices = {{-30, -40, 0, 0}, {30, -40, 0, 0}, {0, 8, 6, ribbon}, {8, 0, -6, ribbon}};
  m.normals = {{0, 0, -4096, 0}};
  Face front;
  front.corners = {0, 1, 2, 3};
  front.colour = 0x00c04020;
  Face back = front;
  back.corners = {1, 0, 3, 2};
  m.faces = {front, back};
  return m;
}

// The movie level's things, round the place where the skater comes to rest after the start, in
// sight of the camera above it: a screen on the floor (a large quad of its own texture, on which
// the level's script shows its song's picture), a pillar standing in the water the script raises
// over the floor (the renderer cuts its faces at the water line), a mirror block
// (reflection-mapped), a lit block, a turned and scaled crate, a see-through crate drawn
// without fog in a colour of its own, lit blocks turned and tinted, a block reflected by its
// item's flag and a banner whose band keeps its width on the screen. Nothing of it collides.
void add_movie_things(Region& r, std::vector<u32>& placed) {
  auto add = [&r, &placed](Model m, s32 x, s32 y, s32 z, u16 flags) -> Item& {
    for (Face& f : m.faces) f.collision |= 0x1;
    r.models.push_back(m);
    Item it = item_at(u16(r.models.size() - 1), x, z);
    it.pos[1] = y * unit;
    it.flags = flags;
    r.items.push_back(it);
    placed.push_back(u32(r.items.size() - 1));
    return r.items.back();
  };
  Model quad = polygon_model(checksum_of("zenvmscreen"), {{{{-48, 0, 32}, {48, 0, 32}, {48, 0, -32}, {-48, 0, -32}},
                                                           {0, -1, 0}, 0x1}});
  Face& f = quad.faces[0];
  f.texture = s32(r.textures.size());
  f.uv = {0x0000, 0x00bf, 0x3f00, 0x3fbf};
  f.flags |= 0x1000;  // large: cut into pieces when near or big on the screen
  r.textures.push_back(Art().screen);
  add(quad, 60, -9, -70, 0);
  add(box_model(checksum_of("zenvmpillar"), 8, 30, 8, 0), 0, 0, -90, 0x0008);
  Model mirror = box_model(checksum_of("zenvmmirror"), 12, 12, 12, 1);
  mirror.flags |= 0x1;
  add(mirror, 130, 0, -200, 0);
  Model lit = box_model(checksum_of("zenvmlit"), 10, 10, 10, 0);
  for (Face& lf : lit.faces) lf.flags |= 0x4;
  add(lit, 130, 0, -110, 0);
  add(box_model(checksum_of("zenvmturned"), 10, 10, 10, 1), -10, 0, -210, 0x0200).angles[1] = 512;
  add(box_model(checksum_of("zenvmglassy"), 10, 10, 10, 0), -30, 0, -140, 0x2c00).colour = 0x00406080;
  // A lit block turned on the floor, a lit block in a colour of its own and a block reflected by
  // its item's flag alone (its model is plain).
  add(box_model(checksum_of("zenvmlitturned"), 8, 8, 8, 0), 160, 0, -150, 0x0080).angles[1] = 300;
  add(box_model(checksum_of("zenvmlittinted"), 8, 8, 8, 0), 160, 0, -60, 0x0480).colour = 0x00208040;
  add(box_model(checksum_of("zenvmshiny"), 8, 8, 8, 1), -60, 0, -60, 0x4000);
  add(banner_model(checksum_of("zenvmbanner")), 30, 0, -130, 0);
  // Two towers far ahead of the camera, in the level's fog (it starts 6,000 units off): a plain
  // one, drawn the fast way far objects are, and a lit one, drawn the ordinary way.
  add(box_model(checksum_of("zenvmfar"), 150, 300, 150, 0), -400, 0, -6500, 0);
  add(box_model(checksum_of("zenvmfarlit"), 150, 300, 150, 0), 400, 0, -6500, 0x0080);
  // The texture the mirror block reflects and the level's smoke jet is drawn with: the game looks
  // it up by this checksum.
  constexpr u32 reflection_checksum = 0xcce0187c;
  r.textures.push_back(checker_texture(reflection_checksum, kind_4bit, 64, 64, Art().pal16.checksum, 9));
}

// The sky: the inside of a box around the camera (drawn centred on it), each side three by three
// quads facing in, lighter towards the top (the top's colour given); no floor.
Model sky_model(u32 checksum, u32 top = 0x00e0b080) {
  constexpr s16 h = 2400, step = 2 * h / 3;
  std::vector<Polygon> faces;
  auto colour = [top](s32 up) { return top - u32(0x00101008) * u32(3 - up); };
  for (s32 i = 0; i < 3; ++i)
    for (s32 j = 0; j < 3; ++j) {
      const s16 a = s16(-h + i * step), b = s16(a + step), c = s16(-h + j * step), d = s16(c + step);
      // The four walls (y up is negative: row j = 0 is the top), then the top.
      faces.push_back({{{a, c, h}, {b, c, h}, {b, d, h}, {a, d, h}}, {0, 0, -1}, 0x1, colour(3 - j)});
      faces.push_back({{{a, c, -h}, {b, c, -h}, {b, d, -h}, {a, d, -h}}, {0, 0, 1}, 0x1, colour(3 - j)});
      faces.push_back({{{h, c, a}, {h, c, b}, {h, d, b}, {h, d, a}}, {-1, 0, 0}, 0x1, colour(3 - j)});
      faces.push_back({{{-h, c, a}, {-h, c, b}, {-h, d, b}, {-h, d, a}}, {1, 0, 0}, 0x1, colour(3 - j)});
      faces.push_back({{{a, -h, c}, {b, -h, c}, {b, -h, d}, {a, -h, d}}, {0, 1, 0}, 0x1, colour(3)});
    }
  return polygon_model(checksum, faces);
}

// Three parts (a body 16 x 32 x 12 units, a head 10 units a side on top of it and an arm), two
// compressed animations, whose part translations are at 16 times whole units. `unit` is the
// vertices' scale: 16 for a model drawn as an animated object (its part vertices are at the same
// 16x precision as the translations); the level's object region keeps 1, because the level's
// platforms are made of its models, drawn and collided as plain models in whole units.
Region animated_model(const Art& art, s16 unit) {
  Region r;
  r.textures = {art.skin};
  r.palettes = {art.pal16};
  r.models.push_back(box_model(checksum_of("zbody"), s16(8 * unit), s16(16 * unit), s16(6 * unit), 0));
  r.models.push_back(box_model(checksum_of("zhead"), s16(5 * unit), s16(5 * unit), s16(5 * unit), 0));
  r.models.push_back(box_model(checksum_of("zarm"), s16(3 * unit), s16(10 * unit), s16(3 * unit), 0));
  for (Model& m : r.models) m.precision = unit;
  r.chunks.push_back(hierarchy_chunk({0, 0, 0}));
  auto still = [](s16 v) { return Channel{0, {v}}; };
  Animation stand{8, {}};
  stand.parts.push_back({still(0), still(0), still(0), still(0), still(0), still(0)});
  stand.parts.push_back({still(0), still(0), still(0), still(0), still(-512), still(0)});
  stand.parts.push_back({still(0), still(0), still(0), still(160), still(-400), still(0)});
  Animation wave{12, {}};
  wave.parts.push_back({still(0), Channel{3, {0, 256, 512, 768}}, still(0), still(0), still(0), still(0)});
  wave.parts.push_back({Channel{1, {0, 64, 128, 64, 0, -64, -128}}, still(0), still(0), still(0), still(-512), still(0)});
  wave.parts.push_back({Channel{0, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1024}}, still(0),
                        still(0), still(160), still(-400), still(0)});
  r.chunks.push_back(animations_chunk({stand, wave}));
  return r;
}

// The movie level's flag (drawn as an animated object: its parts at part precision): a pole
// rising 60 units, a cloth hanging from its top and a pennant at the cloth's end, and one looping
// compressed animation of 12 frames that moves every part: the pole turns on keys every 4
// frames (the last interval cut short), the cloth (hung by a corner the pole shares with it)
// swings both ways on keys every 2 frames and the pennant (lit) flips on a key each frame, its
// jumps too wide for packed differences (raw keys).
Region flag_region(const Art& art) {
  Region r;
  r.textures = {art.skin};
  r.palettes = {art.pal16};
  const s16 u = part_precision;
  r.models.push_back(box_model(checksum_of("zflagpole"), s16(1 * u), s16(30 * u), s16(1 * u), 0));
  r.models.push_back(box_model(checksum_of("zflagcloth"), s16(12 * u), s16(8 * u), s16(1 * u), 0));
  r.models.push_back(box_model(checksum_of("zflagtip"), s16(3 * u), s16(3 * u), s16(1 * u), 0));
  for (Model& m : r.models) m.precision = u;
  // The cloth's upper corner at the pole is the pole's own upper corner: the pole pushes it onto
  // the shared vertices as it is transformed, the cloth takes it from there (the first pushed).
  constexpr u16 push = 0x1, shared = 0x2;
  r.models[0].vertices[3].flags = push;
  r.models[1].vertices[2] = {0, 0, 0, shared};
  for (Face& f : r.models[2].faces) f.flags |= 0x4;  // the pennant is lit
  r.chunks.push_back(hierarchy_chunk({0, 0, 1}));
  auto still = [](s16 v) { return Channel{0, {v}}; };
  Animation wave{12, {}};
  wave.parts.push_back({still(0), Channel{3, {0, 256, 512, 768}}, still(0), still(0), still(0), still(0)});
  wave.parts.push_back({still(0), still(0), Channel{1, {0, 200, 0, -200, 0, 200, 0}}, still(s16(12 * u)),
                        still(s16(-60 * u)), still(0)});
  wave.parts.push_back({Channel{0, {0, 9000, 0, 9000, 0, 9000, 0, 9000, 0, 9000, 0, 9000}}, still(0), still(0),
                        still(s16(14 * u)), still(0), still(0)});
  r.chunks.push_back(animations_chunk({wave}));
  return r;
}

// The movie level's turning sign: a post and a board on it, and one looping precomputed
// animation of 16 frames kept as a key every 4 frames (the frames between are blended from
// them): the board, of flat faces that reflect, turns a quarter at each key, the post stands
// still.
Region sign_region(const Art& art) {
  Region r;
  r.textures = {art.skin};
  r.palettes = {art.pal16};
  const s16 u = part_precision;
  r.models.push_back(box_model(checksum_of("zsignpost"), s16(1 * u), s16(20 * u), s16(1 * u), 0));
  r.models.push_back(box_model(checksum_of("zsignboard"), s16(10 * u), s16(6 * u), s16(1 * u), -1));
  for (Model& m : r.models) m.precision = u;
  r.models[1].flags |= 0x1;  // the board reflects the level's reflection texture
  r.chunks.push_back(hierarchy_chunk({0, 0}));
  const PartTransform post{{{4096, 0, 0}, {0, 4096, 0}, {0, 0, 4096}}, {0, 0, 0}};
  PrecomputedAnimation turn{16, 3, {}};
  const s16 quarter[4][2] = {{4096, 0}, {0, 4096}, {-4096, 0}, {0, -4096}};  // cos, sin of the board's turn
  for (const auto& [c, s] : quarter) {
    turn.transforms.push_back(post);
    turn.transforms.push_back({{{c, 0, s}, {0, 4096, 0}, {s16(-s), 0, c}}, {0, s16(-40 * u), 0}});
  }
  r.chunks.push_back(precomputed_chunk({turn}));
  return r;
}

// A car: four wheels and its body (model 4, whose bounds the car collides with) around the car's
// position, which rides 110 units above its path (y grows downwards); one still animation of the
// five parts. A car is drawn as an animated object, so its parts' vertices are at part precision
// (their bounds stay in whole units).
struct CarShape {
  const char* name;          // the parts are "z<name>wheel0" .. "z<name>wheel3" and "z<name>body"
  s16 wheel_y;               // the wheels' centre below the position
  s16 body_half[3], body_y;  // the body's half sizes and its centre below the position
};
Region car_model(const Art& art, const CarShape& shape) {
  Region r;
  r.textures = {art.sign};
  r.palettes = {art.pal_b};
  constexpr s16 p = part_precision;
  auto part = [](const std::string& name, s16 hx, s16 hy, s16 hz, s32 texture, s16 x, s16 y, s16 z) {
    Model m = box_model(checksum_of(name.c_str()), s16(hx * p), s16(hy * p), s16(hz * p), texture);
    for (Vertex& v : m.vertices) v.x = s16(v.x + x * p), v.y = s16(v.y + y * p), v.z = s16(v.z + z * p);
    m.precision = p;
    return m;
  };
  const std::string prefix = std::string("z") + shape.name;
  const s16 wheel[4][2] = {{-24, -40}, {24, -40}, {-24, 40}, {24, 40}};
  for (int i = 0; i < 4; ++i)
    r.models.push_back(part(prefix + "wheel" + std::to_string(i), 4, 8, 8, -1, wheel[i][0], shape.wheel_y, wheel[i][1]));
  const s16* h = shape.body_half;
  r.models.push_back(part(prefix + "body", h[0], h[1], h[2], 0, 0, shape.body_y, 0));
  r.chunks.push_back(hierarchy_chunk({0, 0, 0, 0, 0}));
  auto still = [](s16 v) { return Channel{0, {v}}; };
  Animation parked{1, {}};
  for (int i = 0; i < 5; ++i) parked.parts.push_back({still(0), still(0), still(0), still(0), still(0), still(0)});
  r.chunks.push_back(animations_chunk({parked}));
  return r;
}

// The taxi: its body 48 x 40 x 120 units hangs below the car's position, its wheels on the path.
constexpr CarShape kTaxi{"taxi", 102, {24, 20, 60}, 80};
// The van: its path is marked 110 units under the floor, so that the van's position is on the
// floor, where its wheels stand; its body, 48 x 80 x 100 units, rises from 20 to 100 units above
// the position, so that a skater more than 70 units above it (the van's roof height) meets the
// top of the body: the car plant.
constexpr CarShape kVan{"van", -8, {24, 40, 50}, -60};

// A region of textures alone ("ZPACKED", loaded and cleared by the scripted level's stage hand),
// each placed with the packer's aligned option: its place in video memory a multiple of its own
// size.
Region packed_textures_region(const Art& art) {
  Region r;
  r.palettes = {art.pal_a, art.pal16};
  const struct {
    u32 kind;
    u16 width, height;
  } sizes[] = {{kind_8bit, 32, 32}, {kind_4bit, 64, 16}, {kind_8bit, 64, 64}, {kind_4bit, 16, 16}};
  for (u32 i = 0; i < 4; ++i) {
    const std::string name = "zpacked" + std::to_string(i);
    const u32 palette = sizes[i].kind == kind_8bit ? art.pal_a.checksum : art.pal16.checksum;
    Texture t =
        checker_texture(checksum_of(name.c_str()), sizes[i].kind, sizes[i].width, sizes[i].height, palette, 60 + i);
    t.options = 1;
    r.textures.push_back(t);
  }
  return r;
}

// A sprite font's glyphs: frame i the letter shape of chars[i], each a texture of its own
// (checksum of `texture` and i) of width x height pixels (its letter in white, its pixels
// block x block from row `top`, on the transparency key), added to the region's textures.
struct SpriteFontShape {
  const char* anim;
  const char* texture;
  const char* chars;
  u32 width, height, top, block;
};
TextureAnim sprite_font(Region& r, const Art& art, const SpriteFontShape& s) {
  const u32 frame = s.width << 16 | s.height << 24;  // x and y offsets 0
  TextureAnim font{s.anim, {}};
  for (u32 i = 0; s.chars[i]; ++i) {
    const std::string name = s.texture + std::to_string(i);
    font.frames.push_back({frame, u32(r.textures.size())});
    Texture t{checksum_of(name.c_str()), kind_4bit, art.pal_font.checksum, u16(s.width), u16(s.height),
              letter_pixels(s.chars[i], s.width, s.height, s.top, s.block, s.block), 0, true};
    r.textures.push_back(t);
  }
  return font;
}

// The small sprite font ("Fontsmll"): the letters (0-25), "." "," and the unknown character
// (26-28), "!" "-" (29, 30) and the digits (31-40), 6 x 8 pixels, 5 rows from the second. The
// built-in sprite font ("Font") as the game's character table maps it ("_" "+" "%", the
// accented capitals, the letters from 6, the digits from 32, ...), 12 x 12 pixels, the letter's
// pixels 2 x 2.
constexpr SpriteFontShape kSmallFont{"Fontsmll", "zfontsm", SMALL_FONT_CHARS, SMALL_FONT_WIDTH, SMALL_FONT_HEIGHT,
                                     SMALL_FONT_TOP, 1};
constexpr SpriteFontShape kBuiltInFont{"Font", "zfont", SPRITE_FONT_CHARS, SPRITE_FONT_WIDTH, SPRITE_FONT_HEIGHT,
                                       SPRITE_FONT_TOP, 2};

// The prompts' button icons ("Buttons": frame 0 accept, frame 1 back), 16 x 16 pixels of the
// 16-colour gradient palette: the cross in light (9) on a blue button (1), the triangle in blue
// on a green one (10), outside the button the transparency key (0).
constexpr const char* kCrossIcon[16] = {
    ".....oooooo.....", "...oooooooooo...", "..oooooooooooo..", ".oooooooooooooo.",
    ".ooo##oooo##ooo.", "oooo###oo###oooo", "ooooo######ooooo", "oooooo####oooooo",
    "oooooo####oooooo", "ooooo######ooooo", "oooo###oo###oooo", ".ooo##oooo##ooo.",
    ".oooooooooooooo.", "..oooooooooooo..", "...oooooooooo...", ".....oooooo.....",
};
constexpr const char* kTriangleIcon[16] = {
    ".....oooooo.....", "...oooooooooo...", "..ooooo##ooooo..", ".oooooo##oooooo.",
    ".ooooo####ooooo.", "ooooo##oo##ooooo", "ooooo##oo##ooooo", "oooo##oooo##oooo",
    "oooo##oooo##oooo", "ooo##oooooo##ooo", "ooo##oooooo##ooo", ".o############o.",
    ".o############o.", "..oooooooooooo..", "...oooooooooo...", ".....oooooo.....",
};
Texture button_icon(const char* name, const char* const (&rows)[16], u8 button, u8 symbol, const Art& art) {
  Texture t{checksum_of(name), kind_4bit, art.pal16.checksum, 16, 16, {}, 0, true};
  for (const char* row : rows)
    for (u32 x = 0; x < 16; ++x) t.pixels.push_back(row[x] == '#' ? symbol : row[x] == 'o' ? button : 0);
  return t;
}

// The effects' region every level start loads ("bits"): the effects' texture animations, the
// ground shadows' texture and the two sprite fonts. Each frame's box is its picture's size: the
// prompts' button icons ("Buttons") are drawn at their frame's size with the whole of their
// texture, and the strips ("ribbon") are as wide as their frame.
Region effects_region(const Art& art) {
  Region r;
  r.textures = {art.skin, checker_texture(0x2a3b2550, kind_4bit, 32, 32, art.pal16.checksum, 6)};
  r.palettes = {art.pal16, art.pal_font};
  const auto box = [](const Texture& t) { return u32(t.width) << 16 | u32(t.height) << 24; };  // offsets 0
  // Every frame names a texture of its own: the game widens a texture's block by one texel for
  // each frame that names it, to the texture's whole size once. The other effects' frames name
  // pictures of 16 x 16 ("zbits" and the animation's name and frame): copies of the skin's, or
  // the shadows' pattern at that size; the button icons are pictures of their own.
  const auto own = [&](const std::string& anim, u32 frame, const Texture& of) {
    Texture t = of;
    t.checksum = checksum_of(("zbits" + anim + std::to_string(frame)).c_str());
    r.textures.push_back(t);
    return std::pair<u32, u32>{box(t), u32(r.textures.size() - 1)};
  };
  const auto icon = [&](u32 frame, const char* const (&rows)[16], u8 button, u8 symbol) {
    r.textures.push_back(button_icon(("zbitsButtons" + std::to_string(frame)).c_str(), rows, button, symbol, art));
    return std::pair<u32, u32>{box(r.textures.back()), u32(r.textures.size() - 1)};
  };
  const Texture skin = r.textures[0], shadow = r.textures[1];
  const Texture pattern = checker_texture(0, kind_4bit, 16, 16, art.pal16.checksum, 6);
  std::vector<TextureAnim> anims = {{"Shadow", {{box(shadow), 1}}},
                                    {"SMOKE", {own("SMOKE", 0, skin), own("SMOKE", 1, pattern)}},
                                    {"orbit", {own("orbit", 0, skin)}},
                                    {"ribbon", {own("ribbon", 0, pattern)}},
                                    {"smtile", {own("smtile", 0, skin)}},
                                    {"Buttons", {icon(0, kCrossIcon, 1, 9), icon(1, kTriangleIcon, 10, 1)}}};
  anims.push_back(sprite_font(r, art, kSmallFont));
  anims.push_back(sprite_font(r, art, kBuiltInFont));
  r.chunks.push_back(texture_anims_chunk(anims));
  return r;
}

// The pick-ups' region every level start loads ("items"): the letters, the tape and the bonus
// tokens.
Region pickups_region(const Art& art) {
  Region r;
  r.textures = {art.sign};
  r.palettes = {art.pal_b};
  // The pick-ups' models under the checksums the game looks them up by: the letters K, S, A, E
  // and T, the tape, and the three bonus tokens. The tape is also what the tape award screen
  // shows, 140 units before the camera at 2304 of its size (1792 or 1536 with more tapes) and
  // then at a quarter of it beside its caption: 48 units wide and 28 high, some 30 pixels wide
  // there at first.
  for (u32 letter : {0x2328a71cu, 0x311d55d4u, 0x2ebf22cau, 0x29b68a16u, 0x34524351u})
    r.models.push_back(box_model(letter, 6, 6, 1, 0));
  r.models.push_back(box_model(0xd5108e8cu, 24, 14, 4, 0));
  for (u32 token : {0x6f0f6b9fu, 0xf6063a25u, 0x81010ab3u}) r.models.push_back(box_model(token, 4, 4, 1, 0));
  return r;
}

// The competitions' medals (the region the arenas load in a career): the gold, silver and
// bronze medals' models under the checksums the game looks them up by. They are seen only on the
// result screens, 140 units before the camera: one at half size between the title and the
// lines below it, or three at 0x500 or 0x600 of their size 30 units apart, which they fill
// without touching. Each shows its metal, gold, silver or bronze: a texture of the 32 x 32 texels
// its faces' coordinates span, a checker of the fifteen shades of its palette that it takes,
// from three fifths of the metal's colour to the whole of it, on faces of the plain colour
// 0x808080 (the texture as it is).
Region medals_region() {
  struct Metal {
    u32 model;
    const char* name;
    u32 r, g, b;  // 0 to 31
  };
  const Metal metals[3] = {{0x54636518u, "zgold", 31, 25, 6}, {0xba6d0434u, "zsilver", 26, 26, 28},
                           {0x2364558eu, "zbronze", 25, 14, 6}};
  Region r;
  for (s32 i = 0; i < 3; ++i) {
    const Metal& m = metals[i];
    const std::string palette = std::string(m.name) + "pal";
    Palette shades{checksum_of(palette.c_str()), {}};
    for (u32 k = 0; k < 16; ++k) {
      const auto shade = [k](u32 c) { return c * (21 + std::min<u32>(k, 14)) / 35; };
      shades.colours.push_back(u16(shade(m.r) | shade(m.g) << 5 | shade(m.b) << 10));
    }
    r.palettes.push_back(shades);
    r.textures.push_back(checker_texture(checksum_of(m.name), kind_4bit, 32, 32, shades.checksum));
    Model medal = box_model(m.model, 36, 36, 4, i);
    for (Face& f : medal.faces) f.colour = 0x00808080;
    r.models.push_back(medal);
  }
  return r;
}

}  // namespace

u32 skater_anim_frames(u32 anim) {
  switch (anim) {
    case 0: case 3: case 35: case 36: return 20;
    case 1: case 9: return 16;
    case 4: case 13: return 12;
    case 6: case 7: return 23;
    case 8: return 27;
    case 10: return 13;
    case 34: return 40;
    case 45: return 30;
    case 23: return 24;                       // a grab held at frame 14
    case 28: case 46: case 56: case 61: return 40;  // holds at 26 and 28; bails from 29 and 36
    case 54: return 120;                      // the fall, slide and get-up of a bail
    case 62: case 63: case 64: case 65: return 30;  // specials
    default: return 10;
  }
}

std::vector<LevelFile> demo_level() {
  Art art;
  std::vector<LevelFile> files;

  Region level;
  level.textures = {art.brick, art.board};
  level.palettes = {art.pal_a};
  level.models.push_back(box_model(checksum_of("zramp"), 40, 20, 60, 0));
  level.models.push_back(box_model(checksum_of("zrail"), 2, 2, 80, -1));
  level.models.push_back(sky_model(checksum_of("zskydome")));
  level.models.push_back(sky_model(checksum_of("zskydome2"), 0x0060a0e0));  // the evening sky
  level.chunks.push_back(texture_anims_chunk({{"Shadow", {{0, 0}}}, {"Board", {{0, 1}, {0, 0}}}}));
  files.push_back({"ZLEVEL", level});
  files.push_back({"ZANIM", animated_model(art, 1)});
  Region zenva = environment("zenva", 0, art.brick, art.grass, art.pal_a, art.pal16, true);
  add_pool(zenva, art.water, 100, -120);
  files.push_back({"ZENVA", zenva});
  // The movie level's first environment: the first with the movie level's things.
  Region zenvm = environment("zenva", 0, art.brick, art.grass, art.pal_a, art.pal16, true, add_movie_things);
  add_pool(zenvm, art.water, 100, -120);
  files.push_back({"ZENVM", zenvm});
  files.push_back({"ZFLAG", flag_region(art)});
  files.push_back({"ZSIGN", sign_region(art)});
  files.push_back({"ZENVB", environment("zenvb", 400, art.grass, art.sign, art.pal16, art.pal_b)});
  files.push_back({"ZENVC", environment("zenvc", 800, art.sky, art.sign, art.pal_b, art.pal_b)});
  files.push_back({"BITS", effects_region(art)});
  files.push_back({"ITEMS", pickups_region(art)});
  files.push_back({"SKMEDALS", medals_region()});
  files.push_back({"C_TAXI", car_model(art, kTaxi)});
  files.push_back({"C_VAN", car_model(art, kVan)});
  files.push_back({"ZPACKED", packed_textures_region(art)});
  return files;
}

Bytes demo_skater_file(const SkaterEquipment& equipment, Fault fault) {
  Art art;
  Region r = animated_model(art, part_precision);
  // The skater's animations: skater_anims of chosen lengths, each holding the model's stance.
  std::vector<Animation> anims;
  for (u32 a = 0; a < skater_anims; ++a) anims.push_back(skater_animation(skater_anim_frames(a)));
  r.chunks.back() = animations_chunk(anims);
  r.palettes.push_back(art.pal_a);
  r.textures.push_back(checker_texture(equipment.board, kind_8bit, 64, 32, art.pal_a.checksum, 6));
  for (u32 wheel : equipment.wheels) r.textures.push_back(checker_texture(wheel, kind_8bit, 16, 16, art.pal_a.checksum, 7));
  return write_region(r, fault);
}

Bytes demo_picture(u16 width, u16 height, u32 seed) {
  Bmp b;
  b.width = width;
  b.height = height;
  for (u32 i = 0; i < 256; ++i) b.palette.push_back({u8(i), u8(255 - i), u8((i * 7 + seed * 40) & 255)});
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) b.pixels.push_back(u8((x + y + seed * 16) / 4 * 9));
  return write_bmp8(b);
}

Bytes demo_level_file(const std::string& name) {
  for (const LevelFile& f : demo_level())
    if (f.name == name) return write_region(f.region);
  return {};
}

}  // namespace psx_region
