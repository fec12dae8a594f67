// The tables from SDL events to the program's window messages; see
// sdl_events.h.
#include "platform/sdl/sdl_events.h"

#include "platform/platform.h"

// Turns SDL events into window messages without touching SDL's state or the display.
// TranslateSdlEvent finds an event's row by type and window event, copies the message and target
// from it, then builds wParam and lParam by the row's params kind. Key events also go through
// SdlVirtualKey, which searches the key code runs and then the scancode runs. The tables are
// constant and nothing is remembered between events, so the caller passes in whether the window is
// minimised.
const EventRow sdlEventRows[] = {
    // The window manager's close of the last window reaches SDL as a quit.
    {SDL_QUIT, 0, MessageClose, 0, EventTarget::NewestWindow, EventParams::Empty},
    // Alt combinations and F10 are the system's keys.
    {SDL_KEYDOWN, 0, MessageKeyDown, MessageSysKeyDown, EventTarget::KeyWindow, EventParams::KeyPressed},
    {SDL_KEYUP, 0, MessageKeyUp, MessageSysKeyUp, EventTarget::KeyWindow, EventParams::KeyReleased},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, MessageActivate, 0, EventTarget::EventWindow,
     EventParams::Minimised},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, MessageActivate, 0, EventTarget::EventWindow,
     EventParams::Activated},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, MessageActivate, 0, EventTarget::EventWindow,
     EventParams::Activated},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, MessageActivate, 0, EventTarget::EventWindow,
     EventParams::Deactivated},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, MessageSize, 0, EventTarget::EventWindow,
     EventParams::ClientSize},
    {SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE, MessageClose, 0, EventTarget::EventWindow, EventParams::Empty},
};
// The header declares the array without a size, so users of it cannot apply sizeof and need this
// count, which follows the rows by itself.
const size_t sdlEventRowCount = sizeof sdlEventRows / sizeof sdlEventRows[0];

// A run relies on SDL numbering its keys consecutively and on the virtual keys doing the same:
// SDLK_c is 2 past SDLK_a, so it gives 'A' + 2 = 67.
const KeyRow sdlKeyRows[] = {
    {SDLK_a, SDLK_z, 'A'},
    {SDLK_0, SDLK_9, '0'},
    {SDLK_F1, SDLK_F12, KeyF1},
    {SDLK_RETURN, SDLK_RETURN, KeyEnter},
    {SDLK_KP_ENTER, SDLK_KP_ENTER, KeyEnter},
    {SDLK_ESCAPE, SDLK_ESCAPE, KeyEscape},
    {SDLK_BACKSPACE, SDLK_BACKSPACE, KeyBackspace},
    {SDLK_TAB, SDLK_TAB, KeyTab},
    {SDLK_SPACE, SDLK_SPACE, KeySpace},
    {SDLK_LEFT, SDLK_LEFT, KeyLeft},
    {SDLK_UP, SDLK_UP, KeyUp},
    {SDLK_RIGHT, SDLK_RIGHT, KeyRight},
    {SDLK_DOWN, SDLK_DOWN, KeyDown},
    {SDLK_LSHIFT, SDLK_LSHIFT, KeyShift},
    {SDLK_RSHIFT, SDLK_RSHIFT, KeyShift},
    {SDLK_LCTRL, SDLK_LCTRL, KeyControl},
    {SDLK_RCTRL, SDLK_RCTRL, KeyControl},
    {SDLK_LALT, SDLK_LALT, KeyAlt},
    {SDLK_RALT, SDLK_RALT, KeyAlt},
    // Page up, page down, end, home, insert, delete.
    {SDLK_PAGEUP, SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, SDLK_PAGEDOWN, 34},
    {SDLK_END, SDLK_END, 35},
    {SDLK_HOME, SDLK_HOME, 36},
    {SDLK_INSERT, SDLK_INSERT, 45},
    {SDLK_DELETE, SDLK_DELETE, 46},
};
const size_t sdlKeyRowCount = sizeof sdlKeyRows / sizeof sdlKeyRows[0];

