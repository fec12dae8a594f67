// The SDL2 backend: the real program on Linux. Each step of opening the
// scene window maps onto SDL, and each keeps a failure of its own; SDL's
// events are translated into the window messages the program knows
// (sdl_events.h). What the backend remembers lives in one record,
// GetBackendData(). The first question's box is shown from a process of
// the program's own (box_process.h) while the program's thread starts the
// video, makes the scene's GL context for a hidden window
// (prepared_context.h), which the scene's window takes after the answer, and
// records the verse's glyph lists in it once the start-up worker has the face.
//
// Supported: every facility of the seam: SDL windows (on X11, with Xlib for
//   the full-screen switches SDL leaves slow), the first display's modes,
//   GL contexts through SDL (GLX), SDL message boxes (stderr without a
//   display), outline glyphs from FreeType and fontconfig, JPEG pictures
//   through libjpeg-turbo, POSIX data files, the shared mixer on SDL audio;
//   stop signals end the program in order (stop_signals.h).
// Not supported: window frames (the window manager draws them outside the
//   client area, so PlatformAdjustWindowRect changes nothing); character
//   messages (PlatformTranslateMessage makes none); displays but the first;
//   picture formats but JPEG.
#include <SDL.h>
#include <X11/Xlib.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "platform/linux/startup_work.h"
#include "platform/platform.h"
#include "platform/sdl/box_process.h"
#include "platform/sdl/gl_window.h"
#include "platform/sdl/prepared_context.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/stop_signals.h"
#include "platform/sdl/window_icon.h"
#include "platform/sdl/x_error_trap.h"
#include "platform/shared/picture_bitmap.h"

struct PlatformInstance {
    int unused;
};

struct PlatformDc {
    struct PlatformWindow* window;
    FontHandle font;
    int pixelFormat;  // 0 until set
};

struct PlatformWindow {
    SDL_Window* sdl;
    std::string className;
    std::string title;
    WindowStyle style;
    int depthBits;  // what the window's visual offers
    PlatformDc dc;  // one device context for the window's life
    bool dcTaken;
};

struct PlatformGlContext {
    SDL_GLContext sdl;
    int swaps;  // buffer swaps presented while this context was current
};

