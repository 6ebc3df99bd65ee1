// Polygons take their precise positions from the table the GTE leaves beside its integer
// screen positions.
#include "gpu/command/gpu.h"
#include "gpu/gte/precise_vertex.h"

ZEPT_FILL_HOOK(gpu_hook_resolve_precise, gte_resolve_precise);
ZEPT_FILL_HOOK(gpu_hook_precise_may_answer, gte_precise_may_answer);
