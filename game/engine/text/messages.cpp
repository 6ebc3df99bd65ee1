// The message queue: heads-up announcements that play a program of timed steps, interpolating
// position, scale, colour and opacity, and delete themselves at the end.
#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/text/text.h"
#include "runtime/core/mips_arith.h"

namespace {

constexpr s32 STACK_SPACING = 32;

Message* message_at(u32 address) { return address ? psx_ptr<Message>(address) : nullptr; }

// a + (b - a) x t / duration, the division truncating (a duration of 0 divides as the console).
s32 between(s32 a, s32 b, s32 t, s32 duration) { return a + mips_div((b - a) * t, duration); }

}  // namespace

// Links the new message at the head of the list and sets nothing but the links; the caller must
// fill in the rest before the next update or display.
Message* CreateMessage() {
  Message* m = static_cast<Message*>(at::Mem_NewX(sizeof(Message), 0, 1));
  m->prev = 0;
  m->next = MessageList;
  if (Message* head = message_at(MessageList)) head->prev = psx_addr(m);
  MessageList = psx_addr(m);
  return m;
}

// Keeps the addresses of the text and the program without copying either, so both must outlive the
// message.
Message* Mess_Message(const char* text, SMessageProg* program, bool stacked, s16 x, s16 y) {
  Message* m = CreateMessage();
  m->text = psx_addr(text);
  m->step = psx_addr(program);
  m->stacked = stacked ? 1 : 0;
  m->x = x;
  m->y = y;
  m->timer = 0;
  m->age = 0;
  return m;
}

void Mess_DeleteMessage(Message* message) {
  if (Message* prev = message_at(message->prev)) prev->next = message->next;
  if (Message* next = message_at(message->next)) next->prev = message->prev;
  // With no previous message this one was the head, so the list must start at its successor.
  if (MessageList == psx_addr(message)) MessageList = message->next;
  at::Mem_Delete(message);
}

void Mess_DeleteAll() {
  for (Message* m = message_at(MessageList); m;) {
    Message* next = message_at(m->next);
    at::Mem_Delete(m);
    m = next;
  }
  MessageList = 0;
}

void Mess_Update() {
  for (Message* m = message_at(MessageList); m;) {
    // Read first, because the message may be freed below.
    Message* next = message_at(m->next);
    const SMessageProg* step = psx_ptr<SMessageProg>(m->step);
    // A step of duration 3 counts its timer to 3 and follows its link on the fourth update. A held
    // message stops there, so it keeps showing the step's end values and no longer ages.
    if (m->timer < step->duration) {
      ++m->timer;
      ++m->age;
    } else if (step->link == MESSAGE_DELETE) {
      Mess_DeleteMessage(m);
    } else if (step->link != MESSAGE_HOLD) {
      // The link is signed, so a program can loop: -2 goes back two steps, 64 bytes.
      m->step += static_cast<u32>(step->link * static_cast<s32>(sizeof(SMessageProg)));
      m->timer = 0;
      ++m->age;
    }
    m = next;
  }
}

void Mess_Display() {
  Message* head = message_at(MessageList);
  if (!head) return;
  s32 stacked = 0;
  for (Message* m = head; m; m = message_at(m->next)) stacked += m->stacked != 0;
  // Centres the stack on the messages' own positions: three stacked ones get +32, 0 and -32, the
  // newest the lowest on screen.
  s32 offset = (stacked - 1) * (STACK_SPACING / 2);
  for (Message* m = head; m; m = message_at(m->next)) {
    const SMessageProg& s = *psx_ptr<SMessageProg>(m->step);
    const s32 d = s.duration, t = m->timer;
    // With blink 4 the message is hidden for timer values 0 to 3, shown for 4 to 7, and so on.
    if (s.blink != 0 && t / s.blink % 2 == 0) continue;
    TextJustify = s.justify;
    const s32 scale = between(s.scale[0], s.scale[1], t, d);
    // Written directly as well because Mess_SetScale changes only the current font's scale while
    // .fnt fonts are in use.
    TextScale = static_cast<u16>(scale);
    Mess_SetScale(scale);
    u32 colour = (s.semi_transparent ? 0x2Eu : 0x2Cu) << 24;
    for (u32 c = 0; c < 3; ++c) colour |= (static_cast<u32>(between(s.rgb[0][c], s.rgb[1][c], t, d)) & 0xFF) << (8 * c);
    TextColour = colour;
    // Replaces the interpolated colour: red climbs from 0 to 228 in steps of 12 over 20 clock
    // values, then starts again.
    if (s.cycle) Mess_SetRGB(static_cast<u8>((GameClock % 20) * 12), 100, 100, 0);
    const s32 x = m->x + between(s.start_x, s.end_x, t, d);
    s32 y = m->y + between(s.start_y, s.end_y, t, d);
    if (m->stacked) {
      y += offset;
      offset -= STACK_SPACING;
    }
    Mess_DrawPanelText(x, y, psx_ptr<const char>(m->text), between(s.opacity[0], s.opacity[1], t, d), 0, 256);
  }
}
