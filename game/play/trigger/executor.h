// The trigger scripts' executor: what the nodes of the level's trigger file make (objects,
// pick-ups, command points, rails, trick objects, camera points, lights) at load and on a pulse,
// the command lists run (start scripts, command points, restart points), the pulses, signals,
// suspensions, kills and visibility that commands and gameplay objects send to linked nodes,
// and the skaters put on restart points. The file and its nodes are read by the engine
// (game/engine/trigger); the objects are made by their own modules' constructors, called here.
#pragma once

#include "game/engine/trigger/trigger.h"

struct CBody;
struct CRindo;

// ---- the trigger file ------------------------------------------------------------------------

// Loads the level's trigger file, runs its start scripts (the two-player ones in a two-player game
// whose file has them) and makes what its nodes ask for at load.
void Trig_InitialParseTRGFile(const char* level_name);
// Makes what the nodes ask for at load (objects, pick-ups, command points, trick objects,
// camera points, lights).
void Trig_ParseTRGFile();
// The object or pick-up of a type-1, 5 or 7 node, null for another node or a class that makes
// nothing.
CBody* Trig_CreateObject(s32 node);

// ---- the command interpreter -----------------------------------------------------------------

void ExecuteCommandList(const u16* list, s32 node, s32 wait);
void Trig_SendPulse(const u16* links);
void Trig_SendPulseToNode(s32 node);
void SendSignalToLinks(const u16* links);
void SendSignalToNode(CBody* first, s32 node);
void SendSuspendOrActivate(const u16* links, s32 opcode);
void SendSuspend(CBody** list, s32 node);
void SendUnSuspend(s32 node);
void SendKillFromNode(s32 node, s32 mode);
void SendKill(s32 node, CBody* first, s32 mode);
void SendVisibleFromNode(s32 node, s32 visible);

// Command lists run inside one another at most this deep, and at most this many times from one
// outermost run; a deeper or further pulse is dropped.
inline constexpr s32 TRIG_NESTING_MAX = 64;
inline constexpr s32 TRIG_NESTED_RUNS_MAX = 4096;

// ---- command points and restart points -------------------------------------------------------

// A skater crossed a trigger face of the model of this id: the command point's list runs, once
// per crossing and player.
void Trig_HitCommandPoint(u32 id);
// The skaters on the current restart point (the file's first when none is set), its list run.
void Trig_ExecuteRestart();
// The competition's restart behind its judges' and standings screens: on level 8 the skaters go
// to "RE_START_FRIG" (where the level has it) and the current restart point stays as it was.
void RestartCompFrig();
void FudgeAngles(CRindo* skater);
