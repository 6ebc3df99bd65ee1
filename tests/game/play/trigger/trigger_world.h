// The world the trigger tests run in: the game heap, empty object and bit lists, the synthetic
// executable's tables and the bindings, trigger files served from memory through the file
// module's addresses and recorders at the PS1 addresses the commands and the objects they make
// call. Everything they are asked for goes into one log, in order.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/engine/game/game.h"
#include "game/engine/heap/heap.h"
#include "game/engine/object/object.h"
#include "game/engine/spool/spool.h"
#include "game/engine/text/text.h"
#include "game/engine/trigger/trigger.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "game/play/objects/objects.h"
#include "game/play/pickups/pickups.h"
#include "game/play/rails/rails.h"
#include "game/play/replay/replay.h"
#include "game/play/skater/skater.h"
#include "game/play/trigger/executor.h"
#include "game/world/bits/bits.h"
#include "game/world/effects/effects.h"
#include "game/world/render/render.h"
#include "game/engine/display/display.h"
#include "game/engine/sound/sound.h"
#include "media/fileio/file_module.h"
#include "runtime/bind/psx_vslot.h"
#include "tests/support/object_lists.h"
#include "tests/support/psx_jumps.h"
#include "tests/support/psx_test_memory.h"
#include "tools/game_image/game_image.h"
#include "tools/make_trg/trg_writer.h"

namespace trigger_test {

inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}
inline void note(const std::string& s) { log().push_back(s); }
using Log = std::vector<std::string>;
inline std::string join(std::initializer_list<s32> values) {
  std::string out;
  for (s32 v : values) out += (out.empty() ? "" : ",") + std::to_string(v);
  return out;
}

// Trigger files the fake file module serves, by name.
inline std::map<std::string, std::string>& files() {
  static std::map<std::string, std::string> f;
  return f;
}
inline std::string& open_file() {
  static std::string name;
  return name;
}
inline int fake_open(const char* name) {
  open_file() = name;
  auto it = files().find(name);
  if (it == files().end()) {
    ADD_FAILURE() << "the game asked for " << name;
    fileio_set_opened_size(0);
    return 2048;
  }
  fileio_set_opened_size(u32(it->second.size()));
  return int((it->second.size() + 2047) & ~2047u);
}
inline int fake_load(void* destination) {
  const std::string& bytes = files()[open_file()];
  u32 whole = (u32(bytes.size()) + 2047) & ~2047u;
  std::memcpy(destination, bytes.data(), bytes.size());
  std::memset(static_cast<u8*>(destination) + bytes.size(), 0, whole - bytes.size());
  return int(whole);
}
inline void fake_sync() {}
// CBit::operator new: a zero-filled block, as the effects module's.
inline void* fake_bit_new(u32 size) {
  void* p = at::Mem_NewX(size, 0, 1);
  std::memset(p, 0, size);
  return p;
}

// Recorders at the PS1 addresses of the commands' callees.
inline u32 rec_play(s32 sound, s32 volume, s32 pitch) {
  note("SFX_PlayX(" + join({sound, volume, pitch}) + ")");
  return 1;
}
inline void rec_stop(u32 voices) { note("SFX_Stop(" + std::to_string(s32(voices)) + ")"); }
inline void rec_fog(s32 a, s32 b, u32 c) { note("SetFoggingParams(" + join({a, b, s32(c)}) + ")"); }
inline void rec_save() { note("Front_SaveGameState"); }
inline void rec_end_menu() { note("Front_SwitchOnEndLevelMenu"); }
inline void rec_game_over() { note("Game_Over"); }
inline void rec_xa(s32 on) { note("Redbook_XAAllow(" + std::to_string(on) + ")"); }
inline void rec_sky() { note("Db_UpdateSky"); }
inline void rec_reverb(s32 type) { note("SFX_SetReverbType(" + std::to_string(type) + ")"); }
inline void rec_midi(const char* name) { note(std::string("SFX_SpoolInMIDI(") + name + ")"); }
inline void rec_mute(s32 v) { note("SFX_MIDIChannelMute(" + std::to_string(v) + ")"); }
inline void rec_run_anim(CSuper*, u32 anim, s32 from, s32 to, s32 next) {
  note("RunAnim(" + join({s32(anim), from, to, next}) + ")");
}
// A message on the screen's queue, to see whether a command empties the queue: whether it was
// emptied since the last ask.
inline void queue_a_message() { Mess_Message("message", &MessageProgPop[0], false, 0, 0); }
inline bool messages_cleared() {
  const bool cleared = MessageList == 0;
  Mess_DeleteAll();
  queue_a_message();
  return cleared;
}

