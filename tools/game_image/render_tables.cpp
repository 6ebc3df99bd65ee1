// The renderer's initialised data: the default level-of-detail distance, no model to enlarge,
// the least angle between the ground and a shadow's light, and the engine's words that hold
// the addresses of the renderer's two vertex blocks.
#include "game/engine/game/game.h"
#include "game/world/render/render.h"
#include "tools/game_image/game_image.h"

namespace {

constexpr u32 big_vertex_buffer = M3d_BigVertexBuffer_addr;  // 3200 bytes: 400 vertices
constexpr u32 lit_colour_buffer = 0x800c6780;  // its extras

void seed_render() {
  M3d_DefaultLODDistance = default_lod_distance;
  M3d_BigModelIndex = -1;
  M3dElips_MinShadowAngle = min_shadow_angle;
  VertexWorkBuffers[0] = big_vertex_buffer;
  VertexWorkBuffers[1] = lit_colour_buffer;
}

}  // namespace
GAME_IMAGE_SEED("render", seed_render);
