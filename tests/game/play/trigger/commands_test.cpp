// The command interpreter: the length of every command, the effects of the commands, blocks,
// budgets, restart and gap commands, what commands do to linked nodes, and the nesting bound.
#include <gtest/gtest.h>

#include "tests/game/play/trigger/trigger_world.h"
#include "tests/support/region_builder.h"
#include "tools/game_image/trigger_tables.h"

namespace {

using namespace trigger_test;

// Checks the trigger command interpreter by loading small node files, running their command lists
// and comparing the logged calls and the changed state. The texts given to load name nodes by
// their order in the file, and run takes that same index. Calls into other systems are collected
// in a log that take_log hands over and empties, so each check covers what happened since the last
// one. Many lists include command 105, whose sound in the log shows that the interpreter got that
// far. Later steps of a test often build on the restart point, budgets or gaps left by earlier
// ones, so their order matters.
u32 a4_of(u32 address) { return (address + 3) & ~3u; }

class Commands : public TriggerWorld {
 protected:
  // An environment region whose one item has a model of this checksum.
  static Item* environment_item(u32 checksum) {
    RegionBuilder r(5, 0x80180000, "envtest");
    r.add_model(checksum);
    r.add_item(0, 1, 2, 3);
    r.build();
    Item* item = r.item(0);
    // The number 5 has to agree in three places: the region the builder makes, the item's own
    // region field and EnvRegion[0]. The item is also the whole of WorldItemList, with next at 0
    // to end it.
    item->region = 5;
    item->next = 0;
    EnvRegion[0] = 5;
    WorldItemList = psx_addr(item);
    return item;
  }
  // Only the CBody constructor runs here, so a test has to set the camera fields it relies on,
  // such as followed. Being on CameraList is what makes the camera commands take effect.
  static CCamera* make_camera() {
    auto* camera = static_cast<CCamera*>(at::CItem_New(sizeof(CCamera)));
    at::CBody_CBody(camera);
    at::CBody_AttachTo(camera, &CameraList);
    return camera;
  }
};

TEST_F(Commands, SkipCommandLandsBehindEveryOpcodeAtEitherAlignment) {
  for (int shift = 0; shift < 2; ++shift) {
    trg::File f;
    trg::Node& n = f.add(trg::kCommandPoint);
    n.id = 1;
    // Command 102 is a bare 16-bit opcode, so putting it first moves all later commands by two
    // bytes. Commands with 4-byte aligned arguments then get tested with both amounts of padding.
    if (shift) n.commands.push_back(trg::command(102));
    for (u32 op = 0; op <= 203; ++op) n.commands.push_back(trg::sample_command(u16(op)));
    n.commands.push_back(trg::command(2, {trg::texts({})}));  // no strings: 4 bytes
    n.commands.push_back(trg::command(133, {trg::boxes({})}));
    trg::Written w = load(f);
    const u16* c = psx_ptr<const u16>(GetCommandPoint(0)->list);
    for (size_t k = 0; k < w.command_ends[0].size(); ++k) {
      const u16* next = SkipCommand(c);
      ASSERT_NE(next, nullptr);
      // The writer recorded where each command ends, and SkipCommand must land on the same offset.
      // One wrong length would put the walk in the middle of a command, so the loop stops at the
      // first mismatch and names the opcode.
      ASSERT_EQ(file_offset(next), w.command_ends[0][k]) << "opcode " << *c << " shift " << shift;
      c = next;
    }
    EXPECT_EQ(*c, COMMAND_LIST_END);
    EXPECT_EQ(SkipCommand(c), nullptr);
    // The command points hold pointers into the trigger file, so they are deleted before it, and
    // both go before the next load.
    Trig_DeleteCommandPoints();
    Trig_DeleteTrigFile();
  }
  // A few lengths stated outright.
  load(R"(
node point
id 1
cmd 163 5
cmd 177 5
cmd 2
cmd 2 ab
cmd 171 7 1 2 3
)");
  const u16* c = psx_ptr<const u16>(GetCommandPoint(0)->list);
  for (u32 bytes : {4u, 4u, 4u, 8u}) {
    const u16* next = SkipCommand(c);
    EXPECT_EQ(psx_addr(next) - psx_addr(c), bytes) << *c;
    c = next;
  }
  // Command 171 has a 32-bit checksum on a 4-byte boundary followed by three 16-bit values, 10
  // bytes in all. If c is a multiple of 4, two bytes of padding follow the opcode and the length
  // is 14; otherwise it is 12.
  EXPECT_EQ(psx_addr(SkipCommand(c)), a4_of(psx_addr(c) + 2) + 10);
}

TEST_F(Commands, SimpleCommandsReachTheirCallees) {
  trg::Written w = load(R"(
node point
id 1
cmd 105 -1
cmd 106 0xfffe
cmd 136
cmd 137
cmd 150 3
cmd 157 0x0102
cmd 158
cmd 159 song
cmd 166 -5
cmd 169 7
cmd 170 9000
cmd 200 0x1234 0x5678
cmd 202 0x0011 0x2233
cmd 131 4
cmd 132 5
cmd 171 0x1bcd1234 1 2 -3
cmd 142 ZANIM
cmd 102
cmd 115 text
cmd 138 1
cmd 139 1 2
cmd 151 1
cmd 163 1
cmd 174 1 2
cmd 177 1
cmd 130 1 2
cmd 135 1 2
cmd 146 1 2
cmd 161 1
cmd 160 23
cmd 173
cmd 203
cmd 105 2
)");
  run(0);
  // The log is compared in order. Arguments are 16-bit words read as signed where the callee wants
  // it, so 0xfffe arrives as -2, and command 157 passes 0x0102 on as 2. The closing sound 2 proves
  // that the commands without a log entry were stepped over by their right lengths.
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(-1,8192,0)", "SFX_Stop(-2)", "Redbook_XAAllow(1)", "Redbook_XAAllow(0)",
                             "SFX_MIDIChannelMute(3)", "SFX_SetReverbType(2)", "Game_Over", "SFX_SpoolInMIDI(song)",
                             "Db_UpdateSky", "SFX_PlayX(2,8192,0)"}));
  // Command 171's background, the level's first (131 and 132 name backgrounds that are not
  // there).
  ASSERT_EQ(count(BackgroundList), 1);
  EXPECT_EQ(static_cast<const CBackground*>(BackgroundList)->number, 0);
  EXPECT_EQ(M3d_SortOffsetA, -5);
  EXPECT_EQ(M3d_SortOffsetB, 7);
  EXPECT_EQ(SuspendDistance, 9000u);
  // Commands 200 and 202 join two words with the high one first: 0x1234 and 0x5678 make
  // 0x12345678, and 0x0011 and 0x2233 make 0x112233.
  EXPECT_EQ(M3d_EmitterFlags, 0x12345678u);
  EXPECT_EQ(SkyColour, 0x112233);
  EXPECT_STREQ(psx_ptr<const char>(ObjectModelRegion), "ZANIM");
  // The region name is not copied: ObjectModelRegion points into the loaded file, so it is good
  // only as long as that file stays loaded.
  EXPECT_GT(ObjectModelRegion, TrigFile) << "the name in the file";
  EXPECT_EQ(ExtraAnimatedRegion, 0xff);  // not loaded
  (void)w;
}

