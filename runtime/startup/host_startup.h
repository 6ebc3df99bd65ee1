// The steps of start-up that belong to modules built on top of the runtime. Each module fills
// its own hook (ZEPT_FILL_HOOK); start-up calls them in its fixed order, and an empty hook is
// skipped.
#pragma once

#include "runtime/core/hook.h"

ZEPT_HOOK(void, startup_install_counters);       // ZEPT_COUNT call counters, after the jumps
ZEPT_HOOK(void, startup_install_snapshots);      // ZEPT_SNAP snapshot hooks
ZEPT_HOOK(void, startup_reset_gte);              // every GTE register zero
ZEPT_HOOK(void, startup_prepare_data);           // data folder: choose the source, extract, index
ZEPT_HOOK(void, startup_open_window, int scale); // the window (reads Settings.ini)
ZEPT_HOOK(bool, startup_data_is_dreamcast);      // the data came from the Dreamcast disc
ZEPT_HOOK(bool, startup_native_3d_enabled);      // the native 3D renderer is on
ZEPT_HOOK(void, startup_init_input);             // keyboard and gamepads, once
ZEPT_HOOK(void, startup_start_audio);            // the audio device or the pacer thread
ZEPT_HOOK(void, startup_arm_write_watch);        // ZEPT_WATCH

// The folder of the program (filled by start-up) and the settings folder (built and created on
// first use), both without a trailing separator.
const char* exe_folder_path();
const char* settings_folder();
bool settings_folder_create();

// Host start-up (data, window, input, audio), as main runs it.
void host_startup();