// SDL numbers the keypad's 0 after its 9, so 0 needs a row of its own. Keypad 3 is 2 past keypad 1
// and gives 97 + 2 = 99.
const ScancodeRow sdlScancodeRows[] = {
    // Letters of other keyboard layouts keep their key's Latin code.
    {SDL_SCANCODE_A, SDL_SCANCODE_Z, 'A'},
    // The keypad's digits (with Num Lock off SDL gives them no key code).
    {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_9, 97},
    {SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_0, 96},
};
const size_t sdlScancodeRowCount = sizeof sdlScancodeRows / sizeof sdlScancodeRows[0];

// The key code is tried first, so a Latin layout that moves its letters gets the letter it types.
// The key's place counts only when no key code run matches, as with a Cyrillic letter.
unsigned SdlVirtualKey(const SDL_Keysym& key) {
    for (size_t i = 0; i < sdlKeyRowCount; ++i) {
        const KeyRow& row = sdlKeyRows[i];
        if (key.sym >= row.first && key.sym <= row.last)
            return row.virtualKey + static_cast<unsigned>(key.sym - row.first);
    }
    for (size_t i = 0; i < sdlScancodeRowCount; ++i) {
        const ScancodeRow& row = sdlScancodeRows[i];
        if (key.scancode >= row.first && key.scancode <= row.last)
            return row.virtualKey + static_cast<unsigned>(key.scancode - row.first);
    }
    return 0;
}

const EventRow* SdlEventRow(const SDL_Event& event) {
    // The window member of the event union has meaning only for SDL_WINDOWEVENT. Other types use
    // 0, which their rows hold, so one comparison serves both kinds.
    Uint8 windowEvent = event.type == SDL_WINDOWEVENT ? event.window.event : 0;
    for (size_t i = 0; i < sdlEventRowCount; ++i) {
        const EventRow& row = sdlEventRows[i];
        if (row.type == event.type && row.windowEvent == windowEvent) return &row;
    }
    return nullptr;
}

Uint32 SdlEventWindowId(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.windowID;
        case SDL_WINDOWEVENT:
            return event.window.windowID;
        default:
            return 0;
    }
}

// The result is filled in before the key is looked up, so after false it may be partly written and
// must not be used.
bool TranslateSdlEvent(const SDL_Event& event, bool windowMinimised, TranslatedEvent* translated) {
    const EventRow* row = SdlEventRow(event);
    if (!row) return false;
    *translated = {row->target, row->message, 0, 0};
    // The high word of an activation's wParam tells that the window is minimised.
    const uintptr_t minimised = static_cast<uintptr_t>(1) << 16;
    const uintptr_t active = 1;
    switch (row->params) {
        case EventParams::Empty:
            break;
        case EventParams::KeyPressed:
        // SDL's repeat flag is not read: the repeats of a held key translate like its first press.
        case EventParams::KeyReleased: {
            unsigned key = SdlVirtualKey(event.key.keysym);
            if (key == 0) return false;
            // Alt is tested as a key too, so its own press and release count as system keys
            // whatever the modifier state says.
            if ((event.key.keysym.mod & KMOD_ALT) || key == KeyAlt || key == KeyF10)
                translated->message = row->systemMessage;
            translated->wParam = key;
            // A press repeats once; a release has the previous-state and
            // transition bits set as well.
            translated->lParam =
                row->params == EventParams::KeyPressed ? 1 : static_cast<intptr_t>(0xC0000001);
            break;
        }
        case EventParams::Minimised:
            translated->wParam = minimised;
            break;
        case EventParams::Activated:
            translated->wParam = (windowMinimised ? minimised : 0) | active;
            break;
        case EventParams::Deactivated:
            translated->wParam = windowMinimised ? minimised : 0;
            break;
        // Each side is cut to 16 bits so that the width cannot spill into the height: 800 by 600
        // gives 600 * 65536 + 800 = 0x02580320.
        case EventParams::ClientSize:
            translated->lParam =
                (static_cast<intptr_t>(event.window.data2 & 0xFFFF) << 16) | (event.window.data1 & 0xFFFF);
            break;
    }
    return true;
}
