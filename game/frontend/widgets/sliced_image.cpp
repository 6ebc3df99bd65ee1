// Pictures cut into slices: their copy in slice order, their places in video memory (from the
// packer or fixed), drawing through the ordering table and streaming through a scratch rectangle.
#include <algorithm>

#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/display/display.h"
#include "game/engine/pack/pack.h"
#include "game/engine/palette/palette.h"
#include "game/frontend/widgets/widgets.h"
#include "gpu/libgpu/libgpu.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/debug/drawn_text.h"
#include "runtime/log/log.h"

namespace {

// Width in words of column c (the last may be narrower) and height of row r (likewise).
s32 column_width(const SlicedImage* s, s32 c) {
  // A width of 300 cut at 128 gives columns of 128, 128 and 44.
  const s32 left = s->width - c * s->slice_w;
  return left < s->slice_w ? left : s->slice_w;
}
s32 row_height(const SlicedImage* s, s32 r) {
  const s32 left = s->height - r * s->slice_h;
  return left < s->slice_h ? left : s->slice_h;
}
// The first word of slice (c, r) in the copy: every column before it is full.
u16* slice_pixels(const SlicedImage* s, s32 c, s32 r) {
  // Full columns come first, then the rows above within this column, at the column's own width. A
  // 100 by 60 picture in 64 by 32 slices has slice (1, 1) at 64 * 60 + 32 * 36 = 4992.
  return s->pixels + c * s->slice_w * s->height + r * s->slice_h * column_width(s, c);
}
// Widths are kept in 16-bit words throughout; this factor turns them into pixels for the packer
// and for drawing.
s32 pixels_per_word(const SlicedImage* s) { return s->depth == 8 ? 2 : 1; }

RECT* new_table(u32 entries) { return static_cast<RECT*>(at::Mem_NewX(entries * sizeof(RECT), 1, 1)); }

void free_table(SlicedImage* s) {
  at::Mem_Delete(s->slices);
  // A null table is how the other methods know that the picture has no place in video memory.
  s->slices = nullptr;
}

void load_slice(const RECT& place, const u16* pixels) {
  if (place.w > 0 && place.h > 0 && pixels) at::LoadImage(&place, reinterpret_cast<const u32*>(pixels));
}

void say_unplaced(const SlicedImage* s, s32 w, s32 h) {
  LOG_UP_TO(8, "frontend: no room in video memory for a %dx%d slice of a %dx%d picture; it stays empty", w, h,
            s->width * pixels_per_word(s), s->height);
}

}  // namespace

SlicedImage* SlicedImage_SlicedImage(SlicedImage* self, u16* pixels, s32 width, s32 height, s32 slice_w,
                                     s32 slice_h, s32 depth, u16 clut) {
  self->vtable = SlicedImage_vtable_addr;
  drawn_sprite_named(psx_addr(self), "(picture)");  // a sprite's own is its file's
  self->depth = depth;
  self->clut = clut;
  // From here on the width counts words, and slice_w is taken in words as well, while the width
  // passed in counts pixels.
  self->width = depth == 8 ? width / 2 : width;
  self->height = height;
  self->slice_w = slice_w > 0 ? slice_w : self->width;
  self->slice_h = slice_h > 0 ? slice_h : self->height;
  self->slices = nullptr;
  self->packed = 0;
  self->pixels_freed = 0;
  self->columns = self->rows = 0;
  self->pixels = nullptr;
  if (self->width > 0 && self->height > 0 && pixels) {
    // Rounded up, so that a remainder gets a narrower slice of its own: 100 words at 64 make 2
    // columns.
    self->columns = (self->width + self->slice_w - 1) / self->slice_w;
    self->rows = (self->height + self->slice_h - 1) / self->slice_h;
    self->pixels = static_cast<u16*>(at::Mem_NewX(u32(self->width * self->height) * 2, 1, 1));
    // Column by column, each picture row's part of the column in turn.
    u16* out = self->pixels;
    for (s32 c = 0; c < self->columns; ++c) {
      const s32 w = column_width(self, c);
      for (s32 y = 0; y < self->height; ++y, out += w)
        std::copy_n(pixels + y * self->width + c * self->slice_w, w, out);
    }
  } else {
    // An empty picture keeps 0 rows and columns, so the loops of the other methods do nothing.
    self->width = self->height = 0;
  }
  // The constructor takes over the caller's buffer and frees it in both cases; the caller must not
  // use it afterwards.
  at::Mem_Delete(pixels);
  return self;
}

void SlicedImage_Destructor(SlicedImage* self, s32 flags) {
  // Packed pictures hold one reservation per placed slice, whereas a streamed one holds a single
  // scratch rectangle in entry 0.
  if (self->packed) {
    SlicedImage_unpack(self);
  } else if (self->slices) {
    Pack_Unpack(self->slices[0].x, self->slices[0].y);
    free_table(self);
  }
  // Just 8-bit pictures own a palette slot, so a palette must not be shared between two of them
  // without care for who is deleted first.
  if (self->depth == 8 && self->clut) Free256Slot(self->clut);
  SlicedImage_removeFromMemory(self);
  self->vtable = FrontEndCClass_vtable_addr;
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a21a0, 1, "SlicedImage::~SlicedImage", SlicedImage_Destructor);

