// The trigger file: loading and its trim, the checks that refuse a damaged file, the node
// readers, the start scripts, and what the nodes make at load and on a pulse.
#include <gtest/gtest.h>

#include "tests/game/play/trigger/trigger_world.h"
#include "tests/support/regex_matcher.h"
#include "tests/support/run_program.h"
#include "tools/make_trg/trg_writer.h"

#ifdef _WIN32
#include "runtime/host/win32/setenv_shim.h"
#endif

namespace {

using namespace trigger_test;

class TrigFile_ : public TriggerWorld {};

u32 payload_size(u32 block) { return block_size(block_of(psx_ptr<void>(block))); }

TEST_F(TrigFile_, TheBlockIsTrimmedBehindAnEndNodeOnly) {
  trg::File f;
  f.add(trg::kStartScript);
  f.add(trg::kMarker).position = {1, 2, 3};
  f.add(trg::kEnd);
  f.trailing = 3000;
  trg::Written w = load(f);
  EXPECT_EQ(TrigNodeCount, 3);
  EXPECT_EQ(psx_ref<u32>(TrigNodes + 8), TrigFile + w.node_offsets[2]);  // offsets relocated in place
  EXPECT_EQ(payload_size(TrigFile), (w.node_offsets[2] + 2 + 3) & ~3u);

  Trig_DeleteTrigFile();
  f.nodes.pop_back();  // the marker is last now
  w = load(f);
  EXPECT_EQ(payload_size(TrigFile), 4096u);  // the file module's whole sectors
}

TEST_F(TrigFile_, ReadersFindEachPartOfANode) {
  trg::Written w = load(R"(
node object
class 402
links 5
flags 9 2 1
pos 1 -2 3
angles 4 5 6
node pickup
pickup 4
links 5 5
pos 7 8 9
node restart
links 0
pos -10 20 -30
angles 1 2 3
name Re_X
node light
pos 100 200 300
node start
node marker
pos 5 5 5
)");
  const u8* base = psx_ptr<u8>(TrigFile);
  EXPECT_EQ(file_offset(Trig_GetLinksPointer(0)), w.node_offsets[0] + 6);
  EXPECT_EQ(file_offset(Trig_GetLinksPointer(1)), w.node_offsets[1] + 4);
  EXPECT_EQ(file_offset(Trig_GetLinksPointer(2)), w.node_offsets[2] + 2);
  EXPECT_EQ(Trig_GetLinksPointer(4)[0], 0);  // a start script has none: an empty list
  EXPECT_EQ(Trig_GetLinksPointer(3)[0], 0);

  CVector p;
  const u8* behind = Trig_GetPosition(p, 0);
  EXPECT_EQ(p, units(1, -2, 3));
  EXPECT_EQ(psx_ref<s16>(psx_addr(behind) + 4), 6);
  Trig_GetPosition(p, 1);
  EXPECT_EQ(p, units(7, 8, 9));
  behind = Trig_GetPosition(p, 2);
  EXPECT_EQ(p, units(-10, 20, -30));
  EXPECT_STREQ(reinterpret_cast<const char*>(behind + 6), "Re_X");
  EXPECT_STREQ(trig_restart_name(2), "Re_X");
  Trig_GetPosition(p, 3);
  EXPECT_EQ(p, units(100, 200, 300));
  EXPECT_EQ(Trig_GetPosition(p, 4), nullptr);
  EXPECT_EQ(p, units(0, 0, 0));
  EXPECT_EQ(Trig_GetPosition(p, 99), nullptr);
  (void)base;

  const u8* flags = psx_ptr<u8>(psx_addr(Trig_GetLinksPointer(0)) + 4);
  EXPECT_EQ(GetFlag(2, flags), 1);
  EXPECT_EQ(GetFlag(4, flags), 0);
  EXPECT_EQ(SkipFlags(flags), flags + 4);
}

TEST_F(TrigFile_, SkipStringEndsOnAnEvenAddress) {
  char* at = psx_ptr<char>(0x80180000);
  for (auto [text, step] : {std::pair{"ab", 4}, {"abc", 4}, {"abcd", 6}, {"", 2}}) {
    std::strcpy(at, text);
    EXPECT_EQ(SkipString(at), at + step) << text;
  }
}

TEST_F(TrigFile_, StartScriptsRunBeforeTheNodesMakeAnything) {
  const char* file = R"(
node object
class 203
flags 1 2
node start
cmd 105 1
node start-2p
cmd 105 2
node start
cmd 105 3
)";
  // HORSE has two players taking turns on one skater, in one view: its scripts are the
  // two-player ones all the same.
  const struct {
    s32 players, mode;
    Log scripts;
  } cases[] = {{1, GAMEMODE_FREE_SKATE, {"SFX_PlayX(1,8192,0)", "SFX_PlayX(3,8192,0)"}},
               {2, GAMEMODE_GRAFFITI, {"SFX_PlayX(2,8192,0)"}},
               {2, GAMEMODE_HORSE, {"SFX_PlayX(2,8192,0)"}}};
  for (const auto& c : cases) {
    NumPlayers = c.players;
    GameMode = c.mode;
    load(file);
    EXPECT_EQ(take_log(), c.scripts) << c.players << " players, mode " << c.mode;
    EXPECT_EQ(made_objects(), (Log{"CScriptOnlyBaddy(0)"}));
    Trig_DeleteTrigFile();
    forget_object_lists();
  }

