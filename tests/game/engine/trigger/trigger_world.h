// The world the trigger tests run in: the game heap, empty object and bit lists, the synthetic
// executable's tables and the bindings, trigger files served from memory through the file
// module's addresses, recorders at the PS1 addresses the commands call, and stand-ins for the
// gameplay constructors and operations the trigger module reaches through its hooks. Everything
// they are asked for goes into one log, in order.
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
#include "game/engine/trigger/trigger_hooks.h"
#include "game/frontend/ingame/ingame.h"
#include "game/frontend/shell/shell.h"
#include "game/play/career/career.h"
#include "game/play/objects/objects.h"
#include "game/play/skater/skater.h"
#include "game/world/bits/bits.h"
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

// The function-local static gives every source file that includes this header the same vector,
// built on first use. The reference is mutable: note() appends through it, and take_log() and
// begin_stage() empty it.
inline std::vector<std::string>& log() {
  static std::vector<std::string> entries;
  return entries;
}
inline void note(const std::string& s) { log().push_back(s); }
using Log = std::vector<std::string>;
// Comma-separated with no spaces, so join({3, -1, 1}) gives "3,-1,1". Flags and comparisons passed
// in the list come out as 1 or 0.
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
// The name passed to the last fake_open, which fake_load uses to find the bytes. Only one file is
// open at a time, so a second open before the load replaces the first.
inline std::string& open_file() {
  static std::string name;
  return name;
}
// Reports the exact byte count through fileio_set_opened_size but returns the size rounded up to a
// multiple of 2048, so a file of 5000 bytes sets 5000 and returns 6144.
inline int fake_open(const char* name) {
  open_file() = name;
  auto it = files().find(name);
  if (it == files().end()) {
    // An unknown name fails the test without stopping it, so the open still returns one block of
    // 2048 with an opened size of 0.
    ADD_FAILURE() << "the game asked for " << name;
    fileio_set_opened_size(0);
    return 2048;
  }
  fileio_set_opened_size(u32(it->second.size()));
  return int((it->second.size() + 2047) & ~2047u);
}
// Needs fake_open first. The destination must have room for the rounded size, not just the file's
// bytes, because the tail is written too.
inline int fake_load(void* destination) {
  const std::string& bytes = files()[open_file()];
  u32 whole = (u32(bytes.size()) + 2047) & ~2047u;
  std::memcpy(destination, bytes.data(), bytes.size());
  // Zeroes the padding so that nothing left in the heap block shows behind the file: for 5000
  // bytes, the last 1144 of 6144.
  std::memset(static_cast<u8*>(destination) + bytes.size(), 0, whole - bytes.size());
  return int(whole);
}
// Nothing to wait for, since fake_load has copied the whole file by the time it returns.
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
// The mask is printed as a signed number, so one with all 32 bits set appears in the log as -1.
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
// The object itself is not logged, only the animation numbers, so a test that runs several objects
// must tell them apart by those.
inline void rec_run_anim(CSuper*, u32 anim, s32 from, s32 to, s32 next) {
  note("RunAnim(" + join({s32(anim), from, to, next}) + ")");
}
// A message on the screen's queue, to see whether a command empties the queue: whether it was
// emptied since the last ask.
inline void queue_a_message() { Mess_Message("message", &MessageProgPop[0], false, 0, 0); }
// Call queue_a_message() once before the command under test. Each ask then empties the queue and
// puts one message back, so the next ask starts from the same state and earlier results do not
// carry over.
inline bool messages_cleared() {
  const bool cleared = MessageList == 0;
  Mess_DeleteAll();
  queue_a_message();
  return cleared;
}

// The test class of the objects the stand-in constructors make: Die and Hit are recorded.
inline void TestBaddy_Die(CBody* self) {
  // The node is noted before the real CBody_Die runs, so the entry shows the body as it was when
  // asked to die.
  note("Die(" + std::to_string(self->trigger_node) + ")");
  at::CBody_Die(self);
}
// The third number is 1 only if the caller passed the address of ZeroVector itself; a different
// vector holding zeros logs 0.
inline s32 TestBaddy_Hit(CBody* self, s16 damage, const CVector* direction, s32 strength) {
  note("Hit(" + join({self->trigger_node, damage, direction == &ZeroVector, strength}) + ")");
  return 1;
}

