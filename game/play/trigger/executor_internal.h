// What the executor's files share: the commands that reach the restart points and the skater,
// the light of a node, and the nesting of command-list runs.
#pragma once

#include "game/engine/trigger/trigger_internal.h"
#include "game/play/trigger/executor.h"

// A light of a type-500 or type-501 node.
void trig_make_light(s32 node);

// 140, 176, 178: the restart point of that name (in HORSE the turn's own); what else happens
// when it changes.
enum class RestartChange { clear_messages_and_save, save, nothing };
void trig_command_set_restart(const char* name, RestartChange change);
// 152: the skater being processed back on a restart point.
void trig_return_to_restart(s32 node);
// 201: the gap that ends at this command point's id, and the one that begins here.
void trig_command_gap(SCommandPoint* point, u32 end_id, u16 gap);

// The skater whose triggers are being processed, or null.
CRindo* active_skater();

// Command-list runs inside one another: false (and one log line per node) when a run of the
// node's list would go too deep or too far; a caller that is allowed runs it between enter and
// leave.
bool trig_run_allowed(s32 node);
void trig_run_enter();
void trig_run_leave();
// Forgets the nodes already reported (a new file is loaded).
void trig_runs_reset(s32 node_count);
