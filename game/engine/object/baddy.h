// The base record of the script-running level objects (CBaddy, under CPlatform,
// CScriptOnlyBaddy and CCar) and the platform flags the trigger's kill reads when it knocks
// bouncy platforms. The objects' module (game/play/objects) constructs and runs them; their
// scripts are game/play/script's.
#pragma once

#include "game/engine/math/vector.h"
#include "game/engine/object/object.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"

struct CRindo;

// Item flag of a platform that takes part in the bounce tests.
inline constexpr u16 ITEM_BOUNCE_TESTED = 0x0100;
// Script flags (+428) of a platform.
inline constexpr u32 PLATFORM_BOUNCY = 0x10;
inline constexpr u32 PLATFORM_KNOCKED = 0x20;  // a bouncy platform that was knocked

// The base of every script-running level object (CPlatform, CScriptOnlyBaddy, CCar): its script
// is a stream of u16 tokens inside its trigger node (game/play/script runs it).
struct CBaddy : CSuper {
  u8 pad408[4];
  u8 running;            // 412: 1 while the script runs
  u8 pad413;
  u8 gravity;            // 414: CPlatform: non-zero adds the gravity vector every frame
  u8 script_byte;        // 415: hits taken by a platform; a script variable too
  u8 signal_count;       // 416: frames that found the signal bit
  u8 death_pulse_sent;   // 417: also set by the trigger kill before it knocks a bouncy platform
  u8 pad418[2];
  u16 frame_input;       // 420: the input flags of this frame
  u16 pad422;
  u16 script_value;      // 424: 32 at construction; scripts alone use it
  u16 pad426;
  u32 script_flags;      // 428: class-specific mode bits
  u32 script_pos;        // 432: the next token
  u32 labels[8];         // 436: label positions
  u16 params[6];         // 468: parameter slots (meaning per class)
  u8 pad480[8];
  s16 field488;          // 488: 52 in a car
  s16 eye_height;        // 490: whole units above the position, for the line of sight
  u16 user_vars[6];      // 492
  u8 pad504[4];
  u16 wait;              // 508: frames the script step still skips
  u8 pad510[6];
  CVector target;        // 516: movement target (CPlatform)
  u32 voices;            // 528: the looping sound's voices, 0 = none
  s32 engine_period;     // 532: frames between re-placings of a car's engine sound; -1 at construction
  CRindo* owner;         // 536: the skater whose movement made the object, or null
};
ZEPT_OFFSET(CBaddy, running, 412);
ZEPT_OFFSET(CBaddy, gravity, 414);
ZEPT_OFFSET(CBaddy, script_byte, 415);
ZEPT_OFFSET(CBaddy, signal_count, 416);
ZEPT_OFFSET(CBaddy, death_pulse_sent, 417);
ZEPT_OFFSET(CBaddy, frame_input, 420);
ZEPT_OFFSET(CBaddy, script_value, 424);
ZEPT_OFFSET(CBaddy, script_flags, 428);
ZEPT_OFFSET(CBaddy, script_pos, 432);
ZEPT_OFFSET(CBaddy, labels, 436);
ZEPT_OFFSET(CBaddy, params, 468);
ZEPT_OFFSET(CBaddy, eye_height, 490);
ZEPT_OFFSET(CBaddy, user_vars, 492);
ZEPT_OFFSET(CBaddy, wait, 508);
ZEPT_OFFSET(CBaddy, target, 516);
ZEPT_OFFSET(CBaddy, voices, 528);
ZEPT_OFFSET(CBaddy, field488, 488);
ZEPT_OFFSET(CBaddy, engine_period, 532);
ZEPT_OFFSET(CBaddy, owner, 536);
ZEPT_SIZE(CBaddy, 540);