void SlicedImage_pack(SlicedImage* self) {
  // A second call changes nothing, so the reservations are not made twice.
  if (self->packed) return;
  if (self->slices) {  // a scratch rectangle of the streamed drawing
    Pack_Unpack(self->slices[0].x, self->slices[0].y);
    free_table(self);
  }
  self->packed = 1;
  self->slices = new_table(u32(self->rows * self->columns));
  PackOptionA = 1;
  for (s32 c = 0; c < self->columns; ++c) {
    for (s32 r = 0; r < self->rows; ++r) {
      const s32 w = column_width(self, c), h = row_height(self, r);
      s32 x = 0, y = 0;
      RECT& place = self->slices[r * self->columns + c];
      // The packer is asked in pixels along with the depth, while the stored rectangle is in
      // words.
      if (!Pack_Pack(0, w * pixels_per_word(self), h, &x, &y, self->depth, 0, 0)) {
        say_unplaced(self, w * pixels_per_word(self), h);
        // A zero rectangle marks a slice without room. Drawing skips it and unpacking has nothing
        // to give back for it.
        place = RECT{0, 0, 0, 0};
        continue;
      }
      place = RECT{s16(x), s16(y), s16(w), s16(h)};
      load_slice(place, self->pixels ? slice_pixels(self, c, r) : nullptr);
    }
  }
  PackOptionA = 0;
  // The uploads read from the copy until this wait ends; after it the copy may be freed or
  // changed.
  at::DrawSync(0);
}

void SlicedImage_packAt(SlicedImage* self, s32 vram_x, s32 vram_y) {
  // The places are the caller's and not the packer's, so the flag stays off and unpack does not
  // treat every slice as a reservation.
  self->packed = 0;
  if (self->slices) free_table(self);
  self->slices = new_table(u32(self->rows * self->columns));
  PackOptionA = 1;
  for (s32 c = 0; c < self->columns; ++c) {
    for (s32 r = 0; r < self->rows; ++r) {
      RECT& place = self->slices[r * self->columns + c];
      // The slices lie side by side as in the picture, with offsets in words across and lines
      // down.
      place = RECT{s16(vram_x + c * self->slice_w), s16(vram_y + r * self->slice_h), s16(column_width(self, c)),
                   s16(row_height(self, r))};
      load_slice(place, self->pixels ? slice_pixels(self, c, r) : nullptr);
    }
  }
  PackOptionA = 0;
  at::DrawSync(0);
  // The copy goes once the upload is complete. A later pack would then reserve places with nothing
  // to load into them, and rotateDraw would return at once.
  SlicedImage_removeFromMemory(self);
}

void SlicedImage_unpack(SlicedImage* self) {
  if (self->packed) {
    // Slices that found no room have width 0 and were not reserved, so they are passed over.
    for (s32 i = 0; i < self->rows * self->columns; ++i)
      if (self->slices[i].w > 0) Pack_Unpack(self->slices[i].x, self->slices[i].y);
    self->packed = 0;
  } else if (self->slices) {
    Pack_Unpack(self->slices[0].x, self->slices[0].y);
  }
  if (self->slices) free_table(self);
}

void SlicedImage_removeFromMemory(SlicedImage* self) {
  // Makes repeated calls harmless, such as the destructor's after packAt has already freed the
  // copy.
  if (self->pixels_freed) return;
  at::Mem_Delete(self->pixels);
  self->pixels = nullptr;
  self->pixels_freed = 1;
}

// In a 16-bit texture the value 0 is not drawn at all, while 0x8000 is black that is drawn. It
// changes just the copy in memory, so it has to run before the picture is uploaded.
void SlicedImage_removeBlack(SlicedImage* self) {
  if (!self->pixels) return;
  const s32 n = self->width * self->height;
  for (s32 i = 0; i < n; ++i)
    if (self->pixels[i] == 0) self->pixels[i] = 0x8000;
}

// Changes the palette row in video memory, so it affects whatever is drawn with that palette.
void SlicedImage_setSTP(SlicedImage* self) { SetClutSTP(Pal256X, Pal256Y + Get256SlotNumber(self->clut)); }

void SlicedImage_draw(SlicedImage* self, s32 x, s32 y, s32 fixed, s32 r, s32 g, s32 b, s32 semi, s32 immediate) {
  // A size of 0 by 0 keeps the picture's own size.
  SlicedImage_drawSized(self, x, y, 0, 0, fixed, r, g, b, semi, immediate);
}

