// The script engine of level objects: the CBaddy base that platforms, script-only objects and
// cars derive from, the interpreter of the u16 token stream stored in the object's trigger
// node, the base commands and variables, death and the per-frame script step. Derived classes
// handle their own tokens in their table's ExecuteCommand / SetVariable / GetVariable rows and
// pass everything else to the CBaddy ones here; the interpreter calls the three through the
// object's table, so the most derived handler sees every token first.
//
// Every read of a script stays inside the loaded trigger file: a script that runs past it, jumps
// to a label it never defined, loops without yielding or names a node the file does not have
// is stopped (or the command does nothing) and reported once per node.
#pragma once

#include "game/engine/math/vector.h"
#include "game/play/objects/objects.h"
#include "runtime/bind/psx_call.h"

struct CBody;
struct CCamera;

inline constexpr u16 SCRIPT_END = 0x4100;
inline constexpr u16 SCRIPT_ENDIF = 0x4120;
inline constexpr u32 SCRIPT_LABELS = 8;
inline constexpr u32 SCRIPT_SLOTS = 6;       // parameter slots and user variables
inline constexpr u32 SCRIPT_TOKENS_PER_CALL = 100000;

// Construction of the CBaddy part (the derived constructors then place the object and start its
// script with script_start), destruction and death.
void CBaddy_CBaddy(CBaddy* self);
void CBaddy_Destructor(CBaddy* self, s32 flags);
void CBaddy_Die(CBaddy* self);
void CBaddy_SendDeathPulse(CBaddy* self);
// Position and angles from the node data, the script behind them, the node, the triggering
// skater as owner, running.
void script_start(CBaddy* self, const u8* data, s32 node);

// The interpreter. ParseScript returns 0 when a command yielded, else the end token's address.
u32 CBaddy_ParseScript(CBaddy* self, u32 position);
void CBaddy_SkipToEndif(CBaddy* self);
s32 CBaddy_GetScriptValue(CBaddy* self);
// The base handlers (table rows 8-10).
s32 CBaddy_ExecuteCommand(CBaddy* self, u16 token);
void CBaddy_SetVariable(CBaddy* self, u16 token);
s32 CBaddy_GetVariable(CBaddy* self, u16 token);

// The per-frame script step, in its two parts: the input flags of the frame taken and the
// signal counted; then, while running, the wait counter or the script.
void script_take_input(CBaddy* self);
void script_run(CBaddy* self);

// Operand readers for the handlers. A literal is the token; a value reads a variable when the
// token has bit 13 set and bit 15 clear, an inline value when bit 13 is set (the variable's
// result sign-extended from 16 bits when `signed_variable`); a long is the u32 at the next
// multiple of 4; a string gives its address and continues at the even address behind its NUL.
u16 script_literal(CBaddy* self);
s32 script_inline_value(CBaddy* self, bool signed_variable);
u32 script_long(CBaddy* self);
u32 script_string(CBaddy* self);
// Stops the script (running 0) and reports why, once per node and reason.
void script_stop(CBaddy* self, const char* why);
// Whether `node` is a node of the loaded file; otherwise reports it once (per node and reason).
bool script_node_ok(CBaddy* self, s32 node, const char* what);
// Forgets what was reported, so that another level's nodes are reported afresh.
void script_forget_reports();
// Whether `model` is a model of the loaded region `region` (Spool_GetModel gives the count for a
// checksum it does not know).
bool script_model_ok(u32 model, u32 region);

PSX_FN(0x8003faa8, CBaddy_Destructor, void(CBaddy*, s32));
