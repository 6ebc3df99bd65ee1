// The skater: its object (construction, the per-frame AI, attributes, animation and display
// services), the physics frame with its states (on the ground, in the air), the jump, kick,
// steering and spin handlers, tricks, grinds, wall rides, hand plants and bails. The record is
// the engine's (game/engine/game/rindo.h).
#pragma once

#include "game/engine/game/players.h"
#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "gpu/geom/geom_types.h"
#include "runtime/bind/psx_call.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

struct SLineInfo;
struct CBit;
struct SLighting;

// ---- the game's data --------------------------------------------------------------------------

PSX_VAR(PsxVtableEntry[8], CRindo_vtable, 0x800a0534);
PSX_VAR(s32, SkaterCount, 0x800d19a0);
// The lighting record every skater's item points at (+60).
PSX_VAR(SLighting, SkaterLighting, 0x800a8118);
// A hooks packet per roster slot: a 4-byte header, then two hooks.
PSX_VAR(u8[11][20], SkaterHooksPackets, 0x800a814c);
// The frame of the bail animation (46) at which blood splats, per roster slot.
PSX_VAR(s16[11], BailBloodFrames, 0x800a8228);
// The physics frame's vectors: world up, (0, -4096, 0) at the start of every frame; the gravity
// vector and the unit vector against it.
PSX_VAR(CVector, WorldUp, 0x800a7f1c);
PSX_VAR(CVector, GravityVector, 0x800a7f28);
PSX_VAR(CVector, GravityUnit, 0x800a7f34);
// The face of the last line query's hit, by GetFaceFlags.
PSX_VAR(s32, FaceVerticalRamp, 0x800d1974);  // 0x40: a vertical-ramp face
PSX_VAR(s32, FaceBit24Clear, 0x800d1978);
PSX_VAR(s32, FaceBit23Clear, 0x800d197c);
PSX_VAR(s32, FaceFirstByte, 0x800d1980);     // 0x80: the face flags' first-byte flag
PSX_VAR(s32, FaceTerrain, 0x800d1984);       // 0..15
// The last non-zero movement of a skater (the trigger code reads it with ActiveSkater).
PSX_VAR(CVector, LastMovement, 0x800d25e4);
PSX_VAR(s32, SkaterPhysicsRan, 0x800d1950);  // 1 once a physics frame has run
PSX_VAR(char[32], AttributeText, 0x800d25f0);

// The trick table: ids 0..65 from 0x800a7358, ended by a record whose first word is
// 0xFFFFFFFF; ids -6..-1 lie just before id 0.
struct STrick {
  u32 key;         // +0 bits 0-19 the special key, bits 20-26 flags
  s32 anim;        // +4 78 = an empty slot
  s32 speed;       // +8 16.16
  u32 name;        // +12 char*
  s32 hold_frame;  // +16
  s32 score_early; // +20
  s32 grace;       // +24 contact grace: frames before the end of the animation
  s32 score;       // +28
  s32 body_spins;  // +32
  s32 spin_rate;   // +36
  s32 half_turns;  // +40
};
ZEPT_OFFSET(STrick, grace, 24);
ZEPT_SIZE(STrick, 44);
inline constexpr s32 TRICK_IDS = 66;
inline constexpr s32 TRICK_EXTRA_IDS = 6;  // ids -6..-1
PSX_VAR(STrick[TRICK_EXTRA_IDS + TRICK_IDS + 1], TrickRecords, 0x800a7358 - TRICK_EXTRA_IDS * 44);
// The record of a trick id (-6..65); null outside.
STrick* trick_record(s32 id);

// Flags of a trick record's first word.
inline constexpr u32 TRICK_KEY_MASK = 0xFFFFF;
inline constexpr u32 TRICK_LOCK_SPINS = 1u << 20, TRICK_SPINS_UNCOUNTED = 1u << 21, TRICK_FLIP_AT_START = 1u << 22,
                     TRICK_AS_FLIP = 1u << 23, TRICK_SWITCH_AT_START = 1u << 24, TRICK_HAND_PLANT = 1u << 25,
                     TRICK_NO_HOLD_BONUS = 1u << 26;
inline constexpr s32 TRICK_EMPTY_ANIM = 78;
inline constexpr s32 TRICK_FIRST_SPECIAL = 32;
inline constexpr s32 TRICK_GRAB_SLOTS = 16;  // grabs are ids 16 + direction, flips ids 0 + direction
// The hidden skater's profile (copied over roster slot 10) and its three specials (over ids
// 63..65).
PSX_VAR(u8[340], HiddenSkaterProfile, 0x800a7f40);  // an SRosterRecord
PSX_VAR(STrick[3], HiddenSkaterTricks, 0x800a8094);
inline constexpr s32 HIDDEN_SKATER_ROW = 10;
inline constexpr s32 HIDDEN_SKATER_FIRST_TRICK = 63;