namespace {

struct BackendData {
    PlatformInstance instance{};
    std::map<std::string, WindowProc> classes;
    bool videoStarted = false;
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::vector<std::unique_ptr<PlatformGlContext>> contexts;
    std::deque<WindowMessage> posted;
    bool modeRequested = false;
    SDL_DisplayMode requestedMode{};
    int cursorHidden = 0;
};

BackendData& GetBackendData() {
    static BackendData data;
    return data;
}

PlatformWindow* FindWindow(Uint32 id) {
    for (auto& window : GetBackendData().windows)
        if (SDL_GetWindowID(window->sdl) == id) return window.get();
    return nullptr;
}

PlatformWindow* NewestWindow() {
    return GetBackendData().windows.empty() ? nullptr : GetBackendData().windows.back().get();
}

bool Owns(const PlatformWindow* window) {
    for (auto& owned : GetBackendData().windows)
        if (owned.get() == window) return true;
    return false;
}

intptr_t Send(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto found = GetBackendData().classes.find(window->className);
    if (found == GetBackendData().classes.end()) return 0;
    return found->second(window, message, wParam, lParam);
}

bool VideoIsReal() {
    // Without a display SDL quietly falls back to an invisible driver; this
    // program needs a real screen unless a driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    if (std::getenv("SDL_VIDEODRIVER")) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

// Starts SDL's video once; with onlyDriver, that driver or none (SDL would
// otherwise go on to the next driver it knows, down to an invisible one).
bool StartVideo(const char* onlyDriver = nullptr) {
    if (GetBackendData().videoStarted) return true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // A full-screen window that only loses the focus (to one of our own
    // notices, or Alt-Tab) stays up, in its mode, and goes on drawing; SDL's
    // default would minimise it and put the desktop mode back.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Stop signals are taken by our own watcher (stop_signals.h), which also
    // reaches the program while a notice is open.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    StartStopSignalWatch();
    // The X window class is what the desktop entry's StartupWMClass names, so
    // it must not follow the executable's file name. SDL 2.26 takes it only
    // from this environment variable (no hint); a class set by the user wins.
    setenv("SDL_VIDEO_X11_WMCLASS", "solvinter", 0);
    if (onlyDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, onlyDriver);
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (onlyDriver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) return false;
    SDL_DisableScreenSaver();
    SDL_StopTextInput();
    GetBackendData().videoStarted = true;
    std::atexit(SDL_Quit);
    return true;
}

// Translates one SDL event through the tables of sdl_events.h; false when it
// means nothing to the program or names no window of ours.
bool Translate(const SDL_Event& event, WindowMessage* message) {
    if (!SdlEventRow(event)) return false;
    Uint32 id = SdlEventWindowId(event);
    PlatformWindow* named = id ? FindWindow(id) : nullptr;
    bool minimised = named && (SDL_GetWindowFlags(named->sdl) & SDL_WINDOW_MINIMIZED);
    TranslatedEvent translated;
    if (!TranslateSdlEvent(event, minimised, &translated)) return false;
    PlatformWindow* window = named;
    if (translated.target == EventTarget::NewestWindow ||
        (translated.target == EventTarget::KeyWindow && !window))
        window = NewestWindow();
    if (!window) return false;
    *message = {window, translated.message, translated.wParam, translated.lParam};
    return true;
}

// SDL's X11 backend, asked to switch a window that is on the screen into or
// out of full screen, waits up to 100 ms for a window manager to move and
// resize it, and the whole 100 ms when none does (or the window is already
// in place). For a window that is off the screen it only writes the window's
// state, which a window manager reads when the window is mapped. So the
// switches are made while the window is off the screen.

// The unmapping and the focus loss of taking a window off the screen.
Bool IsWithdrawalOf(Display*, XEvent* event, XPointer window) {
    Window xwindow = *reinterpret_cast<Window*>(window);
    return (event->type == UnmapNotify && event->xunmap.window == xwindow) ||
           (event->type == FocusOut && event->xfocus.window == xwindow);
}

Bool IsMapOf(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<Window*>(window);
}

// Takes the window off the screen. SDL never sees it go: it would read the
// unmapping as the window being hidden, and the focus loss of a full-screen
// window as a reason to minimise it, and leave full screen either way.
void WithdrawFromScreen(Display* display, Window xwindow) {
    XWithdrawWindow(display, xwindow, DefaultScreen(display));
    XSync(display, False);
    XEvent event;
    while (XCheckIfEvent(display, &event, IsWithdrawalOf, reinterpret_cast<XPointer>(&xwindow))) {
    }
}

// Shows a full-screen window: first as the plain borderless window it was
// made as (SDL marks it shown), then off the screen for the mode switch, then
// back on, now full screen. Like SDL's own showing, waits until it is mapped.
void ShowInFullScreen(SDL_Window* sdl) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (!X11Handles(sdl, &display, &xwindow)) {
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);
        SDL_ShowWindow(sdl);
        return;
    }
    SDL_ShowWindow(sdl);
    WithdrawFromScreen(display, xwindow);
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);
    XMapRaised(display, xwindow);
    XEvent event;
    XIfEvent(display, &event, IsMapOf, reinterpret_cast<XPointer>(&xwindow));
}

