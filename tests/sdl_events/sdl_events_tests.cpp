// Tests of the SDL backend's event tables (platform/sdl/sdl_events.h) with
// events built by hand: each kind of event the program acts on gives its
// window message and parameters, the rest give none, and every key gives its
// virtual-key code. Each test also checks that every row of its table is
// reached by one of its cases, so a row added without a case fails here.
#include <gtest/gtest.h>

#include <set>

#include "platform/platform.h"
#include "platform/sdl/sdl_events.h"

namespace {

// A nonzero id, because the id check expects 0 for SDL_QUIT and this value for the other
// translated events. Key and Window store it; OfType leaves it unset.
const Uint32 windowId = 7;

SDL_Event OfType(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// The pressed state follows from the type, so a key event cannot contradict itself: SDL_KEYDOWN
// gives SDL_PRESSED and any other type SDL_RELEASED. mod holds the modifiers held during the
// event, which is separate from sym: Alt+F4 is SDLK_F4 with KMOD_LALT.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event event = OfType(type);
    event.key.windowID = windowId;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_SCANCODE_UNKNOWN;  // the key code decides
    event.key.keysym.mod = mod;
    return event;
}

// data1 and data2 mean what the window event makes of them: width and height for SIZE_CHANGED, x
// and y for MOVED. Cases for events without parameters leave both 0.
SDL_Event Window(Uint8 windowEvent, Sint32 data1 = 0, Sint32 data2 = 0) {
    SDL_Event event = OfType(SDL_WINDOWEVENT);
    event.window.windowID = windowId;
    event.window.event = windowEvent;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

// Sits above the low 16 bits of wParam, so it combines with the active value 1 without overlap:
// restored but still minimised gives 0x10001.
const uintptr_t minimisedFlag = 0x10000;
const intptr_t pressed = 1;
// Bits 31 and 30 on top of the same low 1 as pressed. Where intptr_t has 64 bits this is the
// positive number 3221225473, so a sign-extended lParam would not compare equal.
const intptr_t released = static_cast<intptr_t>(0xC0000001);

TEST(SdlEvents, EveryEventRowGivesItsMessage) {
    struct Case {
        const char* name;
        SDL_Event event;
        // Passed to TranslateSdlEvent beside the event, since the same event can give different
        // parameters: focus lost gives wParam 0 for a normal window and 0x10000 for a minimised
        // one.
        bool windowMinimised;
        bool translated;
        // From here on the fields are compared only when translated is true; in the other cases
        // they are fillers.
        EventTarget target;
        unsigned message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    const EventTarget key = EventTarget::KeyWindow, own = EventTarget::EventWindow;
    // Sizes pack the height above the width: 800 x 600 is 600 * 65536 + 800 = 39322400. The second
    // size shows that the numbers come from the event. F10 and Alt are expected as system keys
    // even with no modifier set.
    const Case cases[] = {
        {"quit: a close for the newest window", OfType(SDL_QUIT), false, true, EventTarget::NewestWindow,
         MessageClose, 0, 0},
        {"Escape down", Key(SDL_KEYDOWN, SDLK_ESCAPE), false, true, key, MessageKeyDown, KeyEscape, pressed},
        {"Escape up", Key(SDL_KEYUP, SDLK_ESCAPE), false, true, key, MessageKeyUp, KeyEscape, released},
        {"Alt+F4 down", Key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), false, true, key, MessageSysKeyDown, KeyF1 + 3,
         pressed},
        {"Enter up with right Alt held", Key(SDL_KEYUP, SDLK_RETURN, KMOD_RALT), false, true, key,
         MessageSysKeyUp, KeyEnter, released},
        {"F10 alone is a system key", Key(SDL_KEYUP, SDLK_F10), false, true, key, MessageSysKeyUp, KeyF10,
         released},
        {"Alt itself", Key(SDL_KEYDOWN, SDLK_LALT), false, true, key, MessageSysKeyDown, KeyAlt, pressed},
        {"Shift with F", Key(SDL_KEYDOWN, SDLK_f, KMOD_LSHIFT), false, true, key, MessageKeyDown, KeyF,
         pressed},
        {"a key without a code", Key(SDL_KEYDOWN, SDLK_CAPSLOCK), false, false, key, 0, 0, 0},
        {"minimised", Window(SDL_WINDOWEVENT_MINIMIZED), true, true, own, MessageActivate, minimisedFlag, 0},
        {"restored", Window(SDL_WINDOWEVENT_RESTORED), false, true, own, MessageActivate, 1, 0},
        {"restored, still minimised", Window(SDL_WINDOWEVENT_RESTORED), true, true, own, MessageActivate,
         minimisedFlag | 1, 0},
        {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), false, true, own, MessageActivate, 1, 0},
        {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), false, true, own, MessageActivate, 0, 0},
        {"focus lost when minimised", Window(SDL_WINDOWEVENT_FOCUS_LOST), true, true, own, MessageActivate,
         minimisedFlag, 0},
        {"client size 800 x 600", Window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), false, true, own,
         MessageSize, 0, (600 << 16) | 800},
        {"client size 1024 x 768", Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768), false, true, own,
         MessageSize, 0, (768 << 16) | 1024},
        {"window close request", Window(SDL_WINDOWEVENT_CLOSE), false, true, own, MessageClose, 0, 0},
        {"window moved", Window(SDL_WINDOWEVENT_MOVED, 10, 10), false, false, own, 0, 0, 0},
        {"window exposed", Window(SDL_WINDOWEVENT_EXPOSED), false, false, own, 0, 0, 0},
        {"text input", OfType(SDL_TEXTINPUT), false, false, own, 0, 0, 0},
        {"mouse motion", OfType(SDL_MOUSEMOTION), false, false, own, 0, 0, 0},
    };
    // Holds row addresses, so several cases that reach one row count once.
    std::set<const EventRow*> reached;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a field the translation failed to set cannot pass with the
        // previous case's value.
        TranslatedEvent translated{};
        // A wrong answer ends the whole test here, because the output and the row lookup below
        // rely on a translated event.
        ASSERT_EQ(TranslateSdlEvent(c.event, c.windowMinimised, &translated), c.translated);
        if (!c.translated) continue;
        reached.insert(SdlEventRow(c.event));
        EXPECT_EQ(translated.target, c.target);
        EXPECT_EQ(translated.message, c.message);
        EXPECT_EQ(translated.wParam, c.wParam);
        EXPECT_EQ(translated.lParam, c.lParam);
        // Quit belongs to no window, so its id is 0 and its target is the newest window.
        EXPECT_EQ(SdlEventWindowId(c.event), c.event.type == SDL_QUIT ? 0 : windowId);
    }
    // Compares by address, which needs SdlEventRow to return pointers into sdlEventRows itself,
    // not to copies.
    for (size_t i = 0; i < sdlEventRowCount; ++i)
        EXPECT_TRUE(reached.count(&sdlEventRows[i])) << "no case for event row " << i;
}

