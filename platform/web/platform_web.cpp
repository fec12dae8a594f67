// The browser backend: the page's program, built with Emscripten. The page
// (site/index.html and its script, SolvinterPage) owns the DOM; this file
// keeps the page's handles in one place and maps each step of the scene
// window onto the page:
//
//   facility              | in the browser
//   ----------------------+-----------------------------------------------------------
//   window class, window  | one canvas#scene, 800 x 600 drawing buffer, scaled by CSS
//   messages and input    | key events -> Windows virtual-key codes (web_key_codes.h);
//                         | a double tap on a touch screen = Enter; a hidden page =
//                         | minimised; the browser leaving full screen by itself = Enter
//   display mode, cursor  | the Fullscreen API on the canvas's container; CSS cursor
//   GL context, swap      | WebGL 1 (no alpha, depth, no antialiasing) under our
//                         | OpenGL 1.1 layer (gl11/); a swap waits for the next
//                         | animation frame, or a timer while the page is hidden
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
#include <emscripten.h>
#include <emscripten/html5.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/web/gl11/gl11_context.h"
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
};

namespace {

// What the browser reports, as the page's script queues it (SolvinterPage.events).
enum BrowserEventKind {
    BrowserNone = 0,
    BrowserKeyDown = 1,
    BrowserKeyUp = 2,
    BrowserHidden = 3,
    BrowserVisible = 4,
    BrowserLeftFullscreen = 5,
    BrowserDoubleTap = 6,
};

// The page's handles and the message queues.
struct WebPage {
    PlatformInstance instance{};
    std::map<std::string, WindowProc> classes;
    std::unique_ptr<PlatformWindow> window;  // the canvas; there is one at most
    std::vector<std::unique_ptr<PlatformGlContext>> contexts;
    std::deque<WindowMessage> ready;      // translated, waiting to be taken
    std::deque<WindowMessage> afterIdle;  // key-ups held back until the loop has had an idle pass
    std::deque<WindowMessage> posted;     // quit messages, taken after the page's events
    bool keyDownSinceIdle[256] = {};
    bool fullscreenHeld = false;  // from an accepted mode change until it is put back
    int cursorHidden = 0;
    std::string title;
};

WebPage page;

EM_JS(int, WebCreateCanvas, (int width, int height), { return SolvinterPage.createCanvas(width, height); });
EM_JS(void, WebShowCanvas, (), { SolvinterPage.showCanvas(); });
EM_JS(void, WebRemoveCanvas, (), { SolvinterPage.removeCanvas(); });
EM_JS(void, WebSetTitle, (const char* title), { document.title = UTF8ToString(title); });
EM_JS(int, WebPageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(int, WebScreenSide, (int height), { return height ? screen.height : screen.width; });
EM_JS(void, WebSetCursorHidden, (int hidden), { SolvinterPage.setCursorHidden(hidden != 0); });
EM_JS(int, WebIsFullscreen, (), { return SolvinterPage.isFullscreen() ? 1 : 0; });
EM_ASYNC_JS(int, WebEnterFullscreen, (), { return (await SolvinterPage.enterFullscreen()) ? 1 : 0; });
EM_ASYNC_JS(void, WebExitFullscreen, (), { await SolvinterPage.exitFullscreen(); });
EM_ASYNC_JS(void, WebPresentFrame, (), { await SolvinterPage.presentFrame(); });
EM_JS(void, WebLoseContext, (), { SolvinterPage.loseContext(); });

// The next event the page has queued: its kind, and for keys the key's name,
// where it is and whether Alt was held.
EM_JS(int, WebTakeEvent, (char* key, int keySize, char* code, int codeSize, int* alt), {
    const event = SolvinterPage.events.shift();
    if (!event) return 0;
    stringToUTF8(event.key || "", key, keySize);
    stringToUTF8(event.code || "", code, codeSize);
    HEAP32[alt >> 2] = event.alt ? 1 : 0;
    return event.kind;
});

intptr_t Send(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto found = page.classes.find(window->className);
    if (found == page.classes.end()) return 0;
    return found->second(window, message, wParam, lParam);
}

void Queue(unsigned message, uintptr_t wParam) {
    page.ready.push_back({page.window.get(), message, wParam, 0});
}

// A key pressed and released at once (a tap, or the browser's own Escape):
// the release waits for an idle pass, so the loop sees the key down once.
void QueueKeyPress(unsigned key) {
    Queue(MessageKeyDown, key);
    page.afterIdle.push_back({page.window.get(), MessageKeyUp, key, 0});
}

void QueueKey(bool down, unsigned key, bool alt) {
    if (key == 0 || key > 255) return;
    // As on the desktop, keys held with Alt, and F10, are system keys.
    bool system = alt || key == KeyF10;
    unsigned message =
        down ? (system ? MessageSysKeyDown : MessageKeyDown) : (system ? MessageSysKeyUp : MessageKeyUp);
    if (down) {
        page.keyDownSinceIdle[key] = true;
        Queue(message, key);
    } else if (page.keyDownSinceIdle[key]) {
        // The browser hands over a whole frame's keys at once: a key pressed
        // and released within one frame still counts once.
        page.afterIdle.push_back({page.window.get(), message, key, 0});
    } else {
        Queue(message, key);
    }
}

// Takes one event from the page and queues its messages; false when none is left.
bool TakeBrowserEvent() {
    char key[32];
    char code[32];
    int alt = 0;
    int kind = WebTakeEvent(key, sizeof key, code, sizeof code, &alt);
    if (kind == BrowserNone) return false;
    if (!page.window) return true;  // nothing to tell yet
    switch (kind) {
        case BrowserKeyDown:
        case BrowserKeyUp:
            QueueKey(kind == BrowserKeyDown, WebVirtualKey(key, code), alt != 0);
            break;
        case BrowserHidden:
            Queue(MessageActivate, 1u << 16);  // inactive and minimised
            break;
        case BrowserVisible:
            Queue(MessageActivate, 1);
            break;
        case BrowserLeftFullscreen:
            // The browser's own Escape, which the page never sees: the
            // program switches to its window as on Enter.
            if (page.fullscreenHeld && !WebIsFullscreen()) QueueKeyPress(KeyEnter);
            break;
        case BrowserDoubleTap:
            QueueKeyPress(KeyEnter);
            break;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() { return &page.instance; }

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle) {
    if (!className || !proc || page.classes.count(className)) return false;
    page.classes[className] = proc;
    return true;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle) {
    return className && page.classes.erase(className) == 1;
}

// The page draws no frame around the canvas.
void PlatformAdjustWindowRect(WindowRect*, WindowStyle) {}

int PlatformScreenWidth() { return WebScreenSide(0); }

int PlatformScreenHeight() { return WebScreenSide(1); }

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle, int, int, int width,
                                  int height, InstanceHandle) {
    if (!className || page.window || !page.classes.count(className) || width <= 0 || height <= 0)
        return nullptr;
    if (!WebCreateCanvas(width, height)) return nullptr;
    page.window.reset(new PlatformWindow{className, width, height, PlatformDc{}, false});
    page.window->dc = PlatformDc{page.window.get(), 0};
    PlatformSetWindowTitle(page.window.get(), title);
    return page.window.get();
}

bool PlatformDestroyWindow(WindowHandle window) {
    if (!window || window != page.window.get()) return false;
    WebRemoveCanvas();
    page.window.reset();
    page.ready.clear();
    page.afterIdle.clear();
    return true;
}

void PlatformShowWindow(WindowHandle window) {
    if (!window || window != page.window.get()) return;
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
    if (!window || window != page.window.get() || !title || page.title == title) return;
    page.title = title;
    WebSetTitle(title);
}

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    for (;;) {
        if (!page.ready.empty()) {
            *message = page.ready.front();
            page.ready.pop_front();
            return true;
        }
        if (!TakeBrowserEvent()) break;
    }
    if (!page.posted.empty()) {
        *message = page.posted.front();
        page.posted.pop_front();
        return true;
    }
    // The loop's idle pass follows: the held releases come after it.
    for (bool& held : page.keyDownSinceIdle) held = false;
    for (const WindowMessage& held : page.afterIdle) page.ready.push_back(held);
    page.afterIdle.clear();
    return false;
}

void PlatformTranslateMessage(const WindowMessage*) {}

intptr_t PlatformDispatchMessage(const WindowMessage* message) {
    if (!message->window || message->window != page.window.get()) return 0;
    return Send(message->window, message->message, message->wParam, message->lParam);
}

intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
    if (window && message == MessageSysCommand && wParam == SysCommandClose)
        return Send(window, MessageClose, 0, 0);
    return 0;
}