// Leaves full screen, which puts the desktop mode back, with the window off
// the screen first: it is being closed anyway.
void LeaveFullScreen(SDL_Window* sdl) {
    Display* display = nullptr;
    Window xwindow = 0;
    if (X11Handles(sdl, &display, &xwindow)) WithdrawFromScreen(display, xwindow);
    SDL_SetWindowFullscreen(sdl, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() {
    // The program's first call into the seam, before any thread exists.
    StartStopSignalWatch();
    return &GetBackendData().instance;
}

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle) {
    if (GetBackendData().classes.count(className)) return false;
    if (!StartVideo()) return false;
    GetBackendData().classes[className] = proc;
    return true;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle) {
    // A context prepared for a window that was never made goes with the
    // class.
    DropPreparedGlContext();
    return GetBackendData().classes.erase(className) == 1;
}

// The window manager draws its frame outside the client area SDL is given,
// so the outer size the program works with is the client size.
void PlatformAdjustWindowRect(WindowRect*, WindowStyle) {}

int PlatformScreenWidth() {
    SDL_DisplayMode mode;
    if (!GetBackendData().videoStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.w;
}

int PlatformScreenHeight() {
    SDL_DisplayMode mode;
    if (!GetBackendData().videoStarted || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return mode.h;
}

namespace {

// The program's icon on the window (_NET_WM_ICON on X11), for taskbars and
// window switchers. A window without it still works.
void SetWindowIcon(SDL_Window* window) {
    // Decoded once: every switch between full screen and window makes a new
    // window, and the picture never changes.
    static IconPixels icon;
    static const bool decoded = DecodeWindowIcon(&icon);
    if (!decoded) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                                  int width, int height, InstanceHandle) {
    PrepareSceneFilesAgain();
    if (!GetBackendData().videoStarted || !VideoIsReal() || !GetBackendData().classes.count(className)) {
        if (GetBackendData().videoStarted && !VideoIsReal())
            std::fprintf(stderr, "solvinter: no display to open a window on\n");
        return nullptr;
    }
    Uint32 flags = 0;
    if (style == WindowStyleFullscreen) {
        // Made as a borderless window over the screen; showing it switches
        // it to full screen (ShowInFullScreen).
        flags |= SDL_WINDOW_BORDERLESS;
        x = 0;
        y = 0;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    // The first GL window also loads the GL driver and tries a context; an X
    // error on the way (no usable driver) fails the creation. When that was
    // the window prepared while the question waited, this one fails for it.
    int depth = 0;
    int xError = PreparedWindowXError();
    SDL_Window* sdl = xError ? nullptr : CreateGlWindow(title, x, y, width, height, flags, &depth, &xError);
    if (xError) {
        std::fprintf(stderr, "solvinter: X error %d while creating the GL window\n", xError);
        return nullptr;
    }
    if (!sdl) return nullptr;
    SetWindowIcon(sdl);
    if (style == WindowStyleFullscreen && GetBackendData().modeRequested)
        SDL_SetWindowDisplayMode(sdl, &GetBackendData().requestedMode);
    auto window = std::make_unique<PlatformWindow>();
    window->sdl = sdl;
    window->className = className;
    window->title = title;
    window->style = style;
    window->depthBits = depth;
    window->dc = PlatformDc{window.get(), nullptr, 0};
    window->dcTaken = false;
    GetBackendData().windows.push_back(std::move(window));
    return GetBackendData().windows.back().get();
}

bool PlatformDestroyWindow(WindowHandle window) {
    if (!Owns(window)) return false;
    SDL_DestroyWindow(window->sdl);
    auto& windows = GetBackendData().windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it->get() == window) {
            windows.erase(it);
            break;
        }
    }
    return true;
}

void PlatformShowWindow(WindowHandle window) {
    if (window->style == WindowStyleFullscreen && GetBackendData().modeRequested) {
        ShowInFullScreen(window->sdl);
    } else {
        SDL_ShowWindow(window->sdl);
    }
    // As on the desktop the program was written for, showing delivers the
    // activation and the client size at once, before the call returns.
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window->sdl, &width, &height);
    Send(window, MessageActivate, 1, 0);
    Send(window, MessageSize, 0, (static_cast<intptr_t>(height & 0xFFFF) << 16) | (width & 0xFFFF));
}

void PlatformSetForegroundWindow(WindowHandle window) { SDL_RaiseWindow(window->sdl); }

void PlatformSetFocus(WindowHandle window) { SDL_SetWindowInputFocus(window->sdl); }

void PlatformSetWindowTitle(WindowHandle window, const char* title) {
    if (!window || !Owns(window) || window->title == title) return;
    window->title = title;
    SDL_SetWindowTitle(window->sdl, title);
}

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    // A stop signal ends the loop as a quit message would, so the shutdown
    // runs in order and the desktop mode comes back; the status tells that a
    // signal ended the run, as a shell reports it (128 + its number).
    if (int signalNumber = PendingStopSignal()) {
        *message = {nullptr, MessageQuit, static_cast<uintptr_t>(128 + signalNumber), 0};
        return true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (Translate(event, message)) return true;
    }
    if (!GetBackendData().posted.empty()) {
        *message = GetBackendData().posted.front();
        GetBackendData().posted.pop_front();
        return true;
    }
    return false;
}

void PlatformTranslateMessage(const WindowMessage*) {}

intptr_t PlatformDispatchMessage(const WindowMessage* message) {
    if (!message->window || !Owns(message->window)) return 0;
    return Send(message->window, message->message, message->wParam, message->lParam);
}

intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
    if (message == MessageSysKeyDown && wParam == KeyF1 + 3 && (SDL_GetModState() & KMOD_ALT)) {
        return Send(window, MessageSysCommand, SysCommandClose, 0);  // Alt+F4
    }
    if (message == MessageSysCommand && wParam == SysCommandClose) {
        return Send(window, MessageClose, 0, 0);
    }
    return 0;
}

