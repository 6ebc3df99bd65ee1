#include "runtime/startup/startup.h"
int zept_main(int, char**) { return 0; }
