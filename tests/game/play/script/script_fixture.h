// Level objects that run scripts, on a trigger file loaded as the level's: the script lies in
// node 2 (the last before the end node), which links to node 1, an object made on a pulse.
#pragma once

#include "game/play/objects/objects.h"
#include "game/play/script/script.h"
#include "tests/game/play/trigger/trigger_world.h"

namespace trigger_test {

inline void rec_init_item(CItem*, const char* name) { note(std::string("InitItem(") + name + ")"); }

// A string operand as tokens: the text, its NUL, padded to an even length.
inline std::vector<u16> text(const std::string& s) {
  std::string b = s + '\0';
  if (b.size() % 2) b += '\0';
  std::vector<u16> out;
  for (size_t i = 0; i < b.size(); i += 2) out.push_back(u16(u8(b[i]) | u8(b[i + 1]) << 8));
  return out;
}
inline std::vector<u16> cat(std::initializer_list<std::vector<u16>> parts) {
  std::vector<u16> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The item's region (slot 3) gets five models, all of them with this box (maximum, minimum of x,
// y, z in whole units).
inline void give_model_box(CItem* item, const s16 (&box)[3][2]) {
  u32* table = static_cast<u32*>(at::Mem_NewX(4 + 5 * 4 + sizeof(SModel), 0, 1));
  auto* model = reinterpret_cast<SModel*>(table + 6);
  std::memset(model, 0, sizeof(SModel));
  std::memcpy(model->box, box, sizeof(box));
  table[0] = 5;
  for (int i = 1; i <= 5; ++i) table[i] = psx_addr(model);
  SpoolRegions[3].models = psx_addr(table + 1);
  item->region = 3;
}

class Script : public TriggerWorld {
 protected:
  void SetUp() override {
    game_image_seed("objects");  // before the bindings: they bind the classes' rows
    TriggerWorld::SetUp();
    psx_test_redirect(at::CItem_InitItem.address, &rec_init_item);
  }
  void TearDown() override {
    log().clear();
    TriggerWorld::TearDown();
  }

  // Node 2, the last before the end node, carries the script and links to node 1, an object
  // made on a pulse whose data is the script `after`.
  // The node data (position, angles, script) of node 2.
  static const u8* load_script(const std::vector<u16>& tokens, const std::vector<u16>& after) {
    trg::File f;
    for (int i = 0; i < 3; ++i) {
      trg::Node& n = f.add(trg::kObjectOnPulse);
      n.object_class = CLASS_SCRIPT_ONLY;
      n.data = {0x4100};
    }
    f.nodes[1].data = after;
    f.nodes[2].links = {1};
    f.nodes[2].position = {1, 2, 3};
    f.nodes[2].data = tokens;
    f.add(trg::kEnd);
    load(f);
    CVector p;
    return Trig_GetPosition(p, 2) - 12;
  }
  // A CBaddy running the script.
  static CBaddy* make(const std::vector<u16>& tokens, const std::vector<u16>& after = {0x4100}) {
    const u8* data = load_script(tokens, after);
    auto* b = static_cast<CBaddy*>(at::CItem_New(sizeof(CBaddy)));
    std::memset(b, 0, sizeof(CBaddy));
    CBaddy_CBaddy(b);
    script_start(b, data, 2);
    take_log();
    return b;
  }
  static void frame(CBaddy* b) {
    script_take_input(b);
    script_run(b);
  }
};

}  // namespace trigger_test
