// What the file module asks of the Dreamcast asset adaptation (filled by that module; empty
// hooks mean no adaptation). Images it returns are allocated with std::malloc and freed by the
// file module.
#pragma once

#include "runtime/core/hook.h"
#include "runtime/core/types.h"

// A VAB image built from the .kat bank of a requested .vab name, or null.
ZEPT_HOOK(u8*, fileio_kat_to_vab, const char* name, u32* size);
// The data are a Dreamcast version-6 model.
ZEPT_HOOK(bool, fileio_dc_is_model_v6, const u8* data, u32 size);
// The model converted for the game, or null when it does not parse.
ZEPT_HOOK(u8*, fileio_dc_convert_model, const u8* data, u32 size, u32* out_size);