TEST_F(Commands, CameraCommandsNeedACamera) {
  const char* file = R"(
node point
id 1
cmd 153 -1
cmd 154 2
cmd 164 3
cmd 165 4
cmd 167 5 6
cmd 160 23
cmd 168 -7
cmd 172 8
cmd 173
cmd 105 1
)";
  load(file);
  // Without a camera the commands are still stepped over by their full length, so the sound at the
  // end of the list is reached. The second run, with a camera, logs the same sound and differs
  // only in the camera's fields.
  run(0);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(1,8192,0)"}));
  CCamera* camera = make_camera();
  CBody* followed = make_skater();
  camera->followed = followed;
  run(0);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(1,8192,0)"}));
  EXPECT_EQ(join({camera->ray_lr, camera->ray_back, camera->angle_lr, camera->angle_back}), "-1,2,3,4");
  EXPECT_EQ(camera->zoom_steps, 6) << "zooming to 5 in 6 steps";
  EXPECT_EQ(camera->mode, 23);
  EXPECT_EQ(camera->vertical_factor[0], -7);
  EXPECT_EQ(camera->vertical_factor[1], 8);
  EXPECT_EQ(camera->followed2, followed);
}

TEST_F(Commands, FogIsSetOnceWhenTheListEnds) {
  load(R"(
node point      # 0: nothing at all
id 1
node point      # 1
id 2
cmd 104 1 2 3
cmd 105 5
cmd 104 4 5 6
node point      # 2: a block without its end still sets the fog
id 3
cmd 104 7 8 9
cmd 148 5
cmd 105 1
)");
  run(0);
  EXPECT_TRUE(take_log().empty());
  run(1);
  // Command 104 only notes its values. The sound between the two fog commands is therefore logged
  // first, and the one call at the end carries 4, 5, 6; the values 1, 2, 3 never reach
  // SetFoggingParams.
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(5,8192,0)", "SetFoggingParams(4,5,6)"}));
  // The pulse count is 0, not 5, so the block is skipped. With no 149 to close it, the skip runs
  // to the end of the list and the sound is not played, but the noted fog is still set.
  run(2);
  EXPECT_EQ(take_log(), (Log{"SetFoggingParams(7,8,9)"}));
}