  load("node start\ncmd 105 4\n");  // two players without a two-player script
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(4,8192,0)"}));
}

TEST_F(TrigFile_, NodesMakeTheirThingsAtLoad) {
  trg::Written w = load(R"(
node object            # 0: suspended at once
class 402
value 77
flags 1
pos 10 0 0
node object            # 1: awake
class 203
flags 1 2
node object            # 2: awake, not suspended by distance
class 214
flags 2 4 1
node object            # 3: made by a pulse only
class 402
flags 2
node object-on-pulse   # 4: never at load
class 203
flags 1 2
node object            # 5, 6: classes that make nothing
class 217
flags 1
node object
class 300
flags 1
node pickup            # 7: falls, its node pulsed when taken
pickup 16
links 3
pos 1 2 3
create 1
mode 0
amount 600
node pickup            # 8: not at load
pickup 4
create 0
node point             # 9
id 0x1234
node item              # 10
id 0x5678
links 3
node trick             # 11
id 0x99
node trick-b           # 12
id 0x98
node camera            # 13
node light             # 14
pos 1 2 3
light 1 2 3 4 5 6 7 8 9 10
node light-on-pulse    # 15
pos 4 5 6
)");
  EXPECT_EQ(made_objects(), (Log{"CCar(2)", "CScriptOnlyBaddy(1)", "CPowerUp(7)", "CPlatform(0)", "CTrickOb(12)",
                                  "CTrickOb(11)", "CamPt(13)", "CLight(14)"}));
  EXPECT_EQ(static_cast<CCar*>(BaddyList)->object_type, 214);
  // The pick-up of type 16 falls, is worth 600 and pulses node 7's links when it is taken.
  const auto* pickup = static_cast<const CPowerUp*>(PowerUpList);
  EXPECT_EQ(pickup->object_type, 16);
  EXPECT_EQ(pickup->base, units(1, 2, 3));
  EXPECT_EQ(pickup->has_node, 1);
  EXPECT_EQ(pickup->node, 7);
  // The light of node 14 at its position, with the node's ten values, made while bits are not
  // created for the frame.
  const auto* light = static_cast<const CLight*>(NonRenderedBitList);
  EXPECT_EQ(light->position, units(1, 2, 3));
  EXPECT_EQ(join({light->range, light->radius, light->ring_width, light->wobble}), "1,2,3,4");
  EXPECT_EQ(join({light->centre_rgb[0], light->centre_rgb[1], light->centre_rgb[2], light->edge_rgb[0],
                  light->edge_rgb[1], light->edge_rgb[2]}),
            "5,6,7,8,9,10");
  EXPECT_EQ(Bit_CreationFlag, 1);

  // The platform waits on the suspended list; the others are live.
  ASSERT_EQ(count(SuspendedList), 1);
  CBody* platform = SuspendedList;
  EXPECT_EQ(platform->trigger_node, 0);
  EXPECT_EQ(platform->hit_points, 77);
  EXPECT_EQ(item_position(platform), units(10, 0, 0));
  EXPECT_EQ(platform->home_list, &PlatformList);
  ASSERT_EQ(count(BaddyList), 2);
  CBody* car = BaddyList;
  EXPECT_EQ(car->trigger_node, 2);
  EXPECT_FALSE(car->state_flags & BODY_SUSPENDABLE);
  EXPECT_TRUE(next_body(car)->state_flags & BODY_SUSPENDABLE);
  EXPECT_FALSE(car->state_flags & BODY_TRIGGER_MADE);
  // A pick-up is not suspended; it keeps its node and no value.
  ASSERT_EQ(count(PowerUpList), 1);
  EXPECT_EQ(PowerUpList->trigger_node, 7);
  EXPECT_EQ(PowerUpList->hit_points, -1);

  // Command points of the scripted node and the item trigger, newest first.
  SCommandPoint* item = psx_ptr<SCommandPoint>(CommandPoints);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->id, 0x5678u);
  EXPECT_EQ(item->node, 10);
  EXPECT_EQ(item->list, PulseLinksList_addr);
  SCommandPoint* point = psx_ptr<SCommandPoint>(item->next);
  EXPECT_EQ(point->id, 0x1234u);
  EXPECT_EQ(file_offset(psx_ptr<void>(point->list)), w.list_offsets[9]);
  EXPECT_EQ(point->next, 0u);
  EXPECT_EQ(GetCommandPoint(9), point);
  EXPECT_EQ(GetCommandPoint(10), nullptr);  // only type-6 nodes
  EXPECT_EQ(psx_ptr<SCommandPoint>(CommandPointHash[0x34]), point);

  // Pulses make what the node holds, every time (a trick object's pulse darkens its item, a
  // camera point's makes nothing).
  for (s32 node : {3, 4, 5, 6, 7, 8, 11, 13, 15}) Trig_SendPulseToNode(node);
  EXPECT_EQ(made_objects(), (Log{"CScriptOnlyBaddy(4)", "CCar(2)", "CScriptOnlyBaddy(1)", "CPlatform(3)", "CPowerUp(8)",
                                  "CPowerUp(7)", "CPowerUp(7)", "CPlatform(0)", "CTrickOb(12)", "CTrickOb(11)",
                                  "CamPt(13)", "CLight(15)", "CLight(14)"}));
  EXPECT_EQ(static_cast<const CPowerUp*>(PowerUpList)->object_type, 4);
  EXPECT_EQ(static_cast<const CPowerUp*>(PowerUpList)->has_node, 0) << "node 8 has no links";
  EXPECT_EQ(static_cast<const CLight*>(NonRenderedBitList)->position, units(4, 5, 6));
  EXPECT_EQ(PlatformList->trigger_node, 3);  // flag 2: live
  EXPECT_TRUE(BaddyList->state_flags & BODY_TRIGGER_MADE);
  EXPECT_EQ(Trig_CreateObject(5), nullptr);
  EXPECT_EQ(Trig_CreateObject(9), nullptr);
}