void PlatformPostQuitMessage(int exitCode) {
    page.posted.push_back({nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0});
}

// ---------------------------------------------------------------------------
// Display mode and cursor

// Full screen in a browser is the canvas's container filling the screen, the
// canvas scaled to fit; the browser allows it only just after a click or a
// key, and a refusal is a mode the display does not offer.
bool PlatformChangeDisplayMode(int width, int height, int bits) {
    if (width <= 0 || height <= 0 || bits > 32) return false;
    if (!WebEnterFullscreen()) return false;
    page.fullscreenHeld = true;
    return true;
}

void PlatformRestoreDisplayMode() {
    page.fullscreenHeld = false;
    if (WebIsFullscreen()) WebExitFullscreen();
}

bool PlatformDisplayModeInForce() { return page.fullscreenHeld && WebIsFullscreen(); }

void PlatformShowCursor(bool show) {
    page.cursorHidden += show ? -1 : 1;
    WebSetCursorHidden(page.cursorHidden > 0 ? 1 : 0);
}

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) {
    if (!window || window != page.window.get()) return nullptr;
    window->dcTaken = true;
    return &window->dc;
}

bool PlatformReleaseDc(WindowHandle window, DcHandle dc) {
    if (!window || window != page.window.get() || dc != &window->dc || !window->dcTaken) return false;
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
    if (!dc || dc->pixelFormat == 0 || dc->window != page.window.get()) return nullptr;
    // The page makes the first window's context while the question waits,
    // with these attributes (MakeReadyCanvas in solvinter-page.js); a second
    // request for a canvas's context gets the one it has.
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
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
    page.contexts.push_back(std::unique_ptr<PlatformGlContext>(new PlatformGlContext{webgl, gl}));
    return page.contexts.back().get();
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    Gl11Flush();  // the held draws belong to the context current until now
    if (!dc && !context) {
        Gl11MakeCurrent(nullptr);
        return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    if (!dc || !context || dc->window != page.window.get()) return false;
    if (emscripten_webgl_make_context_current(context->webgl) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    Gl11MakeCurrent(context->gl);
    return true;
}

bool PlatformDeleteGlContext(GlContextHandle context) {
    auto& contexts = page.contexts;
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        if (it->get() != context) continue;
        // The GL layer frees its WebGL objects in its own context.
        EMSCRIPTEN_WEBGL_CONTEXT_HANDLE previous = emscripten_webgl_get_current_context();
        emscripten_webgl_make_context_current(context->webgl);
        Gl11DeleteContext(context->gl);
        // Browsers keep only a few WebGL contexts: this one goes at once,
        // not when its canvas is collected.
        WebLoseContext();
        emscripten_webgl_make_context_current(previous == context->webgl ? 0 : previous);
        emscripten_webgl_destroy_context(context->webgl);
        contexts.erase(it);
        return true;
    }
    return false;
}

void PlatformSwapBuffers(DcHandle) {
    // The browser shows what was drawn once the program gives the page back;
    // the GL layer's held draws go first.
    Gl11Flush();
    WebPresentFrame();
}
