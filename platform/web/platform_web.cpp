// The browser backend: the page's program, built with Emscripten.
//
// Supported: one window (a canvas) at a time, keys as Windows virtual-key
//   codes, full screen, a hidden cursor, one pixel format (RGB, depth,
//   double-buffered) with OpenGL 1.1 + GLU from our own layer over WebGL 1,
//   modal notices (OK, Yes/No), JPEG pictures, data files over HTTP, 16-bit
//   stereo sound, the tick count and sleeps, a kept-awake screen.
// Not supported: display modes other than the screen's own (full screen is
//   the canvas scaled), a pixel format with stencil, accumulation or
//   auxiliary buffers, window frames and positions, mouse messages, a
//   process that exits (the page shows its end card instead).
//
// The page (site/index.html and its modules) owns the DOM; every call into
// it goes through the bridge (web_bridge.h, web_bridge.js). This file keeps
// the backend's state in one place and maps each step of the scene window
// onto the page:
//
//   facility              | in the browser
//   ----------------------+-----------------------------------------------------------
//   window class, window  | one canvas#scene, its drawing buffer made at the window's
//                         | size and then kept at the size the page displays it at,
//                         | in device pixels, each change a size message
//   messages and input    | key events -> Windows virtual-key codes (web_key_codes.h);
//                         | a double tap on a touch screen = Enter; a hidden page =
//                         | minimised; the browser leaving full screen by itself = Enter
//   display mode, cursor  | the Fullscreen API on the canvas's container; CSS cursor
//   GL context, swap      | WebGL 1 (no alpha, depth, no antialiasing) under our
//                         | OpenGL 1.1 layer (gl11/); a swap waits for the next
//                         | animation frame, or a timer while the page is hidden;
//                         | a context the phone takes away stops the frames until
//                         | it is given back (the window is then built again) or,
//                         | after contextLossPatience, closes the window
//   notices               | in-page modal dialogs (web_notices.cpp)
//   time, process         | performance.now, timers, the end card (web_process.cpp)
//   outline glyphs        | baked glyph solids of the font (glyph_lists_web.cpp)
//   picture decoding      | the browser's decoder, after our limits (web_pictures.cpp)
//   files                 | fetch, relative to the page (web_files.cpp)
//   sound                 | the shared mixer on Web Audio (sound_device_web.cpp)
//   screen saver          | a screen wake lock while the scene's canvas is up
//
// Every wait (a frame, a sleep, a notice, a file) gives the page back to the
// browser through Asyncify, so the program's own loop runs unchanged.
#include <emscripten/html5.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/gl11/gl11_context.h"
#include "platform/web/web_bridge.h"
#include "platform/web/web_key_codes.h"

struct PlatformInstance {
    int unused;
};

struct PlatformDc {
    struct PlatformWindow* window;
    int pixelFormat;  // 0 until set
};

struct PlatformWindow {
    std::string className;
    int width;
    int height;
    PlatformDc dc;  // one device context for the window's life
    bool dcTaken;
};

struct PlatformGlContext {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl;
    Gl11Context* gl;
    bool lost;       // taken away: our GL state for it is gone for good
    bool givenBack;  // the browser has made it anew (empty) on its canvas
};

