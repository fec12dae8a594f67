// Making an SDL window that GL can draw to, and the X11 handles behind an
// SDL window. Shared by the scene's windows and the context prepared while
// the first question waits (prepared_context.h), so that both ask for the
// same visual the same way.
#pragma once

#include <SDL.h>
#include <X11/Xlib.h>

// The X display and window behind an SDL window; false when it is not an
// X11 window.
bool X11Handles(SDL_Window* sdl, Display** display, Window* xwindow);

// The id of the X visual an SDL window was made with; 0 when it is not an
// X11 window.
unsigned long WindowVisualId(SDL_Window* sdl);

// A hidden GL window with the program's pixel format: double-buffered RGB of
// 8 bits each, no alpha, stencil or accumulation, and the deepest depth
// buffer the display offers (its bits in *depthBits). Null when none can be
// made; an X error on the way (the first GL window loads the driver and
// tries a context) fails it too, its code in *xError (0 otherwise). A null
// title leaves the window unnamed.
SDL_Window* CreateGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                           int* depthBits, int* xError);

// The pixel formats the chooser reports, numbered from 1: these depths.
extern const int depthChoices[3];