TEST_F(Commands, ABlockRunsOnItsPulseCountAndIsSkippedByLengths) {
  trg::File f = parse(R"(
node point
id 1
cmd 148 1
cmd 105 149
cmd 133 149 149 149 200 200 200
cmd 105 11
cmd 149
cmd 105 22
)");
  // A string whose first word reads 149, skipped by its length.
  f.nodes[0].commands.insert(f.nodes[0].commands.begin() + 3, trg::command(115, {trg::text("\x95")}));
  load(f);
  // Running the list directly leaves the pulse count at 0, so the block for count 1 is skipped.
  // The sound argument, the box values and the string byte 0x95 all read as 149 inside it; a skip
  // that searched for that word instead of stepping by command length would stop early and play
  // sound 11.
  run(0);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(22,8192,0)"}));
  Trig_SendPulseToNode(0);  // pulse count 1
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(149,8192,0)", "SFX_PlayX(11,8192,0)", "SFX_PlayX(22,8192,0)"}));
  EXPECT_EQ(GetCommandPoint(0)->pulse_count, 1);
}

TEST_F(Commands, PulseBudgets) {
  load(R"(
node object-on-pulse   # 0: every pulse makes one
class 203
flags 2
node point             # 1: nothing before the budget, then twice
id 1
links 0
cmd 3
cmd 134 2
cmd 3
node point             # 2: always
id 2
links 0
cmd 134 0xffff
cmd 3
cmd 3
node point             # 3: the first budget holds
id 3
links 0
cmd 134 1
cmd 134 5
cmd 3
cmd 3
node restart           # 4: a list without a command point pulses every time; 134 and 148 do nothing
links 0
name Re_X
cmd 134 0
cmd 148 7
cmd 3
cmd 149
cmd 3
)");
  int before = 0;
  // Counts the objects node 0 has made since the last call, by taking the previous total from the
  // present one. It has to be called after each step, or two steps would be added together.
  auto made = [&before] {
    take_log();
    int now = 0;
    for (const std::string& s : made_objects()) now += s == "CScriptOnlyBaddy(0)";
    const int n = now - before;
    before = now;
    return n;
  };
  run(1);
  EXPECT_EQ(made(), 1);
  // In the first run the command 3 before the budget does nothing, and the one after it spends 1
  // of 2. In this run the first command 3 spends the last one, and command 134 does not refill it,
  // so the second makes nothing.
  run(1);
  EXPECT_EQ(made(), 1);
  run(1);
  EXPECT_EQ(made(), 0);
  EXPECT_EQ(GetCommandPoint(1)->budget, 0);
  run(2);
  run(2);
  // 0xffff means no limit: two runs of two pulses make four objects, and nothing is used up.
  EXPECT_EQ(made(), 4);
  run(3);
  EXPECT_EQ(made(), 1);
  EXPECT_EQ(GetCommandPoint(3)->budget, 0);
  Trig_SetRestart("Re_X");
  Trig_ExecuteRestart();
  EXPECT_EQ(made(), 2);
}

// Command 3 spends its budget before it pulses: a point whose pulse comes back to itself then
// pulses exactly its budget's worth. Spent after the pulse, each return would find the budget
// untouched and the point would pulse again until the nesting bound stops the runs.
TEST_F(Commands, APulseThatComesBackToItsPointStaysWithinTheBudget) {
  load(R"(
node object-on-pulse   # 0: every pulse makes one
class 203
flags 2
node point             # 1: pulses the object and itself
id 1
links 0 1
cmd 134 2
cmd 3
)");
  // The first run sets the budget to 2, spends 1, makes an object and pulses itself. The nested
  // run keeps the remaining 1, spends it, makes the second object and pulses again. The third run
  // finds 0 and stops the chain.
  Trig_SendPulseToNode(1);
  int made = 0;
  for (const std::string& s : made_objects()) made += s == "CScriptOnlyBaddy(0)";
  EXPECT_EQ(made, 2);
  EXPECT_EQ(GetCommandPoint(1)->budget, 0);
  EXPECT_EQ(GetCommandPoint(1)->pulse_count, 3) << "the first pulse and its two returns";
}