TEST(SdlEvents, EveryKeyRowGivesItsCode) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        unsigned virtualKey;  // 0: none
    };
    // Left and right modifiers share a code, as do both Enter keys. Keypad 0 needs its own case:
    // SDL numbers it after keypad 9, yet its code 96 comes before keypad 1's 97.
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 9},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, 18},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 33},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 34},
        {SDLK_END, SDL_SCANCODE_END, 35},
        {SDLK_HOME, SDL_SCANCODE_HOME, 36},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 45},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        // A Russian layout: the letters' key codes are Cyrillic, their keys' places Latin.
        {0x0444, SDL_SCANCODE_A, 'A'},  // ф
        {0x044F, SDL_SCANCODE_Z, 'Z'},  // я
        {SDLK_KP_1, SDL_SCANCODE_KP_1, 97},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 105},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
    };
    // Key codes and scancodes have separate tables, so each gets its own set. The sets record
    // which values were tried, not which table gave the answer.
    std::set<SDL_Keycode> syms;
    std::set<SDL_Scancode> scancodes;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key code " << c.sym << ", scancode " << c.scancode);
        SDL_Keysym key{};
        key.sym = c.sym;
        key.scancode = c.scancode;
        EXPECT_EQ(SdlVirtualKey(key), c.virtualKey);
        // Keys expected to give no code are not recorded, so they cannot count as covering a row.
        if (c.virtualKey) {
            syms.insert(c.sym);
            scancodes.insert(c.scancode);
        }
    }
    // Both ends of every run.
    for (size_t i = 0; i < sdlKeyRowCount; ++i) {
        // A row is a run from first to last, and testing both ends catches a wrong offset or
        // length: a gives 65 and z, 25 further on, must give 90. A row for a single key has equal
        // ends, so one case covers it.
        EXPECT_TRUE(syms.count(sdlKeyRows[i].first) && syms.count(sdlKeyRows[i].last))
            << "no case for both ends of key row " << i;
    }
    for (size_t i = 0; i < sdlScancodeRowCount; ++i) {
        EXPECT_TRUE(scancodes.count(sdlScancodeRows[i].first) && scancodes.count(sdlScancodeRows[i].last))
            << "no case for both ends of scancode row " << i;
    }
}

}  // namespace