// Stand-ins for the gameplay constructors and operations.
struct Stand {
  // Set to true to make powerup() return null after logging the request. It is static and outlives
  // a test, so SetUp puts it back to false.
  static inline bool pickups_fail = false;
  static CBody* body(void* object, CBody** list, const u8* data) {
    auto* body = static_cast<CBody*>(object);
    at::CSuper_CSuper(static_cast<CSuper*>(body));
    // Assigned after the constructor has run, so that this table is the one in force and Die and
    // Hit reach the recorders above.
    body->vtable = psx_owned_table("TestBaddy");
    // The inner call runs first and its result tells CBody_SquirtAngles where to go on reading, so
    // the data must hold the position first and the angles after it.
    if (data) at::CBody_SquirtAngles(body, at::CBody_SquirtPos(body, data));
    at::CBody_AttachTo(body, list);
    return body;
  }
  static void script_only(void* o, const u8* data, s32 node) {
    body(o, &BaddyList, data);
    note("CScriptOnlyBaddy(" + std::to_string(node) + ")");
  }
  static void car(void* o, const u8* data, s32 node, s32 cls) {
    body(o, &BaddyList, data);
    note("CCar(" + join({node, cls}) + ")");
  }
  static void platform(void* o, const u8* data, s32 node) {
    body(o, &PlatformList, data);
    note("CPlatform(" + std::to_string(node) + ")");
  }
  // The second number is 1 if the vector is the skater's own velocity field, passed by reference
  // and not as a copy.
  static void bounce(CBaddy* p, CRindo* s, const CVector* v) {
    note("Bounce(" + join({p->trigger_node, v == &s->velocity}) + ")");
  }
  static void background(void* o, u32 checksum, const CSVector& w) {
    note("CBackground(" + join({s32(checksum), w.x, w.y, w.z}) + ")");
  }
  static void background_on(u16 id) { note("Backgrnd_On(" + std::to_string(id) + ")"); }
  static void background_off(u16 id) { note("Backgrnd_Off(" + std::to_string(id) + ")"); }
  static CBody* powerup(u16 type, const CVector& p, u32 flags, s32 value, CVector& v) {
    // Positions are logged in whole units: the shift by 12 undoes the 4096 scale, so 8192 prints
    // as 2. The entry is made before the failure check, so a refused pickup still shows in the
    // log.
    note("PowerUp_Create(" + join({type, p.x >> 12, p.y >> 12, p.z >> 12, s32(flags), value, &v == &ZeroVector}) + ")");
    if (pickups_fail) return nullptr;
    CBody* b = body(at::CItem_New(356), &PowerUpList, nullptr);
    item_position(b) = p;
    return b;
  }
  static void powerup_node(CBody* pickup, u16 node) { note("SetTriggerNode(" + std::to_string(node) + ")"); }
  static void trick_object(void* o, u16 node, s32 arg) { note("CTrickOb(" + join({node, arg}) + ")"); }
  static void darken(s32 node) { note("TrickOb_DarkenNode(" + std::to_string(node) + ")"); }
  static void rail(void* o, s32 node) { note("CRail(" + std::to_string(node) + ")"); }
  static void hit_env(Item* item, s32 face, s32 n) { note("Exp_HitEnvItem(" + join({face, n}) + ")"); }
  static void camera_point(s32 node) { note("CamPt_New(" + std::to_string(node) + ")"); }
  static void light(CBit* bit, const CVector& p, s32 node, s32 a, s32 b, s32 c, s32 d, u8 e, u8 f, u8 g, u8 h, u8 i,
                    u8 j) {
    auto* l = static_cast<CLight*>(bit);
    l->kind = BIT_KIND_LIGHT;
    // The lifetime field is borrowed to hold the node number, which lets bit_die() say which light
    // it was given.
    l->lifetime = u16(node);
    l->on = 1;
    l->position = p;
    // Pushes the light on the front of the list, so the newest comes first. The link is stored as
    // a PS1 address, while the list head is an ordinary pointer.
    l->next = psx_addr(NonRenderedBitList);
    NonRenderedBitList = l;
    note("CLight(" + join({node, p.x >> 12, p.y >> 12, p.z >> 12, a, b, c, d, e, f, g, h, i, j, Bit_CreationFlag}) + ")");
  }
  static void bit_die(CBit* bit) {
    // Only marks the bit. It stays linked in its list, so a test can still find it there and look
    // at the flag.
    bit->dead = 1;
    note("CBit::Die(" + std::to_string(bit->lifetime) + ")");
  }
  static void zoom(CCamera*, u16 a, u16 b) { note("SetZoom(" + join({a, b}) + ")"); }
  static void ray_lr(CCamera*, s16 a) { note("SetCollisionRayLR(" + std::to_string(a) + ")"); }
  static void ray_back(CCamera*, s16 a) { note("SetCollisionRayBack(" + std::to_string(a) + ")"); }
  static void angle_lr(CCamera*, s16 a) { note("SetCollisionAngLR(" + std::to_string(a) + ")"); }
  static void angle_back(CCamera*, s16 a) { note("SetCollisionAngBack(" + std::to_string(a) + ")"); }
  static void reset_orientation(CCamera*) { note("ResetOrientation"); }
  static void trick(CRindo*, s32 trick, const char* name, s32 score, s32 flags) {
    note("Trick_Trick(" + std::to_string(trick) + "," + name + "," + join({score, flags}) + ")");
  }
  static void bail(CRindo*) { note("Trick_Bail"); }
  static void reset_tricks(CRindo*) { note("ResetTrickBuffers"); }
  static void out_of_bounds(void*) { note("OutOfBounds"); }
};