TEST_F(Commands, SettingTheRestartPoint) {
  load(R"(
node restart  # 0
name Re_A
node restart  # 1
name Re_B
node restart  # 2
name H_1
node restart  # 3
name H_2
node point    # 4
id 4
cmd 140 Re_B
node point    # 5
id 5
cmd 140 re_a
node point    # 6
id 6
cmd 176 Re_B
node point    # 7
id 7
cmd 140 Nowhere
node point    # 8
id 8
cmd 178 Re_A
)");
  queue_a_message();
  run(4);
  EXPECT_EQ(CurrentRestart, 1);
  EXPECT_TRUE(take_log().empty()) << "no point was set before";
  EXPECT_FALSE(messages_cleared());
  // Names are matched without regard to case, so re_a finds Re_A. Moving from one set point to
  // another saves the game state and clears the messages; command 176, run below, saves but leaves
  // the messages alone.
  run(5);
  EXPECT_EQ(CurrentRestart, 0);
  EXPECT_EQ(take_log(), (Log{"Front_SaveGameState"}));
  EXPECT_TRUE(messages_cleared());
  run(5);
  EXPECT_TRUE(take_log().empty()) << "the same point";
  EXPECT_FALSE(messages_cleared());
  run(6);
  EXPECT_EQ(CurrentRestart, 1);
  EXPECT_EQ(take_log(), (Log{"Front_SaveGameState"}));
  EXPECT_FALSE(messages_cleared());
  run(7);
  // An unknown name does not keep the old point: the restart becomes NO_NODE, and the change is
  // still saved.
  EXPECT_EQ(CurrentRestart, NO_NODE);
  EXPECT_EQ(take_log(), (Log{"Front_SaveGameState"}));
  EXPECT_TRUE(messages_cleared());
  run(8);
  EXPECT_EQ(CurrentRestart, NO_NODE) << "one view";
  NumPlayers = 2;
  run(8);
  EXPECT_EQ(CurrentRestart, 0);
  EXPECT_TRUE(take_log().empty());

  // In HORSE the turn's own point, when its index is in the table.
  GameMode = GAMEMODE_HORSE;
  GHorseStartIndex = 1;
  // In HORSE the name in the command is ignored. GHorseStartIndex counts the H_ points, so 1 is
  // H_2, node 3. With two such points, 2 and -1 are outside the table and leave the restart as it
  // was.
  run(4);
  EXPECT_EQ(CurrentRestart, 3);
  GHorseStartIndex = 2;
  run(5);
  EXPECT_EQ(CurrentRestart, 3);
  GHorseStartIndex = -1;
  run(6);
  EXPECT_EQ(CurrentRestart, 3);
  // HORSE is a two-player game, for all its one view: the two-player restart takes the turn's
  // point too.
  GHorseStartIndex = 0;
  // Throws away whatever the earlier HORSE runs logged, so the empty log below speaks for command
  // 178 alone.
  take_log();
  run(8);
  EXPECT_EQ(CurrentRestart, 2);
  EXPECT_TRUE(take_log().empty()) << "no save";
}

