#include "gpu/command/gpu_backend.h"

namespace {
GpuBackend no_backend;
GpuBackend* current = &no_backend;
}  // namespace

GpuBackend& gpu_backend() { return *current; }

GpuBackend* gpu_set_backend(GpuBackend* backend) {
  GpuBackend* old = current == &no_backend ? nullptr : current;
  current = backend ? backend : &no_backend;
  return old;
}