// A skater on the skater list (the newest heads it).
inline CRindo* make_skater() {
  // Skater1 and Skater2 are not touched. A test that needs the skater to be a numbered player must
  // assign them itself, since collision_pass() compares against Skater1.
  auto* s = static_cast<CRindo*>(at::CItem_New(sizeof(CRindo)));
  at::CSuper_CSuper(s);
  at::CBody_AttachTo(s, &SkaterList);
  return s;
}

// World positions are fixed point with 4096 to the unit, so units(1, 2, 3) is {4096, 8192, 12288}.
inline CVector units(s32 x, s32 y, s32 z) { return {x * 4096, y * 4096, z * 4096}; }
// Meaningful only while a trigger file is loaded, because TrigFile is its base address. The
// subtraction is unsigned, so a pointer below the base gives a very large number.
inline u32 file_offset(const void* p) { return psx_addr(p) - TrigFile; }
// Returns the entries so far and empties the log, so consecutive calls each see only what happened
// in between. Calling it after load() keeps the parse's entries out of a later comparison.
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

// The object lists, bit lists, regions, trigger file, command points and run state empty; the
// synthetic executable's tables seeded.
inline void clear_state() {
  // Runs after the heap has been set up anew, when list heads and addresses kept from an earlier
  // test would point into memory that has been cleared.
  forget_object_lists();
  for (CBit*& head : BitLists) head = nullptr;
  psx_test_clear(SpoolRegions_addr, sizeof(SpoolRegion) * region_count);
  WorldItemList = 0;
  EnvRegion[0] = EnvRegion[1] = -1;
  for (u32& b : CommandPointHash) b = 0;
  CommandPoints = 0;
  MessageList = 0;
  // Zeroed before the delete call, so that Trig_DeleteTrigFile does not see the address of an
  // earlier test's file.
  TrigFile = 0;
  Trig_DeleteTrigFile();
  CurrentRestart = NO_NODE;
  Skater1 = Skater2 = nullptr;
  NumPlayers = 1;
  GameMode = 2;
  GHorseStartIndex = 0;
  VideoInfo[0].mode = 0;
  SuspendDistance = SUSPEND_DISTANCE_DEFAULT;
  for (const char* module : {"libgeom", "geom", "utils", "object_model", "math", "trigger"}) game_image_seed(module);
}

// These replace jumps that bindings_write_jumps() has put in place, so they must come after it.
// Calling that function again, as end_stage() does, is what takes them out.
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

