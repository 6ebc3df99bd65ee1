// The GPU's registers at reset, the GP1 port, the displayed area and video memory itself.
#include <cstring>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_backend.h"
#include "gpu/command/gpu_state.h"
#include "runtime/core/frame_state.h"
#include "runtime/log/log.h"

namespace {
// The registers as GP1 00 leaves them (the history and the field bit are kept by the caller).
GpuState reset_values() {
  // Fields not set below keep what the value initialisation gives them.
  GpuState g{};
  // The same masks an E2 word of 0 produces: ~(0 * 8) cut to eight bits is 0xFF.
  g.win_mask_x = g.win_mask_y = 0xFF;
  g.display_disabled = true;
  // 0xC00 - 0x200 is 2560, which at the divider of 10 gives 256 columns; the vertical range below
  // gives 0x100 - 0x10 = 240 lines.
  g.h_x1 = 0x200;
  g.h_x2 = 0xC00;
  g.v_y1 = 0x10;
  g.v_y2 = 0x100;
  return g;
}
}  // namespace

GpuState gpu_state = reset_values();
alignas(64) u16 Vram[VRAM_WIDTH * VRAM_HEIGHT];

u16* gpu_vram() { return Vram; }

namespace {

// Tells the back end about the whole rectangle even when only some of its pixels arrived, since
// those are already in Vram.
void end_pending_load() {
  GpuState& g = gpu_state;
  if (g.transfer != GpuTransfer::Load) return;
  g.transfer = GpuTransfer::Idle;
  gpu_backend().after_vram_write(g.load.x, g.load.y, g.load.w, g.load.h);
}

}  // namespace

void gpu_reset_command_state() {
  // Must run before the registers are replaced: it needs the transfer state and load rectangle
  // still in them.
  end_pending_load();
  GpuState& g = gpu_state;
  // The history and the field bit outlive a reset of the command state.
  u32 history[64];
  std::memcpy(history, g.history, sizeof(history));
  const u32 history_count = g.history_count;
  const bool field = g.field;
  g = reset_values();
  // Primitives copy a kept draw state built from the clip, window and mask registers; without this
  // the next one would still use the old values.
  gpu_environment_changed();
  std::memcpy(g.history, history, sizeof(history));
  g.history_count = history_count;
  g.field = field;
}

void gpu_reset() {
  std::memset(Vram, 0, sizeof(Vram));
  gpu_backend().after_vram_write(0, 0, VRAM_WIDTH, VRAM_HEIGHT);
  gpu_reset_command_state();
  // The command reset carries the field bit over, so it is cleared separately afterwards.
  gpu_state.field = false;
}

void gpu_write_gp1(u32 word) {
  GpuState& g = gpu_state;
  // Only six bits select the command, so 0x45 acts as 0x05.
  const u32 command = (word >> 24) & 0x3F;
  const u32 p = word & 0xFFFFFF;
  switch (command) {
    case 0x00: gpu_reset_command_state(); break;
    case 0x01:
      g.fifo_count = 0;
      end_pending_load();
      // Also ends a poly-line, which end_pending_load leaves alone.
      g.transfer = GpuTransfer::Idle;
      g.load_pos = g.load_total = 0;
      break;
    case 0x03: g.display_disabled = p & 1; break;
    case 0x05:
      g.display_x = p & 0x3FF;
      g.display_y = (p >> 10) & 0x1FF;
      if (gpu_dump_frame())
        log_line("env f%u GP1(05) disp_x=%d disp_y=%d", frame_number, static_cast<int>(g.display_x),
                 static_cast<int>(g.display_y));
      break;
    case 0x06:
      g.h_x1 = p & 0xFFF;
      g.h_x2 = (p >> 12) & 0xFFF;
      break;
    case 0x07:
      g.v_y1 = p & 0x3FF;
      g.v_y2 = (p >> 10) & 0x3FF;
      break;
    case 0x08: g.display_mode = p & 0xFF; break;
    default:
      // Loads the latch that gpu_read_gpuread returns once no store words remain; indices without
      // a case leave it unchanged.
      if (command >= 0x10 && command <= 0x1F) {
        switch (p & 7) {
          case 2: g.gpuread = g.e2; break;
          case 3: g.gpuread = g.e3; break;
          case 4: g.gpuread = g.e4; break;
          case 5: g.gpuread = g.e5; break;
          case 7: g.gpuread = 2; break;
          default: break;
        }
      }
      break;  // 0x02, 0x04, 0x09-0x0F and above 0x1F: no effect here
  }
}