// The test class of the objects the stand-in constructors make: Die and Hit are recorded.
inline void TestBaddy_Die(CBody* self) {
  note("Die(" + std::to_string(self->trigger_node) + ")");
  at::CBody_Die(self);
}
inline s32 TestBaddy_Hit(CBody* self, s16 damage, const CVector* direction, s32 strength) {
  note("Hit(" + join({self->trigger_node, damage, direction == &ZeroVector, strength}) + ")");
  return 1;
}

// A skater on the skater list (the newest heads it).
inline CRindo* make_skater() {
  auto* s = static_cast<CRindo*>(at::CItem_New(sizeof(CRindo)));
  at::CSuper_CSuper(s);
  at::CBody_AttachTo(s, &SkaterList);
  s->panel.owner = s;  // its panel, as the skater's constructor gives it
  return s;
}

inline CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }
inline u32 file_offset(const void* p) { return psx_addr(p) - TrigFile; }
inline std::vector<std::string> take_log() {
  std::vector<std::string> out = log();
  log().clear();
  return out;
}
inline int count(CBody* list) {
  int n = 0;
  for (CBody* b = list; b; b = next_body(b)) ++n;
  return n;
}

// The objects the nodes made, as "Class(node)", each list newest first: the baddies, the
// platforms, the pick-ups and the suspended objects, then the trick objects ("CTrickOb(node)"),
// the camera points ("CamPt(node)") and the lights ("CLight(node)").
inline std::vector<std::string> made_objects() {
  std::vector<std::string> out;
  auto name_of = [](const CBody* b) -> std::string {
    if (b->vtable == CScriptOnlyBaddy_vtable_addr) return "CScriptOnlyBaddy";
    if (b->vtable == CCar_vtable_addr) return "CCar";
    if (b->vtable == CPlatform_vtable_addr) return "CPlatform";
    if (b->vtable == CPowerUp_vtable_addr) return "CPowerUp";
    return "?";
  };
  for (CBody* list : {BaddyList, PlatformList, PowerUpList, SuspendedList})
    for (CBody* b = list; b; b = next_body(b)) out.push_back(name_of(b) + "(" + std::to_string(b->trigger_node) + ")");
  for (const CTrickOb* t = TrickObList; t; t = t->next) out.push_back("CTrickOb(" + std::to_string(t->node) + ")");
  for (s32 i = 0; i < CamPtCount && i < 70; ++i) out.push_back("CamPt(" + std::to_string(CamPtNodes[i]) + ")");
  for (CBit* bit = NonRenderedBitList; bit; bit = psx_ptr<CBit>(bit->next))
    if (bit->kind == BIT_KIND_LIGHT) out.push_back("CLight(" + std::to_string(bit->lifetime) + ")");
  return out;
}

// How many of the objects made_objects lists are `what` ("CScriptOnlyBaddy(1)").
inline int made_count(const std::string& what) {
  int n = 0;
  for (const std::string& s : made_objects()) n += s == what;
  return n;
}

// The object lists, bit lists, regions, trigger file, command points and run state empty; the
// synthetic executable's tables seeded.
inline void clear_state() {
  forget_object_lists();
  for (CBit*& head : BitLists) head = nullptr;
  psx_test_clear(SpoolRegions_addr, sizeof(SpoolRegion) * region_count);
  WorldItemList = 0;
  EnvRegion[0] = EnvRegion[1] = -1;
  for (u32& b : CommandPointHash) b = 0;
  CommandPoints = 0;
  MessageList = 0;
  TrigFile = 0;
  Trig_DeleteTrigFile();
  CurrentRestart = NO_NODE;
  TrickObList = nullptr;
  RailList = nullptr;
  CamPtCount = 0;
  BackgroundCount = 0;
  Skater1 = Skater2 = nullptr;
  NumPlayers = 1;
  GameMode = 2;
  GHorseStartIndex = 0;
  VideoInfo[0].mode = 0;
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  // With the tables of the classes the nodes make (their rows are bound once they are seeded).
  for (const char* module : {"libgeom", "geom", "utils", "object_model", "math", "trigger", "objects", "pickups",
                             "rails", "effects", "bits", "panel"})
    game_image_seed(module);
}