// Every hook of the trigger module, to put back what the program had.
struct Hooks {
  trig_hook_script_only_baddy_fn a = trig_hook_script_only_baddy;
  trig_hook_car_fn b = trig_hook_car;
  trig_hook_platform_fn c = trig_hook_platform;
  trig_hook_platform_bounce_fn d = trig_hook_platform_bounce;
  trig_hook_background_fn e = trig_hook_background;
  trig_hook_background_on_fn f = trig_hook_background_on;
  trig_hook_background_off_fn g = trig_hook_background_off;
  trig_hook_powerup_create_fn h = trig_hook_powerup_create;
  trig_hook_powerup_set_trigger_node_fn i = trig_hook_powerup_set_trigger_node;
  trig_hook_trick_object_fn j = trig_hook_trick_object;
  trig_hook_trick_object_darken_fn k = trig_hook_trick_object_darken;
  trig_hook_rail_fn l = trig_hook_rail;
  trig_hook_hit_env_item_fn m = trig_hook_hit_env_item;
  trig_hook_camera_point_fn n = trig_hook_camera_point;
  trig_hook_light_fn o = trig_hook_light;
  trig_hook_bit_die_fn p = trig_hook_bit_die;
  trig_hook_camera_set_zoom_fn q = trig_hook_camera_set_zoom;
  trig_hook_camera_set_ray_lr_fn r = trig_hook_camera_set_ray_lr;
  trig_hook_camera_set_ray_back_fn s = trig_hook_camera_set_ray_back;
  trig_hook_camera_set_angle_lr_fn t = trig_hook_camera_set_angle_lr;
  trig_hook_camera_set_angle_back_fn u = trig_hook_camera_set_angle_back;
  trig_hook_camera_reset_orientation_fn v = trig_hook_camera_reset_orientation;
  trig_hook_trick_fn w = trig_hook_trick;
  trig_hook_bail_fn x = trig_hook_bail;
  trig_hook_reset_trick_buffers_fn y = trig_hook_reset_trick_buffers;
  trig_hook_out_of_bounds_fn z = trig_hook_out_of_bounds;
  static Hooks now() { return Hooks{}; }
  // Writes the snapshot back. The letters must pair with the same hooks as in the initialisers
  // above; where two hooks share a signature, the compiler would not notice a swap.
  void put() const {
    trig_hook_script_only_baddy = a, trig_hook_car = b, trig_hook_platform = c, trig_hook_platform_bounce = d;
    trig_hook_background = e, trig_hook_background_on = f, trig_hook_background_off = g;
    trig_hook_powerup_create = h, trig_hook_powerup_set_trigger_node = i, trig_hook_trick_object = j;
    trig_hook_trick_object_darken = k, trig_hook_rail = l, trig_hook_hit_env_item = m, trig_hook_camera_point = n;
    trig_hook_light = o, trig_hook_bit_die = p, trig_hook_camera_set_zoom = q, trig_hook_camera_set_ray_lr = r;
    trig_hook_camera_set_ray_back = s, trig_hook_camera_set_angle_lr = t, trig_hook_camera_set_angle_back = u;
    trig_hook_camera_reset_orientation = v, trig_hook_trick = w, trig_hook_bail = x;
    trig_hook_reset_trick_buffers = y, trig_hook_out_of_bounds = z;
  }
};
inline void fill_hooks() {
  trig_hook_script_only_baddy = &Stand::script_only;
  trig_hook_car = &Stand::car;
  trig_hook_platform = &Stand::platform;
  trig_hook_platform_bounce = &Stand::bounce;
  trig_hook_background = &Stand::background;
  trig_hook_background_on = &Stand::background_on;
  trig_hook_background_off = &Stand::background_off;
  trig_hook_powerup_create = &Stand::powerup;
  trig_hook_powerup_set_trigger_node = &Stand::powerup_node;
  trig_hook_trick_object = &Stand::trick_object;
  trig_hook_trick_object_darken = &Stand::darken;
  trig_hook_rail = &Stand::rail;
  trig_hook_hit_env_item = &Stand::hit_env;
  trig_hook_camera_point = &Stand::camera_point;
  trig_hook_light = &Stand::light;
  trig_hook_bit_die = &Stand::bit_die;
  trig_hook_camera_set_zoom = &Stand::zoom;
  trig_hook_camera_set_ray_lr = &Stand::ray_lr;
  trig_hook_camera_set_ray_back = &Stand::ray_back;
  trig_hook_camera_set_angle_lr = &Stand::angle_lr;
  trig_hook_camera_set_angle_back = &Stand::angle_back;
  trig_hook_camera_reset_orientation = &Stand::reset_orientation;
  trig_hook_trick = &Stand::trick;
  trig_hook_bail = &Stand::bail;
  trig_hook_reset_trick_buffers = &Stand::reset_tricks;
  trig_hook_out_of_bounds = &Stand::out_of_bounds;
}

