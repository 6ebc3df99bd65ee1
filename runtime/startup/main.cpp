// The program's entry point: start-up turns the process into a PS1 for the game's code.
#include "runtime/startup/startup.h"

int main(int argc, char** argv) { return zept_main(argc, argv); }