void PlatformPostQuitMessage(int exitCode) {
    GetBackendData().posted.push_back({nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0});
}

// ---------------------------------------------------------------------------
// Display mode and cursor

bool PlatformChangeDisplayMode(int width, int height, int bits) {
    if (!GetBackendData().videoStarted || !VideoIsReal()) return false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
        // X servers report 32-bit modes as 24 bits of colour.
        int modeBits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        if (mode.w == width && mode.h == height && modeBits >= 24 && modeBits <= bits) {
            GetBackendData().requestedMode = mode;
            GetBackendData().modeRequested = true;
            return true;
        }
    }
    return false;
}

bool PlatformDisplayModeInForce() {
    if (!GetBackendData().modeRequested) return false;
    // SDL sets the mode when the full-screen window is shown and keeps the
    // display's mode as it was when the driver refuses it.
    SDL_DisplayMode current;
    if (SDL_GetCurrentDisplayMode(0, &current) != 0) return false;
    return current.w == GetBackendData().requestedMode.w && current.h == GetBackendData().requestedMode.h;
}

void PlatformRestoreDisplayMode() {
    // Leaving full screen puts the desktop mode back.
    for (auto& window : GetBackendData().windows) {
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN) LeaveFullScreen(window->sdl);
    }
    GetBackendData().modeRequested = false;
}

void PlatformShowCursor(bool show) {
    GetBackendData().cursorHidden += show ? -1 : 1;
    if (GetBackendData().videoStarted)
        SDL_ShowCursor(GetBackendData().cursorHidden > 0 ? SDL_DISABLE : SDL_ENABLE);
}

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) {
    if (!Owns(window)) return nullptr;
    window->dcTaken = true;
    return &window->dc;
}

bool PlatformReleaseDc(WindowHandle window, DcHandle dc) {
    if (!Owns(window) || dc != &window->dc || !window->dcTaken) return false;
    window->dcTaken = false;
    return true;
}

int PlatformChoosePixelFormat(DcHandle dc, const PixelFormatRequest* request) {
    if (!dc || !request->supportOpenGl || !request->rgba || !request->doubleBuffer ||
        request->colorBits > 32 || request->stencilBits > 0 || request->accumBits > 0)
        return 0;
    for (int i = 0; i < 3; ++i)
        if (depthChoices[i] == dc->window->depthBits) return i + 1;
    return 0;
}

bool PlatformSetPixelFormat(DcHandle dc, int format, const PixelFormatRequest*) {
    if (!dc || format < 1 || format > 3) return false;
    // As on the desktop, a window's format is set once.
    if (dc->pixelFormat != 0 && dc->pixelFormat != format) return false;
    if (depthChoices[format - 1] != dc->window->depthBits) return false;
    dc->pixelFormat = format;
    return true;
}

GlContextHandle PlatformCreateGlContext(DcHandle dc) {
    if (!dc || dc->pixelFormat == 0) return nullptr;
    SDL_GLContext sdl = TakePreparedGlContext(dc->window->sdl);
    if (!sdl) {
        Display* display = nullptr;
        Window xwindow = 0;
        X11Handles(dc->window->sdl, &display, &xwindow);
        BeginXErrorTrap();
        sdl = SDL_GL_CreateContext(dc->window->sdl);
        if (EndXErrorTrap(display) != 0 && sdl) {
            SDL_GL_DeleteContext(sdl);
            sdl = nullptr;
        }
    }
    if (!sdl) return nullptr;
    GetBackendData().contexts.push_back(std::make_unique<PlatformGlContext>(PlatformGlContext{sdl, 0}));
    return GetBackendData().contexts.back().get();
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    if (!dc && !context) return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    if (!dc || !context) return false;
    if (SDL_GL_MakeCurrent(dc->window->sdl, context->sdl) != 0) return false;
    PreparedContextBound(context->sdl, dc->window->sdl);
    // Pace frames by the display where the driver can.
    SDL_GL_SetSwapInterval(1);
    return true;
}

