// The SDL events the program acts on, and the window message each becomes
// (platform/platform.h): one table of event type and window event, one of
// keys. Pure translation: no SDL call, no display, so a test can feed it
// events built by hand. The backend (platform_sdl.cpp) finds the window.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

// Whose message it is.
enum class EventTarget {
    EventWindow,   // the window the event names; dropped when it is not ours
    KeyWindow,     // the window the event names, else the newest window
    NewestWindow,  // the newest window (SDL_QUIT names none)
};

// How the message's wParam and lParam are made from the event.
enum class EventParams {
    Empty,        // wParam and lParam 0 (not "None": X11 defines that as a macro)
    KeyPressed,   // wParam: the virtual key; lParam: one press
    KeyReleased,  // wParam: the virtual key; lParam: a release
    Minimised,    // wParam: inactive, minimised
    Activated,    // wParam: active, minimised if the window is
    Deactivated,  // wParam: inactive, minimised if the window is
    ClientSize,   // lParam: the new client size, width low, height high
};

struct EventRow {
    Uint32 type;
    Uint8 windowEvent;       // for SDL_WINDOWEVENT; 0 for other types
    unsigned message;        // a PlatformMessageCode
    unsigned systemMessage;  // keys: the message for Alt combinations and F10
    EventTarget target;
    EventParams params;
};

struct KeyRow {
    SDL_Keycode first, last;  // a run of key codes
    unsigned virtualKey;      // the first one's; the rest follow in order
};

struct ScancodeRow {
    SDL_Scancode first, last;
    unsigned virtualKey;
};

extern const EventRow sdlEventRows[];
extern const size_t sdlEventRowCount;
// Keys by their key code, then (other keyboard layouts, the keypad's
// digits) by the key's place on the keyboard.
extern const KeyRow sdlKeyRows[];
extern const size_t sdlKeyRowCount;
extern const ScancodeRow sdlScancodeRows[];
extern const size_t sdlScancodeRowCount;

struct TranslatedEvent {
    EventTarget target;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The virtual-key code of a key; 0 for a key the program has no code for.
unsigned SdlVirtualKey(const SDL_Keysym& key);

// The row of the event tables an event falls under; null for an event that
// means nothing to the program.
const EventRow* SdlEventRow(const SDL_Event& event);

// The id of the window the event names; 0 for none.
Uint32 SdlEventWindowId(const SDL_Event& event);

// Translates one event. windowMinimised: whether the window the event names
// is minimised now. False when the event means nothing to the program.
bool TranslateSdlEvent(const SDL_Event& event, bool windowMinimised, TranslatedEvent* translated);