// What every trigger test runs in, on top of its heap and bindings: the state cleared, the
// callees recorded, the hooks filled; and, when it ends, the program's hooks and jumps back.
inline Hooks begin_stage() {
  Hooks program = Hooks::now();
  clear_state();
  // Emptied after clear_state(), so anything noted while clearing does not appear in the test's
  // log.
  log().clear();
  redirect_callees();
  fill_hooks();
  return program;
}
inline void end_stage(const Hooks& program) {
  program.put();
  bindings_write_jumps();
}

// One collision pass of a skater: the flags reset around the crossings it reports.
inline void collision_pass(CRindo* skater, std::initializer_list<u32> crossed) {
  // ActiveSkater is set only for the length of the pass and is null again afterwards, so code run
  // between passes sees no active skater.
  ActiveSkater = skater;
  // One flag bit per player: 1 for Skater1 and 2 for anyone else. Both resets get the same bit,
  // which leaves the other player's flags out of the pass.
  const u8 bit = skater == Skater1 ? 1 : 2;
  // The order matters: collision flags are reset before the crossings set them again, and the
  // executed flags are reset after, when it is known which points were crossed in this pass.
  Trig_ResetCPCollisionFlags(bit);
  for (u32 id : crossed) Trig_HitCommandPoint(id);
  Trig_ResetCPExecutedFlags(bit);
  ActiveSkater = nullptr;
}

// Fixture that rebuilds the heap, bindings, hooks and file table for each test. Tests describe a
// trigger file, load() it through the fake file module, then drive it with run() or
// collision_pass() and compare the log.
class TriggerWorld : public ::testing::Test {
 protected:
  static constexpr u32 kHeap = 0x80100000, kHeapSize = 0x60000;
  static constexpr char kLevel[] = "LEVEL";

  void SetUp() override {
    psx_test_clear(kHeap, kHeapSize);
    // Two heaps share the range: the first gets only its first 16 bytes, and the second runs from
    // 0x80100010 to 0x80160000. The table must be filled before Mem_Init() reads it.
    HeapTable[0] = {kHeap, kHeap + 0x10};
    HeapTable[1] = {kHeap + 0x10, kHeap + kHeapSize};
    MemSerial = 0;
    Mem_Init();
    install_bindings_once();
    // Written for each test, although the bindings are installed once, so that each starts from
    // the plain jumps before the redirects go on top.
    bindings_write_jumps();
    files().clear();
    Stand::pickups_fail = false;
    saved_ = begin_stage();
    // The file redirects are not part of begin_stage(), so code that uses the stage without this
    // fixture must supply its own.
    psx_test_redirect(at::FileIO_Open.address, &fake_open);
    psx_test_redirect(at::FileIO_Load.address, &fake_load);
    psx_test_redirect(at::FileIO_Sync.address, &fake_sync);
  }
  void TearDown() override { end_stage(saved_); }

  // Loads the file as the level's trigger file; the log starts afresh.
  static trg::Written load(const trg::File& file, trg::Fault fault = trg::Fault::none) {
    // The bytes written are returned as well as served, so a test can compare what the game did
    // with what the file holds. The fault argument lets a test ask the writer for a damaged file.
    trg::Written w = trg::write_file(file, fault);
    files()[std::string(kLevel) + ".trg"] = w.bytes;
    Trig_InitialParseTRGFile(kLevel);
    return w;
  }
  static trg::File parse(const std::string& description) {
    std::string error;
    std::optional<trg::File> f = trg::parse_description(description, &error);
    // A bad description fails the test with the parser's message but does not stop it; an empty
    // file is returned so that the caller can go on.
    EXPECT_TRUE(f.has_value()) << error;
    return f ? *f : trg::File{};
  }
  static trg::Written load(const std::string& description) { return load(parse(description)); }

  // Runs the command list of a scripted command point as a crossing does.
  static void run(s32 node) {
    SCommandPoint* point = GetCommandPoint(node);
    // A fatal assertion returns only from this helper, so after an unknown node the test is marked
    // failed but its body carries on with the next statement.
    ASSERT_NE(point, nullptr) << node;
    // The point keeps its list as a PS1 address, which has to be turned into a host pointer before
    // the list can be run.
    ExecuteCommandList(psx_ptr<const u16>(point->list), node, 0);
  }
  Hooks saved_;
};

}  // namespace trigger_test
