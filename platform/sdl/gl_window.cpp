// GL windows through SDL on X11 (gl_window.h).
#include "platform/sdl/gl_window.h"

#include <SDL_syswm.h>

#include "platform/sdl/x_error_trap.h"

// Makes hidden GL windows and looks up the X11 handles and visual behind an SDL window. Creation
// tries these depths in order inside one X error trap and keeps the first that yields a window.
// The order also fixes the format numbers, index plus one: if 32 fails and 24 works, the window
// gets format 2.
const int depthChoices[3] = {32, 24, 16};

bool X11Handles(SDL_Window* sdl, Display** display, Window* xwindow) {
    SDL_SysWMinfo info;
    // SDL reads this version to learn the layout of the struct, so it must be filled in before the
    // query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

unsigned long WindowVisualId(SDL_Window* sdl) {
    Display* display = nullptr;
    Window xwindow = 0;
    XWindowAttributes attributes;
    if (!X11Handles(sdl, &display, &xwindow) || !XGetWindowAttributes(display, xwindow, &attributes) ||
        !attributes.visual)
        return 0;
    return XVisualIDFromVisual(attributes.visual);
}

SDL_Window* CreateGlWindow(const char* title, int x, int y, int width, int height, Uint32 flags,
                           int* depthBits, int* xError) {
    // The GL visual is fixed when the window is made: ask for the program's
    // pixel format and step down the depth buffer until the display offers one.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_Window* sdl = nullptr;
    *depthBits = 0;
    BeginXErrorTrap();
    for (int choice : depthChoices) {
        // Set before each attempt, because SDL picks the visual while creating the window.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, choice);
        sdl = SDL_CreateWindow(title, x, y, width, height, flags | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (sdl) {
            *depthBits = choice;
            break;
        }
    }
    Display* display = nullptr;
    Window xwindow = 0;
    // Without a window or X11 handles, display stays null and the trap is ended with that.
    if (sdl) X11Handles(sdl, &display, &xwindow);
    *xError = EndXErrorTrap(display);
    // A window made despite an X error is discarded; *depthBits keeps its depth, so it counts only
    // with a non-null result.
    if (*xError && sdl) {
        SDL_DestroyWindow(sdl);
        sdl = nullptr;
    }
    return sdl;
}