// Pending-trick word (+872): the trick id in the low byte, the kind, the held and returning
// bits, the animation mode in the top byte.
inline constexpr u32 PENDING_ID = 0xFF, PENDING_RETURNING = 0x400, PENDING_HELD = 0x800, PENDING_FLIP = 0x2000,
                     PENDING_GRAB = 0x4000;
inline constexpr u32 PENDING_MODE = 0xFF000000u, MODE_PLAIN = 0x80000000u, MODE_HOLD_FRAME = 0x40000000u,
                     MODE_GRAB = 0x20000000u;

// Grinds: the names (11) and scores (10) by grind index; the trick id is 66 + index.
inline constexpr s32 GRIND_FIRST_TRICK = 66;
PSX_VAR(u32[11], GrindNames, 0x800a7ef0);
PSX_VAR(s16[10], GrindScores, 0x800a7edc);

// Face collision word bits (the face's u32 at +12) and face flags.
inline constexpr u32 FACE_LAUNCH = 0x20;    // collision flags (+14): a launch face
inline constexpr u32 FACE_FIRST_BYTE = 0x80;  // face flags (+0)

// ---- the object -------------------------------------------------------------------------------

void CRindo_CRindo(CRindo* self);
void CRindo_Destructor(CRindo* self, s32 flags);
void CRindo_Die(CRindo* self);
void CRindo_AI(CRindo* self);
void CRindo_LightingChanged(CRindo* self);
s32 CRindo_Hit(CRindo* self, s16 damage, const CVector* direction, s32 kind);
void CRindo_DeleteStuff(CRindo* self);
void CRindo_InitItem(CRindo* self, const char* region_name);
void CRindo_GetStats(CRindo* self, s32 player);
void CRindo_BuildDisplayTransform(CRindo* self);
void CRindo_TempRestore(CRindo* self);
void SetGravityVector(CVector* gravity);

PSX_FN(0x80041e5c, CRindo_CRindo, void(CRindo*));
PSX_FN(0x80041ce0, CRindo_GetStats, void(CRindo*, s32));
PSX_FN(0x80042988, CRindo_InitItem, void(CRindo*, const char*));
PSX_FN(0x8002efa4, CRindo_BuildDisplayTransform, void(CRindo*));
PSX_FN(0x8002f118, CRindo_TempRestore, void(CRindo*));
PSX_FN(0x8002ef24, SetGravityVector, void(CVector*));

// Effective attribute k (0..3): roster base + the player's attribute byte, +3 while the special
// is active or the all-attributes cheat is on; the attribute cheat's value replaces them all.
s32 rindo_attribute(const CRindo* self, int k);
// Speed from attribute 1: (E1 + add) x 45 units / 28 (39 cruise, 17 push, 22 crouched push, 50
// the limit).
s32 rindo_attribute_speed(const CRindo* self, s32 add);

void CRindo_ReadAnalogStick(CRindo* self);
void CRindo_Vibrate(CRindo* self, s32 frames, s32 motor, s32 level);
void CRindo_BoardOff(CRindo* self);
void CRindo_BoardOn(CRindo* self);
void CRindo_GetHookPosition(CRindo* self, CVector* out, s32 hook);
s32 CRindo_AcceptPowerUp(CRindo* self);
// Animation starts (from 0 to the last frame by default; next -1 = none).
void CRindo_Debug_RunAnim(CRindo* self, u32 anim);
void CRindo_Debug_RunAnim1(CRindo* self, u32 anim, s32 from);
void CRindo_Debug_RunAnim2(CRindo* self, u32 anim, s32 from, s32 to);
void CRindo_Debug_RunAnim3(CRindo* self, u32 anim, s32 from, s32 to, s32 next);
void CRindo_MaybeFlipAnimationTransition(CRindo* self);
void CRindo_FlipToVelocity(CRindo* self);

// ---- the physics frame ----------------------------------------------------------------------

void CRindo_DoPhysics(CRindo* self);
void CRindo_StateTransition(CRindo* self, s32 state);
void CRindo_FRUVectorsFromRotMatrix(CRindo* self);
void CRindo_RotMatrixFromFRUVectors(CRindo* self);
void CRindo_SetAnglesFromHeading(CRindo* self);
void UberFrig(CRindo* self, CVector* position);
void CRindo_CollideWithOtherSkater(CRindo* self);
void GetFaceFlags(const SLineInfo* line);
void ProjectCVectorToPlane(CVector* v, const s16* normal);
void CVectorRotateToPlane(const CVector* v, const s16* normal, CVector* out);
s32 PingPong(s32 start, s32 end, s32 rate);
s32 InterpolateFrame(s32 current, s32 target);
// The trick-set copy of the roster's selector into trick ids 6, 9 and 10.
void CRindo_CopyTrickSet(CRindo* self);
// The auto-kick preference of the skater's controller.
s32 rindo_auto_kick(const CRindo* self);