TEST_F(TrigFile_, ARestartInPlaceMakesTheObjectsAgain) {
  load("node object\nclass 203\nflags 1 2\nnode point\nid 7\nnode camera\n");
  take_log();
  Trig_DeleteCommandPoints();
  EXPECT_EQ(CommandPoints, 0u);
  forget_object_lists();
  CamPtCount = 0;
  Trig_ParseTRGFile();
  EXPECT_EQ(made_objects(), (Log{"CScriptOnlyBaddy(0)", "CamPt(2)"}));
  EXPECT_NE(GetCommandPoint(1), nullptr);
}

class TrigFileDeathTest : public TriggerWorld {};

TEST_F(TrigFileDeathTest, EveryDamagedFileStopsWithWhatToDo) {
  // The synthetic level's last node, and the one the faults that add a node append.
  std::string error;
  const std::size_t nodes = trg::parse_description(trg::demo_description(), &error)->nodes.size();
  const std::string last = std::to_string(nodes - 1), added = std::to_string(nodes), count = std::to_string(nodes + 1);
  const std::pair<const char*, std::string> faults[] = {
      {"no-nodes", "it has no nodes"},
      {"offset-past-end", "node " + last + " lies at [0-9]+, outside the file's [0-9]+ bytes"},
      {"odd-offset", "node " + last + " lies at the odd offset [0-9]+"},
      {"link-past-count", "node " + added + " links to node " + count + " of " + count},
      {"list-without-end", "node " + added + ": a command list has no end"},
      {"long-name", "node " + added + ": a region name is longer than 8 characters"},
  };
  for (auto [fault, reason] : faults) {
    std::string path = test_temp_dir(std::string("trg-") + fault) + "/LEVEL.TRG";
    ProgramRun run = run_program({tool_program("make_trg"), "--demo", path, "--fault", fault});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const std::string bytes = read_file(path);
    EXPECT_EXIT(
        {
          setenv("ZEPT_HEADLESS", "1", 1);
          TriggerWorld::SetUp();  // PS1 memory is shared with the earlier children
          files()["LEVEL.trg"] = bytes;
          Trig_InitialParseTRGFile("LEVEL");
        },
        testing::ExitedWithCode(1),
        contains_regex(std::string("LEVEL.trg is damaged \\(") + reason +
                       "\\). Delete Data.Manifest.txt to extract the game files from the disc again."))
        << fault;
  }
  // A node behind the file's end, in the zeros that fill its last sector, lies outside the file.
  const std::string padded = trg::demo_file(trg::Fault::offset_in_padding);
  ASSERT_NE(padded.size() % 2048, 0u);
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        TriggerWorld::SetUp();
        files()["LEVEL.trg"] = padded;
        Trig_InitialParseTRGFile("LEVEL");
      },
      testing::ExitedWithCode(1),
      contains_regex("LEVEL.trg is damaged \\(node " + last + " lies at " +
                     std::to_string((padded.size() + 1) & ~std::size_t{1}) + ", outside the file's " +
                     std::to_string(padded.size()) + " bytes\\)"));
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        Trig_InitialParseTRGFile("A_LEVEL_NAME_OF_28_CHARACTER");
      },
      testing::ExitedWithCode(1), contains_regex("longer than 27 characters"));
}

// Objects that fill the heap end the game naming what ran out and the file that asked for it.
TEST_F(TrigFileDeathTest, ObjectsThatFillTheHeapNameTheFile) {
  std::string many;
  for (int i = 0; i < 800; ++i) many += "node object\nclass 203\nflags 1 2\n";
  const trg::File file = parse(many);
  EXPECT_EXIT(
      {
        setenv("ZEPT_HEADLESS", "1", 1);
        load(file);
      },
      testing::ExitedWithCode(1),
      contains_regex("FATAL: Bang\\(128, 0, 0\\): the game heap is full: no free block of 568 bytes is left for what "
                     "LEVEL.trg asks for"));
}

TEST_F(TrigFile_, TheLongestLevelNameIsRead) {
  const std::string name(27, 'N');
  files()[name + ".trg"] = trg::write_file(parse("node start\ncmd 105 9\n")).bytes;
  Trig_InitialParseTRGFile(name.c_str());
  EXPECT_EQ(take_log(), (Log{"SFX_PlayX(9,8192,0)"}));
}

}  // namespace
