// main: turns the process into a PS1 for the game's code, in a fixed order, then calls the
// game's main entry on this thread. The process never returns to an orderly shutdown.
#include "runtime/startup/startup.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "runtime/bind/psx_call.h"
#include "runtime/bios/bios_heap.h"
#include "runtime/bios/mips_registers.h"
#include "runtime/core/env.h"
#include "runtime/crash/crash_handler.h"
#include "runtime/crash/watchdog.h"
#include "runtime/host/host.h"
#include "runtime/log/log.h"
#include "runtime/memory/psx_memory.h"
#include "runtime/startup/game_image.h"
#include "runtime/startup/hook_check.h"
#include "runtime/startup/host_startup.h"

ZEPT_HOOK_DEFINE(startup_install_counters, install_from_environment);
ZEPT_HOOK_DEFINE(startup_install_snapshots, snap_init);
ZEPT_HOOK_DEFINE(startup_reset_gte, gte_reset);
ZEPT_HOOK_DEFINE(startup_prepare_data, startup_data);
ZEPT_HOOK_DEFINE(startup_open_window, video_open_window);
ZEPT_HOOK_DEFINE(startup_data_is_dreamcast, startup_dreamcast);
ZEPT_HOOK_DEFINE(startup_native_3d_enabled, r3d_enabled);
ZEPT_HOOK_DEFINE(startup_init_input, input_init_once);
ZEPT_HOOK_DEFINE(startup_start_audio, audio_init);
ZEPT_HOOK_DEFINE(startup_arm_write_watch, arm_from_environment);

namespace {

PSX_FN_ABOVE(0x80026d44, Game_Main, s32());  // the game's main entry
constexpr u32 kUninitialisedData = 0x800D21C8;  // the game's .bss, up to 0x800dc94c
constexpr u32 kUninitialisedSize = 0xA784;
constexpr u32 kHeapStart = 0x800DC950;
constexpr u32 kGlobalPointer = 0x800D1080;

// These two read PS1 memory, so they hold the game's values only once its image is placed.
PSX_VAR(u32, StackSizeWord, PSX_STACK_SIZE_WORD);
PSX_VAR(u32, RamSizeWord, PSX_RAM_SIZE_WORD);

// A scale of zero or less falls back to 3.
int window_scale() {
  int scale = env_int("ZEPT_SCALE");
  return scale > 0 ? scale : 3;
}

// Three of the four results are required and end the program when absent; the KSEG1 mirror is only
// noted in the log.
void map_memory() {
  PsxMapResult map = psx_memory_map();
  if (!map.section) fatal_error("CreateFileMapping failed (%lu)", static_cast<unsigned long>(map.section_error));
  if (!map.kseg0)
    fatal_error("cannot map PS1 RAM at 0x80000000 (%lu): the executable must be 32-bit and large-address-aware",
                static_cast<unsigned long>(map.kseg0_error));
  if (!map.kseg1) log_line("note: no KSEG1 mirror at 0xa0000000 (%lu)", static_cast<unsigned long>(map.kseg1_error));
  if (!map.scratchpad)
    fatal_error("cannot map the scratchpad at 0x1f800000 (%lu)", static_cast<unsigned long>(map.scratchpad_error));
}

void place_game_image() {
  // RAM is cleared before the image is copied in; the other way round would wipe the image.
  std::memset(psx_ptr(PSX_KSEG0), 0, PSX_RAM_SIZE);
  exe_folder_path();
  // The disc is read only when the hook does not place the copy from the Data folder.
  if (!zept_call(startup_load_game_image_from_data)) game_image_load_from_disc();
}

void bind_functions() {
  u32 problems = 0;
  const char* const* texts = binding_problems(&problems);
  // Binding problems are logged as notes and do not stop the start.
  for (u32 i = 0; i < problems; ++i) log_line("note: binding: %s", texts[i]);
  BindingCounts counts = bindings_install();
  zept_call(startup_install_counters);
  // Comes after the steps that install jumps and counters, so that no stale instructions run in
  // their place. The range ends at 0x80200000.
  host_flush_icache(PSX_IMAGE_BASE, 0x1F0000);
  log_line("functions: %d decompiled C, %d HLE, %d translated MIPS, %d missing (stubs)", counts.c, counts.hle,
           counts.mips, counts.stub);
}

}  // namespace

void heap_and_stack_set_up() {
  // Taking 1 off before the mask and adding it back keeps a full-size RAM from becoming 0. With
  // RAM ending at 0x80800000 and a size word of 0x800000, 0x7fffff passes the mask whole and top
  // is 0x80800000.
  u32 top = (((psx_ram_end - PSX_KSEG0 - 1) & (RamSizeWord - 1)) + 1) | PSX_KSEG0;
  std::memset(psx_ptr(kUninitialisedData), 0, kUninitialisedSize);
  mips_regs.r[MipsRegisters::sp] = (top - 8) | PSX_KSEG0;
  mips_regs.r[MipsRegisters::gp] = kGlobalPointer;
  // Leaves the stack its share below top. With top at 0x80800000 and a stack of 0x8000, the heap
  // gets 0x80800000 - 0x8000 - 0x800dc954 = 0x71b6ac bytes.
  u32 size = top - StackSizeWord - (kHeapStart + 4);
  log_line("heap %08x size %08x, PS1 stack %08x", kHeapStart, size, mips_regs.r[MipsRegisters::sp]);
  bios_heap_init(kHeapStart, size);
}


void host_startup() {
  int scale = window_scale();
  SDL_SetMainReady();
  // Data is prepared before the window opens, and both come before the Dreamcast test, which only
  // logs a note.
  zept_call(startup_prepare_data);
  zept_call(startup_open_window, scale);
  if (zept_call(startup_data_is_dreamcast) && !zept_call(startup_native_3d_enabled))
    log_line("note: the Dreamcast models and textures need the native 3D renderer (not ZEPT_RENDER3D=psx): they will "
             "look wrong");
  zept_call(startup_init_input);
  zept_call(startup_start_audio);
}

int zept_main(int, char**) {
  trace_enabled = env_number_on("ZEPT_TRACE") ? 1 : 0;
  // Without a stderr the messages go to a log file in the settings folder, set up before the later
  // steps have anything to report. A path that would be cut is not used.
  if (!host_stderr_present()) {
    char log_path[HOST_PATH_MAX];
    int n = std::snprintf(log_path, sizeof log_path, "%s%czept.log", settings_folder(), HOST_SEP);
    if (n > 0 && n < static_cast<int>(sizeof log_path)) host_redirect_stderr(log_path);
  }
  crash_handler_install();
  // The watchdog is given this thread because the game's main runs on it.
  watchdog_start(host_current_thread());
  // Runs ahead of the first zept_call here, so that a hook left empty by mistake stops the start
  // instead of being skipped.
  hooks_check();
  map_memory();
  place_game_image();
  bind_functions();
  zept_call(startup_install_snapshots);
  zept_call(startup_reset_gte);
  host_startup();
  // Needs the placed image, whose stack and RAM size words it reads, and must finish before the
  // game's main uses the heap.
  heap_and_stack_set_up();
  // Armed after the uninitialised data is cleared, so the clearing itself comes before the watch.
  zept_call(startup_arm_write_watch);
  log_line("starting game main at %08x", above::Game_Main.address);
  above::Game_Main();
  log_line("game main returned");
  return 0;
}