TEST_F(Commands, Gaps) {
  load(R"(
node point   # 0: opens the crate gap towards point 1
id 0xa1
cmd 201 0xb2 1
node point   # 1: closes what ends here
id 0xb2
cmd 201 0 0
node point   # 2: a rail gap
id 0xc3
cmd 201 0xb2 20001
node point   # 3
id 0xd4
cmd 201 0xb2 2
node restart # 4: no command point
cmd 201 0xb2 1
)");
  CRindo* skater = make_skater();
  skater->sequence_open = 1;  // a combo takes the gaps as its tricks
  ActiveSkater = skater;
  run(0);
  EXPECT_EQ(skater->gap_count, 1);
  EXPECT_EQ(skater->gap_end_ids[0], 0xb2u);
  EXPECT_EQ(skater->gap_ids[0], 1u);
  // Point 1's own id, 0xb2, is matched against the pending end ids. A match pays out the gap and
  // sets its end id to 0, but gap_count is not lowered, so the next gap goes into slot 1.
  run(1);
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(161,8192,0)"}));
  // The gap is the combo's trick, worth its score (once: a gap does not repeat-scale).
  ASSERT_EQ(skater->panel.trick_count, 1);
  EXPECT_EQ(skater->panel.tricks[0].score, 100);
  EXPECT_STREQ(psx_ptr<const char>(skater->panel.tricks[0].name), "Crate Gap");
  EXPECT_EQ(skater->gap_end_ids[0], 0u);
  EXPECT_EQ(skater->gap_count, 1) << "a closed pair keeps its slot";

  // A rail gap, id 20001, closes without a sound or a trick. It is kept in the skater's rail_gap
  // instead.
  run(2);
  run(1);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(psx_ptr<SGap>(skater->rail_gap)->id, 20001);
  EXPECT_STREQ(psx_ptr<const char>(psx_ptr<SGap>(skater->rail_gap)->name), kSyntheticGaps[3].name);

  skater->bailing = 1;
  // While the skater is bailing a gap still opens, here in slot 2, and still closes, but nothing
  // is paid for it.
  run(3);
  run(1);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(skater->gap_end_ids[2], 0u);
  skater->bailing = 0;

  // Ten pending gaps at most.
  skater->gap_count = 0;
  for (int i = 0; i < 11; ++i) run(0);
  EXPECT_EQ(skater->gap_count, 10);
  // None during a replay's playback, none without a skater or a command point.
  VideoInfo[0].mode = VIDEO_PLAYBACK;
  run(1);
  VideoInfo[0].mode = 0;
  ActiveSkater = nullptr;
  run(1);
  ActiveSkater = skater;
  CurrentRestart = 4;
  Trig_ExecuteRestart();
  EXPECT_TRUE(take_log().empty());
  // The last slot is still pending, so none of the three attempts above closed anything. The next
  // run pays all ten, and with the crate gap from the start the panel holds 1 + 10 = 11 tricks.
  EXPECT_EQ(skater->gap_end_ids[9], 0xb2u);
  run(1);
  EXPECT_EQ(take_log(), Log(10, "SFX_PlayX(161,8192,0)")) << "ten awards";
  EXPECT_EQ(skater->panel.trick_count, 11);
}

TEST_F(Commands, VisibilityHidesInTheViewOfTheSkater) {
  Item* item = environment_item(0x1234);
  load(R"(
node pickup         # 0
create 1
node light-on-pulse # 1
node item           # 2
id 0x1234
node item           # 3: its environment is not loaded
id 0x9999
node point          # 4: hide
id 4
links 0 1 2 3
cmd 13 0
node point          # 5: show
id 5
links 0 1 2 3
cmd 13 1
)");
  Trig_SendPulseToNode(1);
  CBody* pickup = PowerUpList;
  auto* light = static_cast<CLight*>(NonRenderedBitList);
  ASSERT_NE(pickup, nullptr);
  ASSERT_NE(light, nullptr);
  CRindo* other = make_skater();
  CRindo* head = make_skater();  // the newest heads the list (player 2's skater)
  struct Case {
    CRindo* skater;
    s32 players;
    s32 mode;
    u16 mask;
    u8 light_after_hiding;  // a hidden light stays on in two views
  };
  // HORSE has two players on one skater and shows one view, the first: a hide there must take
  // the first view's bit too, or the item stays drawn and the light lit.
  const Case cases[] = {{nullptr, 1, GAMEMODE_FREE_SKATE, 0x41, 0}, {head, 1, GAMEMODE_FREE_SKATE, 0x41, 0},
                        {nullptr, 2, GAMEMODE_GRAFFITI, 0x41, 1},   {head, 2, GAMEMODE_GRAFFITI, 0x40, 1},
                        {other, 2, GAMEMODE_GRAFFITI, 0x01, 1},     {head, 2, GAMEMODE_HORSE, 0x41, 0}};
  // Bit 0x01 hides in the first view and 0x40 in the second, so 0x41 hides in both. Flag 0x1000
  // belongs to neither and must survive. Showing starts from both bits set and may clear only the
  // bits in the mask: for the head skater in two views, 0x1041 becomes 0x1001. A light has one on
  // flag for both views, so it goes out only when a single view is shown.
  for (const Case& c : cases) {
    ActiveSkater = c.skater;
    NumPlayers = c.players;
    GameMode = c.mode;
    pickup->flags = item->flags = 0x1000;
    run(4);
    EXPECT_EQ(pickup->flags, 0x1000 | c.mask) << c.players << " players, mode " << c.mode;
    EXPECT_EQ(item->flags, 0x1000 | c.mask);
    EXPECT_EQ(light->on, c.light_after_hiding);
    pickup->flags = item->flags = 0x1041;
    run(5);
    EXPECT_EQ(pickup->flags, 0x1041 & ~c.mask);
    EXPECT_EQ(item->flags, 0x1041 & ~c.mask);
    EXPECT_EQ(light->on, 1);
  }
}