void gpu_display_geometry(DisplayGeometry* out) {
  const GpuState& g = gpu_state;
  static const s32 widths[4] = {256, 320, 512, 640};
  static const s32 dividers[4] = {10, 8, 5, 4};
  const u32 mode = g.display_mode;
  s32 width = (mode & 0x40) ? 368 : widths[mode & 3];
  const s32 divider = (mode & 0x40) ? 7 : dividers[mode & 3];
  if (g.h_x2 > g.h_x1) {
    // Rounds to the nearest multiple of 4 and can only narrow the mode's width: a range of 2520 at
    // divider 8 is 315, which becomes 316 instead of 320.
    const s32 narrowed = ((static_cast<s32>(g.h_x2 - g.h_x1) / divider + 2) / 4) * 4;
    if (narrowed > 0 && narrowed < width) width = narrowed;
  }
  const s32 h = static_cast<s32>(g.v_y2) - static_cast<s32>(g.v_y1);
  const bool pal = mode & 0x08;
  // A line count outside the accepted range, zero and negative included, falls back to the
  // standard 256 or 240.
  s32 height = pal ? (h >= 1 && h <= 288 ? h : 256) : (h >= 1 && h <= 256 ? h : 240);
  // Both bits are needed; either alone leaves the height undoubled.
  const bool interlaced = (mode & 0x24) == 0x24;
  if (interlaced) height *= 2;
  out->x = static_cast<s32>(g.display_x);
  out->y = static_cast<s32>(g.display_y);
  out->width = width;
  out->height = height;
  out->rgb24 = mode & 0x10;
  out->interlaced = interlaced;
  out->pal = pal;
  out->enabled = !g.display_disabled;
}

void gpu_display_to_rgba(u32* out, s32 pitch, s32 max_w, s32 max_h, s32* out_w, s32* out_h) {
  DisplayGeometry d;
  gpu_display_geometry(&d);
  const s32 w = d.width < max_w ? d.width : max_w;
  const s32 h = d.height < max_h ? d.height : max_h;
  *out_w = w > 0 ? w : 0;
  *out_h = h > 0 ? h : 0;
  if (w <= 0 || h <= 0) return;
  // At 24 bits, pixels take three bytes, so 320 of them span 480 halfwords of Vram.
  if (d.rgb24)
    gpu_backend().before_vram_store(d.x, d.y, (w * 3 + 1) / 2, h);
  else
    gpu_backend().before_vram_store(d.x, d.y, w, h);
  for (s32 r = 0; r < h; ++r) {
    const u16* src = Vram + ((d.y + r) & 511) * VRAM_WIDTH;
    // The pitch counts 32-bit words, not bytes.
    u32* dst = out + static_cast<std::ptrdiff_t>(r) * pitch;
    if (d.rgb24) {
      const u8* bytes = reinterpret_cast<const u8*>(src);
      const u32 start = 2u * static_cast<u32>(d.x);
      for (s32 k = 0; k < w; ++k) {
        const u32 at = start + 3u * static_cast<u32>(k);
        // A row is 2048 bytes, so the mask wraps within the same row.
        const u32 red = bytes[at & 2047], green = bytes[(at + 1) & 2047], blue = bytes[(at + 2) & 2047];
        dst[k] = 0xFF000000u | red << 16 | green << 8 | blue;
      }
    } else {
      for (s32 k = 0; k < w; ++k) {
        const u32 p = src[(d.x + k) & 1023];
        // Each 5-bit channel repeats its top bits below, so 31 becomes 255 and 16 becomes 132.
        const u32 red = p & 31, green = (p >> 5) & 31, blue = (p >> 10) & 31;
        dst[k] = 0xFF000000u | ((red << 3) | (red >> 2)) << 16 | ((green << 3) | (green >> 2)) << 8 |
                 ((blue << 3) | (blue >> 2));
      }
    }
  }
}

void gpu_toggle_field() { gpu_state.field = !gpu_state.field; }
bool gpu_field() { return gpu_state.field; }

void gpu_note_drawn_packet_slow(const void* packet) {
  const GpuState& g = gpu_state;
  // Subtracting the offset gives vertex coordinates, and the + 1 turns the inclusive right and
  // bottom edges into exclusive ones: clip 0..319 with offset 160 becomes -160..160.
  drawn_packet_drawn(packet, g.clip_left - g.offset_x, g.clip_top - g.offset_y, g.clip_right + 1 - g.offset_x,
                     g.clip_bottom + 1 - g.offset_y, g.offset_x, g.offset_y, Vram);
}

s32 gpu_get_offset_clip(s32* offset_x, s32* offset_y, GpuClip* clip) {
  const GpuState& g = gpu_state;
  *offset_x = g.offset_x;
  *offset_y = g.offset_y;
  *clip = GpuClip{g.clip_left, g.clip_top, g.clip_right, g.clip_bottom};
  // The call takes the caller's clip by reference and may widen it, so the clip must be filled in
  // first.
  return gpu_backend().clip_in_surface(*clip);
}

void gpu_clear_image(s32 x, s32 y, s32 w, s32 h, u32 colour) {
  // Cuts off what lies outside instead of letting gpu_fill_vram wrap it: x = -8 with w = 16 fills
  // columns 0 to 7.
  const s32 x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
  const s32 x1 = x + w < VRAM_WIDTH ? x + w : VRAM_WIDTH;
  const s32 y1 = y + h < VRAM_HEIGHT ? y + h : VRAM_HEIGHT;
  if (x1 <= x0 || y1 <= y0) return;
  gpu_fill_vram(x0, y0, x1 - x0, y1 - y0, colour);
}