// ---- on the ground, in the air --------------------------------------------------------------

void CRindo_DoOnGroundPhysics(CRindo* self);
s32 CRindo_ProbeGround(CRindo* self, s32 side);
void CRindo_OrientToNormal(CRindo* self);
void CRindo_AlignToFallLine(CRindo* self, s32 strength);
void CRindo_RotateHeadingAndVelocity(CRindo* self, s32 angle, s32 turn_velocity, s32 offset);
void CRindo_ReflectHeadingVelocityInPlane(CRindo* self, const s16* normal, s32 angle);
void CRindo_LeaveGround(CRindo* self);
void CRindo_DoInAirPhysics(CRindo* self);
void CRindo_UprightSideways(CRindo* self);
void CRindo_TrickObScore(CRindo* self);

// ---- jump, kick, steering and spin ------------------------------------------------------------

void CRindo_HandleSpin(CRindo* self);
void CRindo_HandleKick(CRindo* self);
void CRindo_HandleJump(CRindo* self);

// ---- sounds, water, shadow, glow and lighting --------------------------------------------------

void CRindo_HandleContinuousSounds(CRindo* self);
void CRindo_HandleWater(CRindo* self);
void CRindo_DoShadowCheck(CRindo* self);
// On the ground within 65 units of the last check's height the shadow just follows the skater;
// otherwise the shadow is checked again from here.
void CRindo_FollowShadow(CRindo* self);
void CRindo_GlowUpdate(CRindo* self);
// The current value moved toward the target by at most the step.
s32 GlowTowards(s32 current, s32 target, s32 step);
// The light level (+2172) from a face of an item.
void CRindo_CalculateDynamicLighting(CRindo* self, u32 face, Item* item);

// ---- trick input --------------------------------------------------------------------------------

// Reads the pad's directions and trick buttons in the air, starts flips, grabs and specials,
// fires and ends them (every physics frame, after the jump).
void CRindo_HandleTricksNew(CRindo* self);
void CRindo_SetTrickFlags(CRindo* self, const STrick* trick);
void CRindo_Trick_FirePending(CRindo* self);
void CRindo_Trick_HoldBonus(CRindo* self);
// The first special (from id 32, while the records' first words are positive) with this key;
// 0 for none.
s32 rindo_find_special(s32 key);

// ---- scoring: combos, repeats, landing and bailing, the special meter ------------------------

void CRindo_Trick_StartSequence(CRindo* self);
void CRindo_Trick_Trick(CRindo* self, s32 trick, const char* name, s32 score, s32 flags);
s32 CRindo_Trick_RepeatScore(CRindo* self, s32 trick, s32 score);
void CRindo_Trick_AddToLastTrick(CRindo* self, s32 points);
void CRindo_Trick_PlayerInit(CRindo* self, s32 player);
void CRindo_Trick_Land(CRindo* self);
void CRindo_Trick_Bail(CRindo* self);
void CRindo_ResetTrickBuffers(CRindo* self);
// The value of the running combo (n tricks, sum S, h half turns): (h + 2n) S / 2 below three
// half turns, else (n + h - 1) S.
s32 rindo_combo_value(const CRindo* self, s32 half_turns);
inline constexpr s32 TRICK_IDS_COUNTED = 80;
inline constexpr s32 SPECIAL_METER_FULL = 3000;
inline constexpr s32 SPECIAL_FRAMES = 750;

// ---- bails -----------------------------------------------------------------------------------------

void CRindo_Bail(CRindo* self, s32 kind, s32 limit);
void CRindo_BailStep(CRindo* self);
void CRindo_HandleBailOnLanding(CRindo* self, s32 unused);
void CRindo_HandleBailPerpendicular(CRindo* self, const s16* normal);
void CRindo_AirContactBail(CRindo* self, const s16* normal);
void CRindo_BloodSplat(CRindo* self, s32 hook, s32 count);
void SFX_Grunt(CRindo* self);
inline constexpr s32 BAIL_SLOW_SPEED = 0x2D000;  // at most this: the slow fall
// A body spin more than 300 angle units from a completed turn (landing on it, or meeting a rail).
bool rindo_off_turn(const CRindo* self);

// ---- grinds and rails ----------------------------------------------------------------------------

void CRindo_HandleStickToRail(CRindo* self);
void CRindo_StartGrind(CRindo* self, s32 special);
void CRindo_DoOnRailPhysics(CRindo* self);
void CRindo_AlignHeadingOnRail(CRindo* self);
void CRindo_TrickObRail(CRindo* self);
// The wall ride (state 5) and the hand plant (state 8).
void CRindo_DoWallRidePhysics(CRindo* self);
void CRindo_DoHandPlantPhysics(CRindo* self);
// The balance drift of a grind start: ((100 - 15 E3) x drift / 100) x (rail time + 60) / 80.
s32 rindo_grind_drift(const CRindo* self, s32 drift);