bool PlatformDeleteGlContext(GlContextHandle context) {
    auto& contexts = GetBackendData().contexts;
    for (auto it = contexts.begin(); it != contexts.end(); ++it) {
        if (it->get() == context) {
            ForgetGlyphListsAhead(context->sdl);
            SDL_GL_DeleteContext(context->sdl);
            PreparedContextDeleted(context->sdl);
            contexts.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

// A new context's start-up frees much of what it allocated: decoded
// pictures, outlines, the previous context's memory. The C library keeps
// freed blocks for reuse (and after the first large block is freed, serves
// later large blocks from that kept memory too), so each reopening left the
// process several megabytes larger. They are handed back once the scene runs:
// after the four loading bars and the first scene frame, at the next swap.
const int swapsUntilSceneRuns = 6;

void ReleaseFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Counts a presented frame of the current context; frees at the count above.
void CountSwap() {
    SDL_GLContext current = SDL_GL_GetCurrentContext();
    for (auto& context : GetBackendData().contexts) {
        if (context->sdl == current && ++context->swaps == swapsUntilSceneRuns) ReleaseFreedMemory();
    }
}

}  // namespace

void PlatformSwapBuffers(DcHandle dc) {
    // The loading bar presents between the start-up stages, before the loop
    // can see a stop signal: end there, with the desktop mode put back.
    if (int signalNumber = PendingStopSignal()) PlatformExitProcess(128 + signalNumber);
    if (dc && Owns(dc->window)) SDL_GL_SwapWindow(dc->window->sdl);
    CountSwap();
}

// ---------------------------------------------------------------------------
// Notices

namespace {

bool DisplayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Before the first question or notice that has to go to standard error: one
// line that says why, when no display is named at all.
void SayOnceThereIsNoDisplay() {
    static bool said = false;
    if (said) return;
    said = true;
    if (DisplayNamed()) return;
    std::fprintf(stderr,
                 "solvinter: no display: set DISPLAY or run it in an X11 or Wayland session; "
                 "its questions follow here\n");
}

// A box can fail on a display that works. SDL draws it in a child process
// with a connection of its own, and reports any failure there as its own
// failure: a server that refuses a new client for the moment (it has as many
// as it takes, or is too busy to answer in time), a connection lost while the
// box is up. So on a named display the box is tried again, with growing
// pauses, for about three seconds before the notice counts as failed.
const uint32_t boxRetryPausesMs[] = {200, 400, 800, 1600};

// While the first question waits: SDL's video, the GL driver and a context
// for the scene's window, which needs only the answer (prepared_context.h).
// Only on X11: a display that cannot take the program's connection now (it
// has as many clients as it takes) must not leave SDL on another driver; the
// video then starts as usual once the question is answered. Then, once the
// worker has the verse face, its lists are recorded in that context, so the
// verse's own lists need only call them; an answer that comes first ends the
// wait for the worker, and the lists are recorded after it, as always.
void PrepareSceneContext(const AnswerWait& answered) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && std::strcmp(asked, "x11") != 0) return;
    if (!StartVideo("x11")) return;
    PrepareGlContext();
    WorkInPreparedGlContext([&](SDL_GLContext context) { RecordSceneGlyphListsAhead(context, answered); });
}

// The box of the program's first question, before any window: shown from a
// process of our own while this thread prepares the scene's context. Any
// other box, or a first one that could not be shown that way, is SDL's call
// on this thread. True when it was shown this way, SDL's result in *shown.
bool ShowFirstQuestion(const SDL_MessageBoxData& box, int* pressed, int* shown) {
    static bool asked = false;
    if (asked || GetBackendData().videoStarted || box.numbuttons != 2 || !DisplayNamed()) return false;
    asked = true;
    BoxResult result;
    if (!ShowBoxWhileWorking(box, PrepareSceneContext, &result)) return false;
    *pressed = result.pressed;
    *shown = result.shown;
    if (result.shown != 0) SDL_SetError("%s", result.error.c_str());
    return true;
}

}  // namespace

NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons) {
    Uint32 flags = 0;
    switch (icon) {
        case NoticeIconError:
            flags = SDL_MESSAGEBOX_ERROR;
            break;
        case NoticeIconWarning:
            flags = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            flags = SDL_MESSAGEBOX_INFORMATION;
            break;
    }
    SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, NoticeYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, NoticeNo, "No"},
    };
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, NoticeOk, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = flags;
    // A full-screen scene would cover a box of its own: the box is made its
    // transient, which window managers keep above it. It stays modal to
    // nothing but the program's thread, as a box with no owner is.
    box.window = nullptr;
    for (auto& window : GetBackendData().windows) {
        Uint32 windowFlags = SDL_GetWindowFlags(window->sdl);
        if ((windowFlags & SDL_WINDOW_FULLSCREEN) && (windowFlags & SDL_WINDOW_SHOWN))
            box.window = window->sdl;
    }
    box.title = caption;
    box.message = text;
    box.numbuttons = buttons == NoticeButtonsYesNo ? 2 : 1;
    box.buttons = buttons == NoticeButtonsYesNo ? yesNo : ok;
    int pressed = -1;
    // A stop signal ends the program whatever is on screen: before the box,
    // or by ending the box's process and then the program.
    SetNoticeOpen(true);
    if (int signalNumber = PendingStopSignal()) PlatformExitProcess(128 + signalNumber);
    int shown = 0;
    if (!ShowFirstQuestion(box, &pressed, &shown)) shown = SDL_ShowMessageBox(&box, &pressed);
    for (size_t retry = 0; shown != 0 && DisplayNamed() && retry < std::size(boxRetryPausesMs); ++retry) {
        SDL_Delay(boxRetryPausesMs[retry]);
        if (int signalNumber = PendingStopSignal()) PlatformExitProcess(128 + signalNumber);
        pressed = -1;
        shown = SDL_ShowMessageBox(&box, &pressed);
    }
    SetNoticeOpen(false);
    if (int signalNumber = PendingStopSignal()) PlatformExitProcess(128 + signalNumber);
    if (shown != 0) {
        // No box could be shown: the words still reach the user, and the
        // notice counts as failed (a question keeps its default answer). Nothing
        // is ever read back: standard input may be a pipe nobody writes to.
        if (DisplayNamed()) {
            std::fprintf(stderr, "solvinter: the display did not show a notice (%s); it follows here\n",
                         SDL_GetError());
        } else {
            SayOnceThereIsNoDisplay();
        }
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return NoticeFailed;
    }
    if (pressed < 0) return buttons == NoticeButtonsYesNo ? NoticeCancel : NoticeOk;
    return static_cast<NoticeAnswer>(pressed);
}

// ---------------------------------------------------------------------------
// Time and process

uint32_t PlatformTickCount() {
    static Uint64 start = SDL_GetTicks64();
    // Offset so that a run starts at a tick count well past 0, as a desktop's does.
    return static_cast<uint32_t>(SDL_GetTicks64() - start + 1000);
}

void PlatformSleep(uint32_t milliseconds) { SDL_Delay(milliseconds); }

void PlatformPrepareStartup() {
#ifdef __GLIBC__
    // One heap for every thread, set before the first thread starts. The C
    // library gives each thread that allocates a heap of its own, whose
    // freed blocks serve only that thread and whose free top the trim after
    // start-up does not give back: the music the start-up worker reads
    // (kept until the sound closes at Enter) and the pictures' bytes left
    // about 2 MB more resident after two switches than when the program's
    // thread made them. The program's threads seldom allocate at once.
    mallopt(M_ARENA_MAX, 1);
#endif
    // The worker is made once the stop signals have their watcher.
    StartStopSignalWatch();
    BeginStartupWork();
}

void PlatformExitProcess(int status) {
    PlatformRestoreDisplayMode();
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Fonts and bitmaps: the shared services, with the device context kept here.

FontHandle PlatformSelectFont(DcHandle dc, FontHandle font) {
    if (!dc) return nullptr;
    FontHandle previous = dc->font;
    dc->font = font;
    return previous;
}

bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    if (!dc || !dc->font) return false;
    // In the context prepared while the first question waited, the lists
    // may be there already (prepared_context.h).
    return BuildFontOutlineLists(dc->font, first, count, listBase, deviation, extrusion, format, metrics,
                                 SDL_GL_GetCurrentContext());
}

BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels) {
    return CreatePixelBitmap(width, height, pixels);
}

void PlatformDeleteBitmap(BitmapHandle bitmap) { DeletePixelBitmap(bitmap); }