namespace {

// How long a lost context may wait to be given back before the greeting
// ends, in milliseconds of the page showing: a phone gives it back once the
// page is in front, or never.
const uint32_t contextLossPatience = 10000;

// The page's handles and the message queues.
struct BackendData {
    PlatformInstance instance{};
    std::map<std::string, WindowProc> classes;
    std::unique_ptr<PlatformWindow> window;  // the canvas; there is one at most
    std::vector<std::unique_ptr<PlatformGlContext>> contexts;
    std::deque<WindowMessage> ready;      // translated, waiting to be taken
    std::deque<WindowMessage> afterIdle;  // key-ups held back until the loop has had an idle pass
    std::deque<WindowMessage> posted;     // quit messages, taken after the page's events
    bool keyDownSinceIdle[256] = {};
    bool fullscreenHeld = false;  // from an accepted mode change until it is put back
    // A restored context rebuilds the window in its mode: full screen is
    // kept through the close (the browser would not grant it again without
    // a key or a tap) for the opening that follows.
    bool keepFullscreenOnce = false;
    bool fullscreenKept = false;
    bool waitingForContext = false;  // lost and not given back yet
    uint32_t contextLostAt = 0;
    int cursorHidden = 0;
    std::string title;
};

BackendData& GetBackendData() {
    static BackendData data;
    return data;
}

intptr_t Send(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    BackendData& data = GetBackendData();
    auto found = data.classes.find(window->className);
    if (found == data.classes.end()) return 0;
    return found->second(window, message, wParam, lParam);
}

void Queue(unsigned message, uintptr_t wParam) {
    BackendData& data = GetBackendData();
    data.ready.push_back({data.window.get(), message, wParam, 0});
}

// A key pressed and released at once (a tap, or the browser's own Escape):
// the release waits for an idle pass, so the loop sees the key down once.
void QueueKeyPress(unsigned key) {
    BackendData& data = GetBackendData();
    Queue(MessageKeyDown, key);
    data.afterIdle.push_back({data.window.get(), MessageKeyUp, key, 0});
}

void QueueKey(bool down, unsigned key, bool alt) {
    BackendData& data = GetBackendData();
    if (key == 0 || key > 255) return;
    // As on the desktop, keys held with Alt, and F10, are system keys.
    bool system = alt || key == KeyF10;
    unsigned message =
        down ? (system ? MessageSysKeyDown : MessageKeyDown) : (system ? MessageSysKeyUp : MessageKeyUp);
    if (down) {
        data.keyDownSinceIdle[key] = true;
        Queue(message, key);
    } else if (data.keyDownSinceIdle[key]) {
        // The browser hands over a whole frame's keys at once: a key pressed
        // and released within one frame still counts once.
        data.afterIdle.push_back({data.window.get(), message, key, 0});
    } else {
        Queue(message, key);
    }
}

// The canvas's drawing buffer follows its displayed size, as a desktop
// window's client area follows its frame: the program hears of each change
// as a size message and draws at the new size.
void FitCanvasToDisplay() {
    BackendData& data = GetBackendData();
    PlatformWindow* window = data.window.get();
    int width = window->width;
    int height = window->height;
    if (!WebFitCanvas(&width, &height) || width <= 0 || height <= 0) return;
    if (width == window->width && height == window->height) return;
    window->width = width;
    window->height = height;
    data.ready.push_back(
        {window, MessageSize, 0, (static_cast<intptr_t>(height & 0xFFFF) << 16) | (width & 0xFFFF)});
}

// Takes one event from the page and queues its messages; false when none is left.
bool TakeBrowserEvent() {
    BackendData& data = GetBackendData();
    char key[32];
    char code[32];
    int alt = 0;
    int kind = WebTakeEvent(key, sizeof key, code, sizeof code, &alt);
    if (kind == WebEventNone) return false;
    if (!data.window) return true;  // nothing to tell yet
    switch (kind) {
        case WebEventKeyDown:
        case WebEventKeyUp:
            QueueKey(kind == WebEventKeyDown, WebVirtualKey(key, code), alt != 0);
            break;
        case WebEventHidden:
            Queue(MessageActivate, 1u << 16);  // inactive and minimised
            break;
        case WebEventVisible:
            Queue(MessageActivate, 1);
            break;
        case WebEventLeftFullscreen:
            // The browser's own Escape, which the page never sees: the
            // program switches to its window as on Enter.
            if (data.fullscreenHeld && !WebIsFullscreen()) QueueKeyPress(KeyEnter);
            break;
        case WebEventDoubleTap:
            QueueKeyPress(KeyEnter);
            break;
        case WebEventCanvasResized:
            FitCanvasToDisplay();
            break;
        case WebEventContextLost:
            for (auto& context : data.contexts) {
                context->lost = true;
                Gl11MarkContextLost(context->gl);
            }
            data.waitingForContext = true;
            data.contextLostAt = PlatformTickCount();
            Queue(MessageGlContextLost, 0);
            break;
        case WebEventContextRestored:
            if (!data.waitingForContext) break;
            data.waitingForContext = false;
            for (auto& context : data.contexts) context->givenBack = true;
            data.keepFullscreenOnce = data.fullscreenHeld;
            Queue(MessageGlContextRestored, 0);
            break;
    }
    return true;
}

// A context not given back in time: the window is closed, as by its user.
// The time counts only while the page shows: a phone takes the context of a
// tab put in the background and gives it back once the tab is in front.
void CheckContextLossPatience() {
    BackendData& data = GetBackendData();
    if (!data.waitingForContext || !data.window) return;
    if (WebPageHidden()) {
        data.contextLostAt = PlatformTickCount();
        return;
    }
    if (PlatformTickCount() - data.contextLostAt < contextLossPatience) return;
    data.waitingForContext = false;
    Queue(MessageClose, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() { return &GetBackendData().instance; }

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle) {
    BackendData& data = GetBackendData();
    if (!className || !proc || data.classes.count(className)) return false;
    data.classes[className] = proc;
    return true;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle) {
    BackendData& data = GetBackendData();
    return className && data.classes.erase(className) == 1;
}

// The page draws no frame around the canvas.
void PlatformAdjustWindowRect(WindowRect*, WindowStyle) {}

int PlatformScreenWidth() { return WebScreenSide(0); }

int PlatformScreenHeight() { return WebScreenSide(1); }

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle, int, int, int width,
                                  int height, InstanceHandle) {
    BackendData& data = GetBackendData();
    if (!className || data.window || !data.classes.count(className) || width <= 0 || height <= 0)
        return nullptr;
    if (data.fullscreenKept) {
        // Kept for an opening that did not ask for it after all.
        data.fullscreenKept = false;
        PlatformRestoreDisplayMode();
    }
    if (!WebCreateCanvas(width, height)) return nullptr;
    data.window.reset(new PlatformWindow{className, width, height, PlatformDc{}, false});
    data.window->dc = PlatformDc{data.window.get(), 0};
    PlatformSetWindowTitle(data.window.get(), title);
    return data.window.get();
}

bool PlatformDestroyWindow(WindowHandle window) {
    BackendData& data = GetBackendData();
    if (!window || window != data.window.get()) return false;
    WebRemoveCanvas();
    data.window.reset();
    data.ready.clear();
    data.afterIdle.clear();
    return true;
}

void PlatformShowWindow(WindowHandle window) {
    BackendData& data = GetBackendData();
    if (!window || window != data.window.get()) return;
    WebShowCanvas();
    // As on the desktop, showing delivers the activation and the client size
    // before the call returns.
    Send(window, MessageActivate, WebPageHidden() ? 1u << 16 : 1u, 0);
    Send(window, MessageSize, 0,
         (static_cast<intptr_t>(window->height & 0xFFFF) << 16) | (window->width & 0xFFFF));
}

void PlatformSetForegroundWindow(WindowHandle) {}

void PlatformSetFocus(WindowHandle) {}

void PlatformSetWindowTitle(WindowHandle window, const char* title) {
    BackendData& data = GetBackendData();
    if (!window || window != data.window.get() || !title || data.title == title) return;
    data.title = title;
    WebSetTitle(title);
}

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    BackendData& data = GetBackendData();
    CheckContextLossPatience();
    for (;;) {
        if (!data.ready.empty()) {
            *message = data.ready.front();
            data.ready.pop_front();
            return true;
        }
        if (!TakeBrowserEvent()) break;
    }
    if (!data.posted.empty()) {
        *message = data.posted.front();
        data.posted.pop_front();
        return true;
    }
    // The loop's idle pass follows: the held releases come after it.
    for (bool& held : data.keyDownSinceIdle) held = false;
    for (const WindowMessage& held : data.afterIdle) data.ready.push_back(held);
    data.afterIdle.clear();
    return false;
}

