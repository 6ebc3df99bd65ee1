#pragma once

// The whole start-up, as main runs it; returns only when the game's main entry returns.
int zept_main(int argc, char** argv);

// Clears the game's uninitialised data and sets up the PS1 C library's heap and stack below
// psx_ram_end, as the console's boot code would.
void heap_and_stack_set_up();
