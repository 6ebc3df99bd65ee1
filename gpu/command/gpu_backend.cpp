/*
 * Holds the installed back end, substituting a do-nothing object for null so that drawing calls
 * need no check.
 */
#include "gpu/command/gpu_backend.h"

namespace {
GpuBackend no_backend;
}  // namespace

GpuBackend* gpu_current_backend = &no_backend;

GpuBackend* gpu_set_backend(GpuBackend* backend) {
  GpuBackend* old = gpu_current_backend == &no_backend ? nullptr : gpu_current_backend;
  gpu_current_backend = backend ? backend : &no_backend;
  gpu_backend_surfaces_changed();
  return old;
}
