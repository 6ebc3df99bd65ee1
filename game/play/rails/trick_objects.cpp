// Trick objects: environment items the trigger file marks. In career mode a marked type-14
// object darkens once when a trick lands on it; in the graffiti game the better trick score
// tags it in its player's colour and can steal it back. Tagged objects pulse their colour.
#include "game/engine/game/game.h"
#include "game/engine/game/rindo.h"
#include "game/engine/game/run_state.h"
#include "game/engine/object/object.h"
#include "game/engine/sound/sound.h"
#include "game/engine/spool/spool.h"
#include "game/engine/trigger/trigger.h"
#include "game/play/panel/panel.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "runtime/bind/psx_bind.h"
#include "runtime/bind/psx_vslot.h"
#include "runtime/vcall/psx_vcall.h"

namespace {

constexpr u32 kTaggedColour = 0x202020;
constexpr s32 kCareerDarkenSound = 20, kTagSound = 24, kStealSound = 25;
constexpr u16 kTagScoreMost = 0xffff;

CRindo* skater_of(s32 player) { return player == 1 ? Skater1 : player == 2 ? Skater2 : nullptr; }

// The tag's record: the last tag, the replay's event, the pulse to the node's links.
void record_tag(CTrickOb* t, s32 player, s32 index, s32 score, Item* item) {
  LastTagOwner = player;
  LastTagScore = score;
  Video_TrickObEvent(player, index);
  Trig_SendPulse(Trig_GetLinksPointer(t->node));
  t->tagged = 1;
  t->item = item;
}

}  // namespace

void trickob_darken(Item* item) {
  item->colour = kTaggedColour;
  item->flags |= ITEM_COLOUR_OVERRIDE;
}

void CTrickOb_CTrickOb(CTrickOb* self, u16 node) {
  self->vtable = CTrickOb_vtable_addr;
  self->node = node;
  self->tagged = 0;
  self->owner = 0;
  self->score = 0;
  self->counted_for = 0;
  self->item = nullptr;
  u32 checksum = 0;
  trig_node_id(node, checksum);
  self->checksum = checksum;
  self->next = TrickObList;
  TrickObList = self;
}

void CTrickOb_Destructor(CTrickOb* self, s32 flags) {
  for (CTrickOb** link = &TrickObList; *link; link = &(*link)->next)
    if (*link == self) {
      *link = self->next;
      break;
    }
  if (flags & 1) at::CClass_Delete(self);
}
PSX_VSLOT(0x800a1320, 1, "CTrickOb::~CTrickOb", CTrickOb_Destructor);

// A new round has no last tag: a pulse before its first tag gives nobody an object.
void forget_last_tag() {
  LastTagOwner = 0;
  LastTagScore = 0;
}

void TrickOb_DeleteAll() {
  forget_last_tag();
  for (CTrickOb* t = TrickObList; t;) {
    CTrickOb* next = t->next;
    vdelete<VTABLE_AT_FRONT_END>(t);
    t = next;
  }
}
PSX_C(0x8004ee78, "TrickOb_DeleteAll", TrickOb_DeleteAll);

void TrickOb_DeleteAllAtCleanup() {
  forget_last_tag();
  while (CTrickOb* t = TrickObList) {
    vdelete<VTABLE_AT_FRONT_END>(t);
    if (TrickObList == t) TrickObList = t->next;  // a destructor that did not unlink
  }
}
PSX_C(0x8004ee24, "TrickOb_DeleteAllAtCleanup", TrickOb_DeleteAllAtCleanup);

s32 TrickOb_FindOwner(const Item* item) {
  const u32 checksum = Spool_GetItemModel(item);
  for (const CTrickOb* t = TrickObList; t; t = t->next)
    if (t->checksum == checksum) return 2;
  return 1;
}

s32 TrickOb_NodeIsType14(s32 node) { return trig_node_type(node) == NODE_TRICK_OBJECT_B ? 1 : 0; }

s32 TrickOb_Hit(Item* item, CRindo* skater, s32 score) {
  const s32 p = player_number(skater);
  const u32 checksum = Spool_GetItemModel(item);
  CTrickOb* t = TrickObList;
  s32 index = 0;
  for (; t && t->checksum != checksum; t = t->next) ++index;
  if (!t) return 1;
  const bool type14 = TrickOb_NodeIsType14(t->node) != 0;
  if (score == -1 && !type14) return 0;
  if (t->tagged && (GameMode != GAMEMODE_GRAFFITI || t->owner == p)) return 3;

  if (GameMode == GAMEMODE_CAREER && type14) {
    at::SFX_PlayX(kCareerDarkenSound, 0x2000, 0);
    trickob_darken(item);
    record_tag(t, p, index, score, item);
    return 3;
  }
  if (GameMode != GAMEMODE_GRAFFITI) return 3;
  if (t->score > score) return 3;
  // A tag's score beyond what the record holds is kept at its most.
  t->score = score > kTagScoreMost ? kTagScoreMost : static_cast<u16>(score);
  trickob_darken(item);
  ++skater->graffiti_count;
  at::SFX_PlayX(kTagSound, 0x2000, 0);
  if (t->tagged) {
    // A steal takes the tag from the owner's count only when that count took it in: an object a
    // pulse gave away was never counted for its new owner.
    if (t->counted_for == t->owner)
      if (CRindo* loser = skater_of(t->owner)) --loser->graffiti_count;
    ++skater->steals;
    Panel_ShowViewportMessage(&skater->panel);
    at::SFX_PlayX(kStealSound, 0x2000, 0);
  }
  t->owner = static_cast<u8>(p);
  t->counted_for = static_cast<u8>(p);
  record_tag(t, p, index, score, item);
  return 3;
}

void TrickOb_DarkenNode(s32 node) {
  if (GameMode != GAMEMODE_GRAFFITI) return;
  const s32 p = LastTagOwner;
  if (p != 1 && p != 2) return;  // no tag yet to give it with
  // The object changes hands without a tally: no count takes it in or gives it up.
  for (CTrickOb* t = TrickObList; t; t = t->next) {
    if (t->node != node) continue;
    t->tagged = 1;
    t->owner = static_cast<u8>(p);
    t->score = static_cast<u16>(LastTagScore);
    if (Item* item = Spool_FindEnviroItem(t->checksum)) {
      t->item = item;
      trickob_darken(item);
    }
    return;
  }
}

void TrickOb_Update() {
  const s32 c = GameClock;
  for (CTrickOb* t = TrickObList; t; t = t->next) {
    if (!t->tagged || !t->item) continue;
    u8* colour = reinterpret_cast<u8*>(&t->item->colour);
    if (GameMode != GAMEMODE_GRAFFITI) {
      const s32 phase = (c / 2) % 64;
      colour[0] = static_cast<u8>(32 + (phase <= 32 ? phase : 64 - phase));
      continue;
    }
    const s32 s = t->score;
    s32 tri;
    if (s <= 2000) {
      const s32 period = s * 64 / 2000 + 1;
      const s32 r = (4 * c) % (2 * period);
      tri = r <= period ? r : 2 * period - r;
    } else {
      const s32 r = (4 * c) % 130;
      tri = r <= 65 ? r : 130 - r;
    }
    colour[t->owner == 1 ? 2 : 0] = static_cast<u8>(64 + tri);
  }
}
PSX_C(0x8004f374, "TrickOb_Update", TrickOb_Update);