inline void redirect_callees() {
  psx_test_redirect(at::CBit_New.address, &fake_bit_new);
  psx_test_redirect(at::SFX_PlayX.address, &rec_play);
  psx_test_redirect(at::SFX_Stop.address, &rec_stop);
  psx_test_redirect(at::M3dInit_SetFoggingParams.address, &rec_fog);
  psx_test_redirect(at::Front_SaveGameState.address, &rec_save);
  psx_test_redirect(at::Front_SwitchOnEndLevelMenu.address, &rec_end_menu);
  psx_test_redirect(at::Game_Over.address, &rec_game_over);
  psx_test_redirect(at::Redbook_XAAllow.address, &rec_xa);
  psx_test_redirect(at::Db_UpdateSky.address, &rec_sky);
  psx_test_redirect(at::SFX_SetReverbType.address, &rec_reverb);
  psx_test_redirect(at::SFX_SpoolInMIDI.address, &rec_midi);
  psx_test_redirect(at::SFX_MIDIChannelMute.address, &rec_mute);
  psx_test_redirect(at::CSuper_RunAnim.address, &rec_run_anim);
}

// What every trigger test runs in, on top of its heap and bindings: the state cleared and the
// callees recorded; when it ends, the program's jumps back.
inline void begin_stage() {
  clear_state();
  install_bindings_once();
  log().clear();
  redirect_callees();
}
inline void end_stage() { bindings_write_jumps(); }

// One collision pass of a skater: the flags reset around the crossings it reports.
inline void collision_pass(CRindo* skater, std::initializer_list<u32> crossed) {
  ActiveSkater = skater;
  const u8 bit = skater == Skater1 ? 1 : 2;
  Trig_ResetCPCollisionFlags(bit);
  for (u32 id : crossed) Trig_HitCommandPoint(id);
  Trig_ResetCPExecutedFlags(bit);
  ActiveSkater = nullptr;
}

class TriggerWorld : public ::testing::Test {
 protected:
  static constexpr u32 kHeap = 0x80100000, kHeapSize = 0x60000;
  static constexpr char kLevel[] = "LEVEL";

  void SetUp() override {
    psx_test_clear(kHeap, kHeapSize);
    HeapTable[0] = {kHeap, kHeap + 0x10};
    HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
    MemSerial = 0;
    Mem_Init();
    install_bindings_once();
    bindings_write_jumps();
    files().clear();
    begin_stage();
    psx_test_redirect(at::FileIO_Open.address, &fake_open);
    psx_test_redirect(at::FileIO_Load.address, &fake_load);
    psx_test_redirect(at::FileIO_Sync.address, &fake_sync);
  }
  void TearDown() override { end_stage(); }

  // Loads the file as the level's trigger file; the log starts afresh.
  static trg::Written load(const trg::File& file, trg::Fault fault = trg::Fault::none) {
    trg::Written w = trg::write_file(file, fault);
    files()[std::string(kLevel) + ".trg"] = w.bytes;
    Trig_InitialParseTRGFile(kLevel);
    return w;
  }
  static trg::File parse(const std::string& description) {
    std::string error;
    std::optional<trg::File> f = trg::parse_description(description, &error);
    EXPECT_TRUE(f.has_value()) << error;
    return f ? *f : trg::File{};
  }
  static trg::Written load(const std::string& description) { return load(parse(description)); }

  // Runs the command list of a scripted command point as a crossing does.
  static void run(s32 node) {
    SCommandPoint* point = GetCommandPoint(node);
    ASSERT_NE(point, nullptr) << node;
    ExecuteCommandList(psx_ptr<const u16>(point->list), node, 0);
  }
};

}  // namespace trigger_test
