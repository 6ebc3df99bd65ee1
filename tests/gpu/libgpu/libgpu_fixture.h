// The graphics library over a fresh command processor with a recording back end.
#pragma once

#include <gtest/gtest.h>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_diagnostics.h"
#include "gpu/command/recording_backend.h"
#include "gpu/libgpu/libgpu.h"
#include "tests/support/psx_test_memory.h"

// PS1 memory the tests build their tables, packets and pixel data in.
inline constexpr u32 WORK = 0x80140000;
inline constexpr u32 WORK_SIZE = 0x20000;
template <class T = u32>
T* work(u32 offset) {
  return psx_ptr<T>(WORK + offset);
}

class LibGpuTest : public testing::Test {
 protected:
  void SetUp() override {
    gpu_reset();
    gpu_diagnostics_reset();
    gpu_walk_forget_reports();
    libgpu_reset_state();
    psx_test_clear(WORK, WORK_SIZE);
    rec().calls.clear();
  }
  RecordingBackend& rec() { return backend_.recorder; }
  static u16 pixel(int x, int y) { return gpu_vram()[y * 1024 + x]; }

 private:
  ScopedRecordingBackend backend_;
};