TEST_F(Commands, KillsHideShatterAndKnock) {
  Item* item = environment_item(0x1234);
  load(R"(
node item            # 0
id 0x1234
node item            # 1: not loaded
id 0x4321
node object          # 2: a script object
class 203
value 33
flags 1 2
node object          # 3: a bouncy platform; knocking it pulses node 4
class 402
flags 1 2
links 4
node object-on-pulse # 4
class 203
flags 2
node light           # 5
node point           # 6: kill
id 6
links 0 1 2 5
cmd 11
node point           # 7: shatter
id 7
links 0 1 2
cmd 12
node point           # 8: knock
id 8
links 3
cmd 11
)");
  // Drops what loading logged, so that the Die and Hit entries below come from the runs alone.
  take_log();
  // The objects the nodes made are given the test class, whose Die and Hit are recorded.
  for (CBody* list : {BaddyList, PlatformList})
    for (CBody* body = list; body; body = next_body(body)) body->vtable = psx_owned_table("TestBaddy");
  auto* light = static_cast<CLight*>(NonRenderedBitList);
  ASSERT_NE(light, nullptr);
  run(6);
  EXPECT_EQ(item->flags, ITEM_HIDDEN_BOTH);
  EXPECT_EQ(take_log(), (Log{"Die(2)"}));
  EXPECT_EQ(light->dead, 1) << "node 5's light";
  run(7);
  // Command 12 calls Hit where command 11 calls Die. The 33 is the value given to node 2 in the
  // file.
  EXPECT_EQ(take_log(), (Log{"Hit(2,33,1,0)"}));

  auto* platform = static_cast<CBaddy*>(PlatformList);
  ASSERT_EQ(platform->trigger_node, 3);
  // A knock instead of a death needs a platform that is bouncy and not yet knocked. The test sets
  // these flags by hand, and resets script_flags before the second try because the first knock
  // marks it.
  platform->flags |= ITEM_BOUNCE_TESTED;
  platform->script_flags = PLATFORM_BOUNCY;
  CRindo* skater = make_skater();
  ActiveSkater = skater;
  auto made_by_4 = [] {
    int n = 0;
    for (const std::string& s : made_objects()) n += s == "CScriptOnlyBaddy(4)";
    return n;
  };
  run(8);
  take_log();
  EXPECT_EQ(made_by_4(), 1);
  EXPECT_TRUE(platform->script_flags & PLATFORM_KNOCKED) << "the skater knocked it";
  EXPECT_TRUE(platform->flags & ITEM_NOT_COLLIDABLE);
  EXPECT_EQ(platform->death_pulse_sent, 1);
  // Without a skater it is not knocked, but its links still hear of it.
  platform->script_flags = PLATFORM_BOUNCY;
  ActiveSkater = nullptr;
  run(8);
  EXPECT_TRUE(take_log().empty());
  EXPECT_EQ(made_by_4(), 2);
  EXPECT_FALSE(platform->script_flags & PLATFORM_KNOCKED);
  // Once knocked it dies like any other.
  platform->script_flags |= PLATFORM_KNOCKED;
  run(8);
  EXPECT_EQ(take_log(), (Log{"Die(3)"}));
}

