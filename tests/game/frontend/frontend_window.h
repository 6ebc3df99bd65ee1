// The front end's display on a real OpenGL 3.3 core context, for the tests that read back what
// the GPU command processor and the OpenGL back end drew.
#pragma once

#include <gtest/gtest.h>

#include "game/engine/display/display.h"
#include "game/engine/heap/heap.h"
#include "tests/gpu/gl/gl_fixture.h"

// The back end started anew on the test window at twice the PS1 resolution, a clean GPU and the
// front end's display on it; a failure with the reason when no such context can be had (call it
// inside ASSERT_NO_FATAL_FAILURE).
inline void start_front_end_window() {
  ASSERT_NE(gl_test_window(), nullptr) << "no OpenGL 3.3 core context: " << gl_test_window_error();
  gl_test_resize(1024, 512);
  gl_shutdown();
  gpu_reset();
  ASSERT_EQ(gl_init(2, 1024, 512), 0);
  // Its drawing environment on the new back end. Each set-up of the display takes a primitive
  // block of its own, so the one the fixture's set-up took goes back first, as the shell gives
  // its own back before it sets the display up again: the screens under test have the heap the
  // game gives them.
  if (DisplayBuffers[0].prim_start) Mem_Delete(psx_ptr<void>(DisplayBuffers[0].prim_start));
  DisplayBuffers[0].prim_start = DisplayBuffers[1].prim_start = 0;
  Screen_Init(0);
}
