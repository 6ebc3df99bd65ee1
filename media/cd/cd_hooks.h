// What the CD drive asks of modules built beside it (the sound processor, the XA decoder). Each
// of them fills its hook; an empty hook does nothing.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"

// CdMix: CD left to output left, CD left to right, CD right to right, CD right to left (0x80 = 100%).
ZEPT_HOOK(void, cd_hook_spu_cd_mix, const u8* volumes);
// Mute (1) and Demute (0) of the stream audio.
ZEPT_HOOK(void, cd_hook_spu_stream_mute, int mute);
// A stream that starts at a new position forgets the XA decoder's history.
ZEPT_HOOK(void, cd_hook_xa_reset);
// Stream audio frames played so far (the film clock counts from them).
ZEPT_HOOK(u64, cd_hook_spu_stream_consumed);
