// Script-driven level objects: scripted and bouncy platforms, script-only objects, traffic cars
// and the script-switched backgrounds.
#pragma once

#include "game/engine/object/object.h"
#include "runtime/core/types.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/vcall/psx_vtable.h"

// Item flag of a platform that takes part in the bounce tests.
inline constexpr u16 ITEM_BOUNCE_TESTED = 0x0100;
// Script flags (+428) of a platform.
inline constexpr u32 PLATFORM_BOUNCY = 0x10;
inline constexpr u32 PLATFORM_KNOCKED = 0x20;  // a bouncy platform that was knocked

// The base of every script-running level object (CPlatform, CScriptOnlyBaddy, CCar).
struct CBaddy : CSuper {
  u8 pad408[9];
  u8 death_pulse_sent;  // 417: also set by the trigger kill before it knocks a bouncy platform
  u8 pad418[10];
  u32 script_flags;     // 428: class-specific mode bits
  u8 pad432[108];
};
ZEPT_OFFSET(CBaddy, death_pulse_sent, 417);
ZEPT_OFFSET(CBaddy, script_flags, 428);
ZEPT_SIZE(CBaddy, 540);

// Object sizes of the classes a trigger node makes.
inline constexpr u32 SCRIPT_ONLY_BADDY_SIZE = 568;
inline constexpr u32 CAR_SIZE = 548;
inline constexpr u32 PLATFORM_SIZE = 600;
inline constexpr u32 BACKGROUND_SIZE = 312;

// The classes' tables in the executable.
PSX_VAR(PsxVtableEntry[11], CPlatform_vtable, 0x800a013c);
PSX_VAR(PsxVtableEntry[11], CScriptOnlyBaddy_vtable, 0x800a0218);
PSX_VAR(PsxVtableEntry[11], CCar_vtable, 0x800a233c);
PSX_VAR(PsxVtableEntry[8], CBackground_vtable, 0x800a3494);
// The number of live script-switched backgrounds (the next one created takes it as its number).
PSX_VAR(u16, BackgroundCount, 0x800d1fe8);
