/*
 * Defines the shared run state, starting with nothing counted or requested.
 */
#include "runtime/core/frame_state.h"

volatile u32 frame_number = 0;
volatile u32 vblank_counter = 0;
volatile int quit_requested = 0;