TEST_F(Commands, SignalsSuspendAndWake) {
  load(R"(
node object   # 0: on the baddy list
class 203
flags 1 2
node object   # 1: on the platform list
class 402
flags 1 2
node object   # 2: suspended at once
class 203
flags 1
node point    # 3
id 3
links 0 1 2
cmd 10
node point    # 4
id 4
links 0 1
cmd 5
node point    # 5
id 5
links 0 1 2
cmd 4
)");
  CBody* baddy = BaddyList;
  CBody* platform = PlatformList;
  CBody* sleeper = SuspendedList;
  run(3);
  EXPECT_TRUE(baddy->input_flags & BODY_SIGNAL);
  EXPECT_TRUE(platform->input_flags & BODY_SIGNAL);
  EXPECT_FALSE(sleeper->input_flags & BODY_SIGNAL) << "the suspended list is not signalled";
  run(4);
  // Nodes 0 and 1 join node 2, which was suspended from the start. Waking sends each body back to
  // the list of its kind, two baddies and one platform, and the platform is the same object as
  // before, not a new one.
  EXPECT_EQ(count(SuspendedList), 3);
  EXPECT_EQ(count(BaddyList) + count(PlatformList), 0);
  run(5);
  EXPECT_EQ(count(SuspendedList), 0);
  EXPECT_EQ(count(BaddyList), 2);
  EXPECT_EQ(PlatformList, platform);
}

TEST_F(Commands, LinkCommandsOfAStartScriptFindNoLinks) {
  CRindo* skater = make_skater();
  const CVector where = item_position(skater);
  load(R"(
node object
class 203
flags 2
node start
cmd 3
cmd 4
cmd 5
cmd 10
cmd 11
cmd 12
cmd 13 0
cmd 152
cmd 105 1
)");
  // Loading runs the start node's list by itself, so there is no call to run. The commands that
  // act on links find none and are passed over, and the list still reaches its sound.
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(1,8192,0)"})) << "no skater is processed: 152 does nothing";
  EXPECT_EQ(item_position(skater), where);
}

TEST_F(Commands, NestedRunsAreBounded) {
  const char* nesting = (R"(
node point    # 0: pulses itself
id 1
links 0
cmd 134 0xffff
cmd 105 0
cmd 3
node point    # 1, 2: pulse each other
id 2
links 2
cmd 134 0xffff
cmd 105 1
cmd 3
node point
id 3
links 1
cmd 134 0xffff
cmd 105 2
cmd 3
node point    # 3: pulses itself twice
id 4
links 3 3
cmd 134 0xffff
cmd 105 3
cmd 3
node object   # 4: a bouncy platform whose knock pulses the point that kills it
class 402
flags 1 2
links 5
node point    # 5
id 6
links 4
cmd 11
)");
  // Taking the log also empties it, so each count covers one run.
  auto sounds = [] { return take_log().size(); };
  // 6, 7, 8: a wide tree, three deep: 1 + 70 + 4900 runs asked for.
  trg::File f = parse(nesting);
  for (u16 from : {6, 7}) {
    trg::Node& n = f.add(trg::kCommandPoint);
    n.id = 10u + from;
    n.links.assign(70, u16(from + 1));
    n.commands = {trg::command(134, {trg::word(0xffff)}), trg::command(3)};
  }
  f.add(trg::kCommandPoint).commands = {trg::command(105, {trg::word(8)})};
  load(f);
  take_log();
  testing::internal::CaptureStderr();
  run(0);
  EXPECT_EQ(sounds(), size_t(TRIG_NESTING_MAX));
  run(0);
  // The same count again shows that the depth is unwound when the runs end; a depth left standing
  // would cut the second run short.
  EXPECT_EQ(sounds(), size_t(TRIG_NESTING_MAX));
  run(1);
  EXPECT_EQ(sounds(), size_t(TRIG_NESTING_MAX));
  run(3);
  // Two pulses per run would double the number of runs at each level, which the depth bound alone
  // would not stop in useful time. The second bound allows 4096 nested runs per outermost run, so
  // there are 4097 sounds with the first.
  EXPECT_EQ(sounds(), size_t(TRIG_NESTED_RUNS_MAX + 1));
  run(6);
  // A run of node 7 uses 1 + 70 = 71 nested runs. 57 of them use 4047, leaving 49: one more of
  // node 7 and 48 of node 8. Only node 8 makes a sound, 57 * 70 + 48 = 4038 times, which is 4096 -
  // 58.
  EXPECT_EQ(sounds(), 4096u - 58) << "4096 runs inside the first: 58 of node 7, the others of node 8";
  // The knock pulses the point before the platform bounces, so each nested run knocks it again,
  // down to the nesting bound; then it bounces, once, and nothing dies.
  auto* platform = static_cast<CBaddy*>(PlatformList);
  platform->vtable = psx_owned_table("TestBaddy");
  platform->flags |= ITEM_BOUNCE_TESTED;
  platform->script_flags = PLATFORM_BOUNCY;
  ActiveSkater = make_skater();
  run(5);
  EXPECT_TRUE(take_log().empty()) << "no death";
  EXPECT_TRUE(platform->script_flags & PLATFORM_KNOCKED);
  std::string err = testing::internal::GetCapturedStderr();
  const std::string deep = "trigger: command lists run 64 deep; the run of node 0 is dropped";
  size_t at = err.find(deep);
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find(deep, at + 1), std::string::npos) << "once per node";
  EXPECT_NE(err.find("ran 4096 times from one list; the run of node 8 is dropped"), std::string::npos) << err;
  EXPECT_NE(err.find("run 64 deep; the run of node 5 is dropped"), std::string::npos) << err;
}

