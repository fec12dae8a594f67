// The scene window and its GL context: opening, closing, the view for a
// client size, and the window procedure of its class. The handles are
// program-wide (core/program_state.h) and none while no window exists.
#pragma once

#include <cstdint>

#include "core/program_state.h"
#include "platform/platform.h"

bool OpenSceneWindow(const char* title, int width, int height, int bits, bool fullscreen);
void CloseSceneWindow();
void ResizeView(int width, int height);
// Records key and activation state for the program's loop, passes size
// changes to ResizeView, turns a close request into a quit message and keeps
// the screen saver and monitor power-saving from starting.
intptr_t SceneWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
