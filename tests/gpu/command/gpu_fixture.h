// A fresh command processor with a recording back end for each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "gpu/command/gpu.h"
#include "gpu/command/gpu_diagnostics.h"
#include "gpu/command/recording_backend.h"

class GpuTest : public testing::Test {
 protected:
  void SetUp() override {
    gpu_reset();
    gpu_diagnostics_reset();
    gpu_walk_forget_reports();
    rec().calls.clear();
  }
  RecordingBackend& rec() { return backend_.recorder; }
  static void gp0(std::initializer_list<u32> words) {
    for (u32 w : words) gpu_write_gp0(w);
  }
  static u16 pixel(int x, int y) { return gpu_vram()[y * 1024 + x]; }
  static void set_pixel(int x, int y, u16 v) { gpu_vram()[y * 1024 + x] = v; }
  // A drawing area over all of video memory and no offset.
  static void open_clip() { gp0({0xE3000000, 0xE4000000 | 511 << 10 | 1023, 0xE5000000}); }

 private:
  ScopedRecordingBackend backend_;
};
