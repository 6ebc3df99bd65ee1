// The trigger-file writer against the file layout, its text description, and its command-line
// tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/support/run_program.h"
#include "tools/make_psx_region/psx_region.h"
#include "tools/make_trg/trg_writer.h"

namespace {

u32 w32(const std::string& b, u32 at) {
  u32 v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
u16 w16(const std::string& b, u32 at) {
  u16 v;
  std::memcpy(&v, &b[at], 2);
  return v;
}

TEST(TrgWriter, WritesTheFileLayoutFieldByField) {
  trg::File f;
  trg::Node& object = f.add(trg::kObject);
  object.object_class = 402;
  object.value = -3;
  object.links = {1};
  object.flags = {1, 2};
  object.position = {-1, 2, 3};
  object.angles = {4, 5, 6};
  object.data = {0x4100};
  trg::Node& restart = f.add(trg::kRestart);
  restart.position = {7, 8, 9};
  restart.name = "abc";
  restart.commands = {trg::command(133, {trg::boxes({{{1, 2, 3}, {4, 5, 6}}})}),
                      trg::command(141, {trg::word(1), trg::word(0), trg::boxes({{{10, 0, 0}, {11, 0, 0}}})})};
  trg::Node& light = f.add(trg::kLight);
  light.position = {1, 1, 1};
  light.light = {10, 11, 12, 13};
  light.light_bytes = {1, 2, 3, 4, 5, 6};
  trg::Written w = trg::write_file(f);
  const std::string& b = w.bytes;

  EXPECT_EQ(w16(b, 8), 3);
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(w32(b, 12 + 4 * i), w.node_offsets[i]);
  u32 o = w.node_offsets[0];
  EXPECT_EQ(o, 24u);
  EXPECT_EQ(w16(b, o), 1);
  EXPECT_EQ(w16(b, o + 2), 402);
  EXPECT_EQ(s16(w16(b, o + 4)), -3);
  EXPECT_EQ(w16(b, o + 6), 1);   // link count
  EXPECT_EQ(w16(b, o + 8), 1);   // link
  EXPECT_EQ(u8(b[o + 10]), 1);   // flags and their end
  EXPECT_EQ(u8(b[o + 11]), 2);
  EXPECT_EQ(u8(b[o + 12]), 0xff);
  EXPECT_EQ(s32(w32(b, o + 16)), -1);  // position at A4
  EXPECT_EQ(w16(b, o + 28), 4);        // angles, then the script
  EXPECT_EQ(w16(b, o + 34), 0x4100);

  o = w.node_offsets[1];
  EXPECT_EQ(o % 4, 0u);
  EXPECT_EQ(w16(b, o + 2), 0);  // no links
  EXPECT_EQ(w32(b, o + 4), 7u);
  EXPECT_STREQ(&b[o + 4 + 18], "abc");
  const u32 list = o + 4 + 18 + 4;
  EXPECT_EQ(w.list_offsets[1], list);
  // The list begins 2 past a multiple of 4: 133's box starts at A4 of the word behind the
  // opcode, 141's on the aligned word behind its two operands, which is its first half.
  EXPECT_EQ(list % 4, 2u);
  EXPECT_EQ(w16(b, list), 133);
  EXPECT_EQ(w32(b, list + 2), 1u);
  EXPECT_EQ(w32(b, list + 22), 6u);
  EXPECT_EQ(w16(b, list + 26), 0x00ff);
  EXPECT_EQ(w.command_ends[1][0], list + 28);
  EXPECT_EQ(w16(b, list + 28), 141);
  EXPECT_EQ(w16(b, list + 30), 1);
  EXPECT_EQ(w32(b, list + 34), 10u);
  EXPECT_EQ(w16(b, list + 58), 0x00ff);
  EXPECT_EQ(w16(b, list + 60), 0xffff);

  o = w.node_offsets[2];
  const u32 at = (o + 2 + 3) & ~3u;
  EXPECT_EQ(w32(b, at), 1u);
  EXPECT_EQ(w16(b, at + 12), 10);
  EXPECT_EQ(w16(b, at + 18), 13);
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(u8(b[at + 20 + 2 * i]), i + 1);
}

TEST(TrgWriter, TheDescriptionGivesTheFileTheCodeDescribes) {
  trg::File f;
  trg::Node& point = f.add(trg::kCommandPoint);
  point.id = psx_region::checksum_of("zenvawall");
  point.links = {1, 1};
  point.commands = {trg::command(2, {trg::texts({"a b", "c"})}), trg::command(201, {trg::aligned(0xB2), trg::word(-1)}),
                    trg::command(140, {trg::text("Re_X")})};
  trg::Node& pickup = f.add(trg::kPickup);
  pickup.pickup_type = 4;
  pickup.create = 1;
  pickup.amount = 0xffff;
  trg::Node& object = f.add(trg::kObject);
  object.object_class = 203;
  object.links = {1};
  object.data = {0x4290, 3, 0x4100};
  f.add(trg::kEnd);
  f.trailing = 6;
  std::string error;
  std::optional<trg::File> parsed = trg::parse_description(R"(
node point    # comment
id @zenvawall
links 1 1
cmd 2 "a b" c
cmd 201 0xb2 -1
cmd 140 Re_X
node 5
pickup 4
create 1
amount 0xffff
node object   # links replace, data lines add up
class 203
links 2
links 1
data 0x4290 3
data 0x4100
node end
trailing 6
)",
                                                            &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(trg::write_file(*parsed).bytes, trg::write_file(f).bytes);
}

// The scripted level's nodes follow the synthetic level's, however many it has, and name each
// other by their place among them: the director's link is the effects runner, the gap point's
// first link the boxes' start.
TEST(TrgWriter, TheScriptedLevelsNodesFollowTheSyntheticLevelsAndNameEachOther) {
  std::string error;
  const auto level = trg::parse_description(trg::demo_description(), &error);
  ASSERT_TRUE(level) << error;
  const auto scripted = trg::parse_description(trg::script_level_description(), &error);
  ASSERT_TRUE(scripted) << error;
  const size_t first = level->nodes.size() - 1;
  ASSERT_GT(scripted->nodes.size(), first + 1);
  for (size_t i = 0; i < first; ++i) EXPECT_EQ(scripted->nodes[i].type, level->nodes[i].type) << "node " << i;
  for (size_t i = first; i < scripted->nodes.size(); ++i)
    for (u16 link : scripted->nodes[i].links) EXPECT_LT(link, scripted->nodes.size() - 1) << "node " << i;
  const trg::Node& director = scripted->nodes[first];
  EXPECT_EQ(director.type, trg::kObject);
  EXPECT_EQ(director.object_class, 203);
  ASSERT_EQ(director.links.size(), 1u);
  EXPECT_EQ(scripted->nodes[director.links[0]].type, trg::kObjectOnPulse);
  // The gap's own point is the synthetic level's; the scripted level's takes its place.
  const u32 gap_id = psx_region::checksum_of("zenvagap");
  const trg::Node* gap = nullptr;
  for (size_t i = first; i < scripted->nodes.size(); ++i)
    if (scripted->nodes[i].type == trg::kCommandPoint && scripted->nodes[i].id == gap_id) gap = &scripted->nodes[i];
  ASSERT_NE(gap, nullptr);
  ASSERT_FALSE(gap->links.empty());
  EXPECT_EQ(scripted->nodes[gap->links[0]].name, "Zs_Boxes");
}

// The car level keeps the synthetic level's nodes (its floor's trick object of the kind a career
// darkens); its taxis' paths stay inside the file and each ends or turns back on itself; each
// goal box's death pulse makes an awake script object that counts a goal item (one made asleep
// never runs its script).
TEST(TrgWriter, TheCarLevelsTaxisFollowTheirPathsAndItsGoalBoxesAreCounted) {
  std::string error;
  const auto level = trg::parse_description(trg::demo_description(), &error);
  ASSERT_TRUE(level) << error;
  const auto cars = trg::parse_description(trg::car_level_description(), &error);
  ASSERT_TRUE(cars) << error;
  const size_t first = trg::demo_node_count();
  ASSERT_EQ(first, level->nodes.size() - 1);
  for (size_t i = 0; i < first; ++i)
    EXPECT_EQ(cars->nodes[i].type, i == 33 ? trg::kTrickObjectB : level->nodes[i].type) << "node " << i;
  EXPECT_EQ(cars->nodes[33].id, psx_region::checksum_of("zenvafloor"));
  constexpr u16 kCountGoalItem = 0x42c0;
  constexpr u8 kAwake = 2;
  int taxis = 0, boxes = 0;
  for (size_t i = first; i < cars->nodes.size(); ++i) {
    const trg::Node& node = cars->nodes[i];
    for (u16 link : node.links) ASSERT_LT(link, cars->nodes.size() - 1) << "node " << i;
    if (node.type != trg::kObject) continue;
    if (node.object_class == 213) {
      ++taxis;
      // Along the path from the taxi's first link: a node without links, or one seen before.
      std::vector<bool> seen(cars->nodes.size());
      for (size_t at = node.links.at(0); !seen[at] && !cars->nodes[at].links.empty(); at = cars->nodes[at].links[0]) {
        seen[at] = true;
        EXPECT_EQ(cars->nodes[at].type, trg::kMarker) << "node " << at;
      }
    } else if (node.object_class == 402) {
      ++boxes;
      ASSERT_EQ(node.links.size(), 1u) << "node " << i;
      const trg::Node& counter = cars->nodes[node.links[0]];
      EXPECT_EQ(counter.type, trg::kObjectOnPulse) << "node " << i;
      EXPECT_NE(std::find(counter.flags.begin(), counter.flags.end(), kAwake), counter.flags.end()) << "node " << i;
      ASSERT_FALSE(counter.data.empty());
      EXPECT_EQ(counter.data[0], kCountGoalItem) << "node " << i;
    }
  }
  EXPECT_EQ(taxis, 3);
  EXPECT_EQ(boxes, 5);
}

// The van level keeps the synthetic level's nodes, its one-player start loading the van's region
// beside the taxi's (the two-player start does not); its one van drives a path of markers inside
// the file that ends.
TEST(TrgWriter, TheVanLevelLoadsTheVansRegionAndItsVanDrivesAPathThatEnds) {
  std::string error;
  const auto level = trg::parse_description(trg::demo_description(), &error);
  ASSERT_TRUE(level) << error;
  const auto vans = trg::parse_description(trg::van_level_description(), &error);
  ASSERT_TRUE(vans) << error;
  const size_t first = trg::demo_node_count();
  for (size_t i = 0; i < first; ++i) EXPECT_EQ(vans->nodes[i].type, level->nodes[i].type) << "node " << i;
  auto regions = [](const trg::Node& node) {
    std::vector<std::string> names;
    for (const trg::Command& c : node.commands)
      if (c.opcode == 126 && !c.operands.empty()) names.push_back(c.operands[0].text);
    return names;
  };
  EXPECT_EQ(regions(vans->nodes[0]), (std::vector<std::string>{"ZLEVEL", "ZANIM", "C_TAXI", "C_VAN"}));
  EXPECT_EQ(regions(vans->nodes[1]), regions(level->nodes[1]));
  int count = 0;
  for (size_t i = first; i < vans->nodes.size(); ++i) {
    const trg::Node& node = vans->nodes[i];
    if (node.type != trg::kObject || node.object_class != 215) continue;
    ++count;
    size_t at = node.links.at(0), steps = 0;
    for (; !vans->nodes.at(at).links.empty() && steps < vans->nodes.size(); ++steps) {
      EXPECT_EQ(vans->nodes[at].type, trg::kMarker) << "node " << at;
      at = vans->nodes[at].links[0];
    }
    EXPECT_LT(steps, vans->nodes.size()) << "the van's path goes round";
    EXPECT_EQ(vans->nodes[at].type, trg::kMarker) << "node " << at;
  }
  EXPECT_EQ(count, 1);
}

TEST(TrgWriter, ADescriptionThatDoesNotParseSaysWhere) {
  const std::pair<const char*, const char*> bad[] = {
      {"links 1", "line 1: links before the first node"},
      {"node start\ncmd 105", "line 2: command 105 needs more operands"},
      {"node start\ncmd 105 1 2", "line 2: command 105 has operands left over"},
      {"node start\ncmd 126 \"open", "line 2: a quote is not closed"},
      {"node wobble", "line 1: not a number: wobble"},
      {"node point\nid 0x1ffffffff", "line 2: id takes a number or @name"},
      {"node marker\npos 1 2", "line 2: pos takes three numbers"},
      {"node start\ncmd 133 1 2 3", "line 2: boxes take six numbers each"},
      {"node start\nspin 3", "line 2: unknown item spin"},
  };
  for (auto [text, message] : bad) {
    std::string error;
    EXPECT_FALSE(trg::parse_description(text, &error)) << text;
    EXPECT_EQ(error, message);
  }
}

TEST(TrgWriter, TheToolWritesFilesAndTheirDamagedVariants) {
  const std::string dir = test_temp_dir("make_trg");
  ProgramRun run = run_program({tool_program("make_trg"), "--demo", dir + "/LEVEL.TRG"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(read_file(dir + "/LEVEL.TRG"), trg::demo_file());
  for (const char* fault : {"no-nodes", "long-name"}) {
    run = run_program({tool_program("make_trg"), "--demo", dir + "/F.TRG", "--fault", fault});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(read_file(dir + "/F.TRG"), trg::demo_file(trg::fault_named(fault)));
  }
  ASSERT_TRUE(write_file(dir + "/level.txt", "node restart\nname Re_1\n"));
  run = run_program({tool_program("make_trg"), dir + "/level.txt", dir + "/D.TRG"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  std::string error;
  EXPECT_EQ(read_file(dir + "/D.TRG"), trg::write_file(*trg::parse_description("node restart\nname Re_1\n", &error)).bytes);
  ASSERT_TRUE(write_file(dir + "/bad.txt", "node start\ncmd 105\n"));
  run = run_program({tool_program("make_trg"), dir + "/bad.txt", dir + "/E.TRG"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("line 2: command 105 needs more operands"), std::string::npos) << run.output;
  EXPECT_EQ(run_program({tool_program("make_trg"), "--demo", dir + "/G.TRG", "--fault", "nonsense"}).exit_code, 2);
}

}  // namespace