void PlatformTranslateMessage(const WindowMessage*) {}

intptr_t PlatformDispatchMessage(const WindowMessage* message) {
    BackendData& data = GetBackendData();
    if (!message->window || message->window != data.window.get()) return 0;
    return Send(message->window, message->message, message->wParam, message->lParam);
}

intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
    if (window && message == MessageSysCommand && wParam == SysCommandClose)
        return Send(window, MessageClose, 0, 0);
    return 0;
}

void PlatformPostQuitMessage(int exitCode) {
    BackendData& data = GetBackendData();
    data.posted.push_back({nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0});
}

// ---------------------------------------------------------------------------
// Display mode and cursor

// Full screen in a browser is the canvas's container filling the screen, the
// canvas scaled to fit; the browser allows it only just after a click or a
// key, and a refusal is a mode the display does not offer.
bool PlatformChangeDisplayMode(int width, int height, int bits) {
    BackendData& data = GetBackendData();
    if (width <= 0 || height <= 0 || bits > 32) return false;
    if (data.fullscreenKept && WebIsFullscreen()) {
        data.fullscreenKept = false;
        return true;
    }
    data.fullscreenKept = false;
    if (!WebEnterFullscreen()) return false;
    data.fullscreenHeld = true;
    return true;
}

void PlatformRestoreDisplayMode() {
    BackendData& data = GetBackendData();
    if (data.keepFullscreenOnce && data.fullscreenHeld && WebIsFullscreen()) {
        data.keepFullscreenOnce = false;
        data.fullscreenKept = true;
        return;
    }
    data.keepFullscreenOnce = false;
    data.fullscreenHeld = false;
    if (WebIsFullscreen()) WebExitFullscreen();
}

