// Trick objects: made from their nodes, the career darkening of type-14 objects, the graffiti
// game's tags and steals, the replay's darkening by node, the pulsing colours, and the breaking
// of killed environment items.
#include "game/engine/game/game.h"
#include "game/engine/sound/sound.h"
#include "game/play/replay/replay.h"
#include "game/world/effects/effects.h"
#include "game/world/render/render.h"
#include "tests/game/play/rails/rails_fixture.h"
#include "tests/support/message_queue.h"

namespace rails_test {
namespace {

std::vector<std::string>& events() {
  static std::vector<std::string> e;
  return e;
}
u32 on_sound(s32 sound, s32, s32) {
  events().push_back("sound " + std::to_string(sound));
  return 1;
}
s32 on_face(Item*, u32* face, s32, s32, s32, s32, s32) {
  events().push_back("shatter face " + std::to_string(psx_addr(face)));
  return 1;
}

// Node 0: a type-14 object on checksum 0xAAAA; node 1: an ordinary one on 0xBBBB, linked to 2.
constexpr const char* kObjects = R"(
node trick-b
id 0xAAAA
node trick
links 2
id 0xBBBB
node marker
)";

class TrickObjects : public RailWorld {
 protected:
  void SetUp() override {
    RailWorld::SetUp();
    events().clear();
    VideoInfo[0].mode = VIDEO_RECORD;  // the replay keeps the tags
    Video_ResetTrickObEvents();
    psx_test_redirect(at::SFX_PlayX.address, &on_sound);
    psx_test_redirect(at::Shatter_Face.address, &on_face);
    load(kObjects);
    const u8 region = region_of_models({0xAAAA, 0xBBBB});
    for (int i = 0; i < 2; ++i) {
      items[i] = static_cast<Item*>(at::Mem_NewX(sizeof(Item), 1, 1));
      std::memset(items[i], 0, sizeof(Item));
      items[i]->region = region;
      items[i]->model = static_cast<u16>(i);
    }
    p1 = skater({}, {});
    p2 = skater({}, {});
    Skater1 = p1;
    Skater2 = p2;
    p1->partner = p2;
    p2->partner = p1;
    p1->panel.owner = p1;
    p2->panel.owner = p2;
    MessageList = 0;
  }
  void TearDown() override {
    VideoInfo[0].mode = 0;
    RailWorld::TearDown();
  }
  // The sounds and shattered faces since the last call, then the tags the replay keeps for
  // each player.
  std::string taken() {
    std::string t;
    for (const std::string& e : events()) t += e + ";";
    events().clear();
    for (s32 player = 1; player <= 2; ++player)
      if (VideoTrickObEvents[player - 1] != -1)
        t += "tag " + std::to_string(player) + "/" + std::to_string(VideoTrickObEvents[player - 1]) + ";";
    Video_ResetTrickObEvents();
    return t;
  }
  // The texts of the messages queued since the last call.
  static std::string messages() {
    std::string t;
    for (const std::string& text : queued_messages()) t += text + ";";
    return t;
  }
  CTrickOb* object(u16 node) {
    for (CTrickOb* t = TrickObList; t; t = t->next)
      if (t->node == node) return t;
    return nullptr;
  }
  Item* items[2] = {};
  CRindo* p1 = nullptr;
  CRindo* p2 = nullptr;
};

TEST_F(TrickObjects, TheNodesMakeTheirObjectsNewestFirst) {
  ASSERT_NE(TrickObList, nullptr);
  EXPECT_EQ(TrickObList->node, 1);
  EXPECT_EQ(TrickObList->checksum, 0xBBBBu);
  EXPECT_EQ(TrickObList->next->checksum, 0xAAAAu);
  EXPECT_EQ(TrickObList->vtable, CTrickOb_vtable_addr);
  EXPECT_EQ(TrickOb_FindOwner(items[0]), 2);
  EXPECT_EQ(TrickOb_NodeIsType14(0), 1);
  EXPECT_EQ(TrickOb_NodeIsType14(1), 0);
  Item stray{};
  EXPECT_EQ(TrickOb_FindOwner(&stray), 1);
  EXPECT_EQ(TrickOb_Hit(&stray, p1, 100), 1);
  TrickOb_DeleteAll();
  EXPECT_EQ(TrickObList, nullptr);
}

TEST_F(TrickObjects, InCareerAType14ObjectDarkensOnce) {
  GameMode = GAMEMODE_CAREER;
  EXPECT_EQ(TrickOb_Hit(items[1], p1, 500), 3);  // not type 14: nothing
  EXPECT_EQ(taken(), "");
  EXPECT_EQ(TrickOb_Hit(items[0], p1, -1), 3);
  EXPECT_EQ(taken(), "sound 20;tag 1/1;");
  EXPECT_EQ(items[0]->colour, 0x202020u);
  EXPECT_EQ(items[0]->flags & 0x400, 0x400);
  EXPECT_EQ(object(0)->tagged, 1);
  EXPECT_EQ(object(0)->owner, 0);
  EXPECT_EQ(TrickOb_Hit(items[0], p1, -1), 3);
  EXPECT_EQ(taken(), "");
  // A score of -1 counts only on a type-14 node.
  GameMode = GAMEMODE_GRAFFITI;
  EXPECT_EQ(TrickOb_Hit(items[1], p1, -1), 0);
}

TEST_F(TrickObjects, GraffitiTagsAreStolenOnlyByAsGoodATrick) {
  GameMode = GAMEMODE_GRAFFITI;
  EXPECT_EQ(TrickOb_Hit(items[1], p1, 1500), 3);
  EXPECT_EQ(taken(), "sound 24;tag 1/0;");
  EXPECT_EQ(object(1)->owner, 1);
  EXPECT_EQ(p1->graffiti_count, 1);
  EXPECT_EQ(LastTagOwner, 1);
  EXPECT_EQ(LastTagScore, 1500);

  EXPECT_EQ(TrickOb_Hit(items[1], p1, 3000), 3);  // its own tag: nothing
  EXPECT_EQ(TrickOb_Hit(items[1], p2, 1200), 3);  // not as good
  EXPECT_EQ(taken(), "");
  EXPECT_EQ(object(1)->owner, 1);

  EXPECT_EQ(TrickOb_Hit(items[1], p2, 1500), 3);
  EXPECT_EQ(taken(), "sound 24;sound 25;tag 2/0;");
  EXPECT_EQ(messages(), "red steals!;") << "the steal's message, on the second player's panel";
  EXPECT_EQ(object(1)->owner, 2);
  EXPECT_EQ(p2->graffiti_count, 1);
  EXPECT_EQ(p1->graffiti_count, 0);
  EXPECT_EQ(p2->steals, 1);

  // A combo's score beyond the record's 16 bits is kept at its most.
  EXPECT_EQ(TrickOb_Hit(items[1], p1, 70000), 3);
  EXPECT_EQ(object(1)->score, 0xffff);
  EXPECT_EQ(messages(), "blue steals!;");
  EXPECT_EQ(TrickOb_Hit(items[1], p2, 60000), 3);
  EXPECT_EQ(object(1)->owner, 1);
}

TEST_F(TrickObjects, TaggedObjectsPulseTheirOwnersChannel) {
  GameMode = GAMEMODE_GRAFFITI;
  TrickOb_Hit(items[1], p1, 2000);
  CTrickOb* t = object(1);
  struct Case {
    s32 score;
    u8 owner;
    s32 clock;
    int channel;
    u8 value;
  } cases[] = {
      {2000, 1, 0, 2, 64},  {2000, 1, 16, 2, 128}, {2000, 1, 65, 2, 64}, {2000, 1, 20, 2, 114},
      {1000, 2, 0, 0, 64},  {1000, 2, 8, 0, 96},   {1000, 2, 33, 0, 64}, {1000, 2, 12, 0, 82},
      {3000, 1, 16, 2, 128},
  };
  for (const Case& c : cases) {
    t->score = static_cast<u16>(c.score);
    t->owner = c.owner;
    GameClock = c.clock;
    TrickOb_Update();
    EXPECT_EQ(reinterpret_cast<u8*>(&items[1]->colour)[c.channel], c.value) << c.score << " " << c.clock;
  }
  // Outside graffiti the red byte swings 32..64 with half the clock.
  GameMode = GAMEMODE_CAREER;
  for (auto [clock, red] : {std::pair{0, 32}, std::pair{40, 52}, std::pair{64, 64}, std::pair{100, 46}}) {
    GameClock = clock;
    TrickOb_Update();
    EXPECT_EQ(reinterpret_cast<u8*>(&items[1]->colour)[0], red) << clock;
  }
}

TEST_F(TrickObjects, AReplaysPulseDarkensTheNodesObjectWithTheLastTag) {
  // The environment item with the object's checksum, on the world item list.
  WorldItemList = psx_addr(items[0]);
  GameMode = GAMEMODE_GRAFFITI;
  LastTagOwner = 2;
  LastTagScore = 777;
  TrickOb_DarkenNode(0);
  EXPECT_EQ(object(0)->tagged, 1);
  EXPECT_EQ(object(0)->owner, 2);
  EXPECT_EQ(object(0)->score, 777);
  EXPECT_EQ(items[0]->colour, 0x202020u);
  WorldItemList = 0;
}

// A tag's pulse gives a linked object to the tagger without a tally, and a replay's pulse gives
// it to the replayed tagger likewise; a later steal takes a tag only from a count that took the
// object in (the pulsed owner never counted it, so it keeps what it holds); a pulse before the
// round's first tag gives it to nobody.
TEST_F(TrickObjects, APulseChangesNoTallyAndAStealTakesOnlyACountedTag) {
  WorldItemList = psx_addr(items[0]);
  GameMode = GAMEMODE_GRAFFITI;
  LastTagOwner = 0;
  TrickOb_DarkenNode(0);
  EXPECT_EQ(object(0)->tagged, 0);
  EXPECT_EQ(items[0]->colour, 0u);

  struct Tallies {
    s32 p1, p2;
    u8 owner;
  };
  auto expect = [&](Tallies want, const char* after) {
    EXPECT_EQ(p1->graffiti_count, want.p1) << after;
    EXPECT_EQ(p2->graffiti_count, want.p2) << after;
    EXPECT_EQ(object(0)->owner, want.owner) << after;
  };
  TrickOb_Hit(items[1], p1, 800);
  expect({1, 0, 0}, "player 1's tag of the other object");
  TrickOb_DarkenNode(0);
  expect({1, 0, 1}, "its pulse");
  EXPECT_EQ(object(0)->score, 800);
  EXPECT_EQ(object(0)->tagged, 1);
  TrickOb_DarkenNode(0);
  expect({1, 0, 1}, "a second pulse of the same tag");
  messages();
  TrickOb_Hit(items[0], p2, 900);
  expect({1, 1, 2}, "player 2 stealing the pulsed object");
  EXPECT_EQ(p2->steals, 1);
  EXPECT_EQ(messages(), "red steals!;");
  TrickOb_Hit(items[0], p1, 1000);
  expect({2, 0, 1}, "player 1 stealing it back: player 2's count took it in");
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  LastTagOwner = 2;
  TrickOb_DarkenNode(0);
  expect({2, 0, 2}, "the replay's pulse");
  WorldItemList = 0;
  TrickOb_DeleteAll();
  EXPECT_EQ(LastTagOwner, 0) << "a new round has no last tag";
  EXPECT_EQ(LastTagScore, 0);
}

// A model of one face breaks whole through each of its faces, and the whole item is hidden.
TEST_F(TrickObjects, AKilledItemBreaksWholeOrByItsFace) {
  Item* item = items[0];
  WorldItemList = psx_addr(item);
  SModel model{};
  model.face_count = 1;
  u32 model_at = psx_addr(at::Mem_NewX(sizeof(SModel) + sizeof(SFace), 1, 1));
  std::memcpy(psx_ptr<void>(model_at), &model, sizeof model);
  SFace* own_face = reinterpret_cast<SFace*>(model_faces(psx_ptr<SModel>(model_at)));
  std::memset(own_face, 0, sizeof(SFace));
  own_face->size = sizeof(SFace);
  psx_ref<u32>(SpoolRegions[item->region].models) = model_at;
  const s32 face = static_cast<s32>(0x80100000u);
  const std::string broken = "shatter face " + std::to_string(0x80100000u) + ";";
  const std::string whole = "shatter face " + std::to_string(psx_addr(own_face)) + ";";
  struct Case {
    u8 model_flags;
    s32 face, n;
    std::string expected;
    bool hidden;
  } cases[] = {
      {0x2, 0, 0xffff, whole, true},
      {0x2, face, 0, broken, false},
      {0x0, face, 0xffff, broken, false},
      {0x0, 0, 0xffff, "", false},
  };
  for (const Case& c : cases) {
    psx_ref<u8>(model_at) = c.model_flags;
    item->flags = 0;
    Exp_HitEnvItem(item, c.face, c.n);
    EXPECT_EQ(taken(), c.expected) << int(c.model_flags) << " " << c.face << " " << c.n;
    EXPECT_EQ((item->flags & ITEM_HIDDEN_VIEW1) != 0, c.hidden) << int(c.model_flags) << " " << c.face << " " << c.n;
  }
  // Not on the world item list, or none: nothing.
  WorldItemList = 0;
  Exp_HitEnvItem(item, 0, 0xffff);
  Exp_HitEnvItem(nullptr, 0, 0xffff);
  EXPECT_EQ(taken(), "");
}

}  // namespace
}  // namespace rails_test