void SlicedImage_drawSized(SlicedImage* self, s32 x, s32 y, s32 w, s32 h, s32 fixed, s32 r, s32 g, s32 b, s32 semi,
                           s32 immediate) {
  // Taken once, before the depth starts to step, so all slices of the picture share one entry.
  u32* target = gfx2d_entry(fixed != 0);
  if (!self->slices) return;
  const s32 ppw = pixels_per_word(self);
  const s32 total_w = self->width * ppw, total_h = self->height;
  // Both sizes must be positive; with just one given the picture keeps its own size.
  const bool stretch = w > 0 && h > 0 && total_w > 0 && total_h > 0;
  const s32 tw = stretch ? w : total_w, th = stretch ? h : total_h;
  u8 code = 0x2c;
  // Red -1 stands for the texture's colours as they are: bit 0 of the code tells the GPU to ignore
  // the tint. Bit 1 makes the quad semi-transparent.
  if (r == -1) code |= 1;
  if (semi) code |= 2;
  for (s32 row = 0; row < self->rows; ++row) {
    for (s32 c = 0; c < self->columns; ++c) {
      const RECT& place = self->slices[row * self->columns + c];
      if (place.w <= 0 || place.h <= 0) continue;
      POLY_FT4* p = static_cast<POLY_FT4*>(gfx2d_take(sizeof(POLY_FT4)));
      // Out of room: the slices drawn so far stay and the rest are left out.
      if (!p) return;
      const s32 sx = c * self->slice_w * ppw, sy = row * self->slice_h;
      const s32 pw = place.w * ppw, ph = place.h;
      // Edges are scaled from the picture's origin and not slice by slice, so neighbours share
      // them and no gap opens. With 300 pixels drawn 200 wide, the edge at 128 falls on 85 for the
      // slices on both sides of it.
      const s16 x0 = s16(x + sx * tw / total_w), x1 = s16(x + (sx + pw) * tw / total_w);
      const s16 y0 = s16(y + sy * th / total_h), y1 = s16(y + (sy + ph) * th / total_h);
      // The texture page starts at a multiple of 64 words, so the remainder in words, turned into
      // pixels, is the offset inside it.
      const u8 u = u8((place.x % 64) * ppw), v = u8(place.y % 256);
      set_packet_words(p, 9);
      p->r0 = u8(r), p->g0 = u8(g), p->b0 = u8(b);
      p->code = code;
      p->x0 = x0, p->y0 = y0, p->x1 = x1, p->y1 = y0;
      p->x2 = x0, p->y2 = y1, p->x3 = x1, p->y3 = y1;
      p->u0 = u, p->v0 = v, p->u1 = u8(u + pw), p->v1 = v;
      p->u2 = u, p->v2 = u8(v + ph), p->u3 = u8(u + pw), p->v3 = u8(v + ph);
      p->clut = self->clut;
      p->tpage = at::GetTPage(self->depth == 8 ? 1 : 2, 0, place.x, place.y);
      p->pad2 = p->pad3 = 0;
      drawn_sprite_note(psx_addr(CurDispBuf), psx_addr(p), psx_addr(self),
                        {0, {}, x0, y0, x1, y1, p->tpage, p->clut, u, v, u16(pw), u16(ph), p->r0, p->g0, p->b0,
                         r == -1, semi != 0, drawn_packet(p)});
      // A picture hidden for the screen check's test is noted and left off the screen.
      const bool shown = !drawn_text_recording || !drawn_sprite_hides(psx_addr(self));
      if (immediate) {
        if (shown) at::DrawPrim(p);
      } else {
        if (shown) at::AddPrim(target, p);
        // Steps once per slice, so a picture of 6 slices uses up 6 depths. Fixed and immediate
        // drawing leave the depth alone.
        if (!fixed) Gfx2DDepth = Gfx2DDepth - 1;
      }
    }
  }
}

void SlicedImage_rotateDraw(SlicedImage* self, s32 x, s32 y) {
  // Streaming uploads from the copy on every call, so it stops working once removeFromMemory has
  // run.
  if (!self->pixels || self->columns == 0) return;
  if (!self->slices) {
    s32 sx = 0, sy = 0;
    // Asks for a 16-bit area even for 8-bit pictures, because slice_w is already in words.
    if (!Pack_Pack(0, self->slice_w, self->slice_h, &sx, &sy, 16, 0, 0)) {
      say_unplaced(self, self->slice_w * pixels_per_word(self), self->slice_h);
      return;
    }
    // One entry with the packed flag off is what marks a scratch rectangle for pack, unpack and
    // the destructor.
    self->slices = new_table(1);
    self->slices[0] = RECT{s16(sx), s16(sy), s16(self->slice_w), s16(self->slice_h)};
  }
  const RECT scratch = self->slices[0];
  const s32 ppw = pixels_per_word(self);
  PackOptionA = 1;
  for (s32 c = 0; c < self->columns; ++c) {
    for (s32 r = 0; r < self->rows; ++r) {
      // The last column and row may be smaller, so they fill just a part of the scratch area.
      const RECT place{scratch.x, scratch.y, s16(column_width(self, c)), s16(row_height(self, r))};
      at::LoadImage(&place, reinterpret_cast<const u32*>(slice_pixels(self, c, r)));
      // The slice must have arrived before it is drawn, and DrawIt waits in turn before the next
      // slice replaces it in the same place.
      at::DrawSync(0);
      DrawIt(&place, x + c * self->slice_w * ppw, y + r * self->slice_h, self->depth, self->clut, psx_addr(self));
    }
  }
  PackOptionA = 0;
}