bool PlatformDisplayModeInForce() { return GetBackendData().fullscreenHeld && WebIsFullscreen(); }

void PlatformShowCursor(bool show) {
    BackendData& data = GetBackendData();
    data.cursorHidden += show ? -1 : 1;
    WebSetCursorHidden(data.cursorHidden > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) {
    BackendData& data = GetBackendData();
    if (!window || window != data.window.get()) return nullptr;
    window->dcTaken = true;
    return &window->dc;
}

bool PlatformReleaseDc(WindowHandle window, DcHandle dc) {
    BackendData& data = GetBackendData();
    if (!window || window != data.window.get() || dc != &window->dc || !window->dcTaken) return false;
    window->dcTaken = false;
    return true;
}

// One format: RGB with a depth buffer, double-buffered (the browser presents).
int PlatformChoosePixelFormat(DcHandle dc, const PixelFormatRequest* request) {
    if (!dc || !request || !request->supportOpenGl || !request->rgba || request->colorBits > 32 ||
        request->stencilBits > 0 || request->accumBits > 0 || request->auxBuffers > 0)
        return 0;
    return 1;
}

bool PlatformSetPixelFormat(DcHandle dc, int format, const PixelFormatRequest*) {
    if (!dc || format != 1) return false;
    dc->pixelFormat = format;
    return true;
}

GlContextHandle PlatformCreateGlContext(DcHandle dc) {
    BackendData& data = GetBackendData();
    if (!dc || dc->pixelFormat == 0 || dc->window != data.window.get()) return nullptr;
    // The page makes the first window's context while the question waits,
    // with the same attributes (site/scene-canvas.js); a second request for
    // a canvas's context gets the one it has.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    WebFillGlContextAttributes(&attributes);
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    // Our GL layer uses plain WebGL 1; asking the browser for each of its
    // extensions would only lengthen the start (about 25 ms in software).
    attributes.enableExtensionsByDefault = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = emscripten_webgl_create_context("#scene", &attributes);
    if (webgl <= 0) return nullptr;
    // Our GL state is made over the context that is current; the program
    // makes its context current itself afterwards.
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
    Gl11Context* gl = nullptr;
    if (emscripten_webgl_make_context_current(webgl) == EMSCRIPTEN_RESULT_SUCCESS &&
        !emscripten_is_webgl_context_lost(webgl))
        gl = Gl11CreateContext();
    emscripten_webgl_make_context_current(previous);
    if (!gl) {
        emscripten_webgl_destroy_context(webgl);
        return nullptr;
    }
    data.contexts.push_back(
        std::unique_ptr<PlatformGlContext>(new PlatformGlContext{webgl, gl, false, false}));
    return data.contexts.back().get();
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    BackendData& data = GetBackendData();
    Gl11Flush();  // the held draws belong to the context current until now
    if (!dc && !context) {
        Gl11MakeCurrent(nullptr);
        return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    if (!dc || !context || dc->window != data.window.get()) return false;
    if (emscripten_webgl_make_context_current(context->webgl) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    Gl11MakeCurrent(context->gl);
    return true;
}

bool PlatformDeleteGlContext(GlContextHandle context) {
    auto& contexts = GetBackendData().contexts;
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        if (it->get() != context) continue;
        // The GL layer frees its WebGL objects in its own context (a lost
        // one took them with it).
        EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
        emscripten_webgl_make_context_current(context->webgl);
        Gl11DeleteContext(context->gl);
        // Browsers keep only a few WebGL contexts: this one goes at once,
        // not when its canvas is collected (a lost one is gone already).
        if (!context->lost || context->givenBack) WebLoseContext();
        emscripten_webgl_make_context_current(previous == context->webgl ? 0 : previous);
        emscripten_webgl_destroy_context(context->webgl);
        contexts.erase(it);
        if (contexts.empty()) {
            GetBackendData().waitingForContext = false;
            WebReleaseGlNames();
        }
        return true;
    }
    return false;
}

void PlatformSwapBuffers(DcHandle dc) {
    // The browser shows what was drawn once the program gives the page back;
    // the GL layer's held draws go first.
    Gl11Flush();
    bool drawn = false;
    for (auto& context : GetBackendData().contexts) drawn = drawn || !context->lost;
    WebPresentFrame(dc && drawn ? 1 : 0);
}
