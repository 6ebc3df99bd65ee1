// The one window and its OpenGL 3.3 core context: opening, display modes, Alt+Enter, window
// events and the present of every vertical-blank tick.
#pragma once

#include <SDL.h>

// Opens the window once (reads Settings.ini first). `scale` sizes the hidden window of headless
// runs (0 or below: 2).
void video_open_window(int scale);
// Windowed, Borderless or Fullscreen as the settings say; the mouse cursor only in a window.
void video_apply_display_mode();
// Widescreen as the run shows it: ZEPT_WIDESCREEN (non-zero on, zero off) when set, for the
// whole run, else the setting.
int video_widescreen_in_use();
// Every event of the event pump: Alt+Return switches the mode, a resized window is remembered.
void video_handle_event(const SDL_Event* event);
// Once per tick: hands the displayed area to the back end, which draws and swaps.
void video_present();

SDL_Window* video_window();
// The window's display (0 without a window).
int video_window_display();
// ZEPT_HEADLESS for the window: set, not empty and not beginning with '0' (read at opening).
bool video_headless();