TEST_F(Commands, BackToARestartPoint) {
  load(R"(
node restart   # 0
pos 10 -20 30
angles 5 100 6
name Re_1
node item      # 1: no position
id 9
node restart   # 2
pos 100 0 0
name H_A
node restart   # 3
pos 10 0 5
angles 0 1000 0
name H_B
node restart   # 4: not a HORSE point, though nearest
name Re_C
node point     # 5
id 5
links 0
cmd 152
node point     # 6
id 6
links 1
cmd 152
node point     # 7
id 7
cmd 152
)");
  CRindo* skater = make_skater();
  skater->camera = static_cast<CCamera*>(at::CItem_New(sizeof(CCamera)));
  ActiveSkater = skater;
  skater->velocity = {1, 2, 3};
  skater->acceleration = {4, 5, 6};
  // Any value but 0 would do: the check further down ORs these fields together, so a single one
  // left standing fails it.
  skater->in_trick = skater->rail_offered = skater->jump_charging = skater->jump_charge = skater->bailing = 9;
  skater->sequence_open = 1;
  skater->history_write = 3;
  skater->panel.out_of_bounds = 0;
  run(5);
  EXPECT_EQ(take_log(), (Log{"RunAnim(0,0,-1,-1)"}));
  EXPECT_EQ(skater->sequence_open, 0) << "the trick sequence bailed";
  EXPECT_EQ(skater->history_write, 0) << "the trick buffers reset";
  EXPECT_NE(skater->panel.out_of_bounds, 0) << "the panel's out-of-bounds message";
  // The skater is put 25 units less in y than the restart point: -20 becomes -45.
  const CVector there = units(10, -45, 30);
  EXPECT_EQ(item_position(skater), there);
  EXPECT_EQ(skater->pos_before, there);
  EXPECT_EQ(skater->safe_pos, there);
  EXPECT_EQ(skater->velocity, (CVector{0, -0x4000, 0}));
  EXPECT_EQ(skater->acceleration, (CVector{0, 0, 0}));
  EXPECT_EQ(skater->in_trick | skater->rail_offered | skater->jump_charging | skater->jump_charge | skater->bailing, 0);
  EXPECT_EQ(item_angles(skater).x, 0);
  // The skater is turned half round from the point's angle: 100 + 2048 = 2148 on a circle of 4096.
  // The x and z angles of the point, 5 and 6, are dropped.
  EXPECT_EQ(item_angles(skater).y, 2148);
  EXPECT_EQ(item_angles(skater).z, 0);

  // A linked node without a position, or none: the nearest HORSE point.
  for (s32 node : {6, 7}) {
    // The distance is measured from ground_pos, so it is put back to the origin for each pass. H_A
    // is 100 away and H_B about 11, so H_B wins, with the same 25 units off its y and its angle
    // 1000 turned to 3048.
    skater->ground_pos = units(0, 0, 0);
    run(node);
    EXPECT_EQ(item_position(skater), units(10, -25, 5)) << node;
    EXPECT_EQ(item_angles(skater).y, 3048);
  }
  // No HORSE point: the run ends.
  Trig_DeleteCommandPoints();
  Trig_DeleteTrigFile();
  load("node point\nid 1\ncmd 152\n");
  take_log();
  run(0);
  EXPECT_EQ(take_log(), (Log{"Front_SwitchOnEndLevelMenu"}));
  // With nowhere to go the end-level menu is called up and the skater stays where the last run put
  // it.
  EXPECT_EQ(item_position(skater), units(10, -25, 5));
}

}  // namespace
