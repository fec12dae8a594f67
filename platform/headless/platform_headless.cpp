// The headless backend: the whole seam without a display. GL renders for real
// into OSMesa buffers; everything else is recorded, scripted or made to fail
// on demand through headless.h.
#include "platform/headless/headless.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "platform/linux/glyph_outlines.h"
#include "platform/linux/startup_work.h"
#include "platform/shared/picture_bitmap.h"

struct PlatformInstance {
    int unused;
};

struct PlatformWindow {
    std::string className;
    std::string title;
    WindowStyle style;
    int x, y, width, height;  // outer
    int clientWidth, clientHeight;
    bool visible;
};

struct PlatformDc {
    PlatformWindow* window;
    int pixelFormat;
    FontHandle font;
};

struct PlatformGlContext {
    OSMesaContext context;
    int width, height;
    std::vector<unsigned char> buffer;
};

namespace {

// The frame a windowed window gets around its client area.
const int frameSide = 8;
const int frameTop = 31;

struct ScriptedMessage {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct FailSwitch {
    int onCall = -1;  // -1: never, 0: always, n: the nth call
    int calls = 0;
};

struct HeadlessState {
    PlatformInstance instance{};
    std::map<std::string, WindowProc> classes;
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::vector<std::unique_ptr<PlatformDc>> dcs;
    std::vector<std::unique_ptr<PlatformGlContext>> contexts;
    PlatformGlContext* current = nullptr;
    PlatformWindow* newestWindow = nullptr;

    std::deque<WindowMessage> queue;
    std::multimap<int, ScriptedMessage> script;
    std::function<void(int)> idleHook;
    int idlePasses = 0;
    int hookedPass = -1;
    int idlePassLimit = 2000;

    FailSwitch fails[HeadlessStepCount];
    std::deque<NoticeAnswer> noticeAnswers;
    std::vector<HeadlessNotice> notices;
    bool echoNotices = false;
    std::vector<std::string> log;

    uint32_t tick = 0;
    int sleepAdvance = -1;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool modeChanged = false;
    int cursorHidden = 0;

    int presentCount = 0;
    HeadlessFrame lastPresented;
    std::function<void(int)> presentHook;

    bool startupWork = true;
};

HeadlessState& State() {
    static HeadlessState state;
    return state;
}

void Log(const std::string& entry) { State().log.push_back(entry); }

bool Fails(HeadlessStep step) {
    FailSwitch& fail = State().fails[step];
    ++fail.calls;
    return fail.onCall == 0 || fail.calls == fail.onCall;
}

template <typename T>
bool Owns(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (const auto& owned : list)
        if (owned.get() == item) return true;
    return false;
}

template <typename T>
void Drop(std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            list.erase(it);
            return;
        }
    }
}

intptr_t SendToWindow(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto found = State().classes.find(window->className);
    if (found == State().classes.end()) return 0;
    return found->second(window, message, wParam, lParam);
}

void DeliverScriptFor(int idlePass) {
    HeadlessState& s = State();
    auto range = s.script.equal_range(idlePass);
    for (auto it = range.first; it != range.second; ++it) {
        s.queue.push_back({s.newestWindow, it->second.message, it->second.wParam, it->second.lParam});
    }
    s.script.erase(range.first, range.second);
}

void DestroyContext(PlatformGlContext* context) {
    if (State().current == context) {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        State().current = nullptr;
    }
    OSMesaDestroyContext(context->context);
}

}  // namespace

// ---------------------------------------------------------------------------
// Controls

void HeadlessReset() {
    HeadlessState& s = State();
    for (auto& context : s.contexts) DestroyContext(context.get());
    s.contexts.clear();
    s.dcs.clear();
    s.windows.clear();
    s.classes.clear();
    s.current = nullptr;
    s.newestWindow = nullptr;
    s.queue.clear();
    s.script.clear();
    s.idleHook = nullptr;
    s.idlePasses = 0;
    s.hookedPass = -1;
    s.idlePassLimit = 2000;
    for (FailSwitch& fail : s.fails) fail = FailSwitch{};
    s.noticeAnswers.clear();
    s.notices.clear();
    s.echoNotices = false;
    s.log.clear();
    s.tick = 0;
    s.sleepAdvance = -1;
    s.screenWidth = 1024;
    s.screenHeight = 768;
    s.modeChanged = false;
    s.cursorHidden = 0;
    s.presentCount = 0;
    s.lastPresented = HeadlessFrame{};
    s.presentHook = nullptr;
    // A worker of an earlier test never runs into the next one.
    EndStartupWork();
    s.startupWork = true;
}

void HeadlessSetStartupWork(bool on) { State().startupWork = on; }

void HeadlessFailStep(HeadlessStep step, int onCall) {
    State().fails[step].onCall = onCall;
    State().fails[step].calls = 0;
}

void HeadlessScriptMessage(int beforeIdlePass, unsigned message, uintptr_t wParam, intptr_t lParam) {
    State().script.insert({beforeIdlePass, {message, wParam, lParam}});
}

void HeadlessScriptKeyDown(int beforeIdlePass, unsigned key) {
    HeadlessScriptMessage(beforeIdlePass, MessageKeyDown, key, 1);
}

void HeadlessScriptKeyUp(int beforeIdlePass, unsigned key) {
    HeadlessScriptMessage(beforeIdlePass, MessageKeyUp, key, 1);
}

void HeadlessSetIdleHook(std::function<void(int)> hook) { State().idleHook = std::move(hook); }
void HeadlessSetIdlePassLimit(int passes) { State().idlePassLimit = passes; }
int HeadlessIdlePassCount() { return State().idlePasses; }
void HeadlessQueueNoticeAnswer(NoticeAnswer answer) { State().noticeAnswers.push_back(answer); }
const std::vector<HeadlessNotice>& HeadlessNotices() { return State().notices; }
void HeadlessEchoNotices(bool echo) { State().echoNotices = echo; }
const std::vector<std::string>& HeadlessCallLog() { return State().log; }

int HeadlessCountCalls(const std::string& prefix) {
    int count = 0;
    for (const std::string& entry : State().log)
        if (entry.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
}

void HeadlessSetTick(uint32_t tick) { State().tick = tick; }
void HeadlessSetSleepAdvance(int milliseconds) { State().sleepAdvance = milliseconds; }

void HeadlessSetScreenSize(int width, int height) {
    State().screenWidth = width;
    State().screenHeight = height;
}

bool HeadlessDisplayModeChanged() { return State().modeChanged; }
int HeadlessCursorHidden() { return State().cursorHidden; }
int HeadlessLiveWindows() { return static_cast<int>(State().windows.size()); }
int HeadlessLiveContexts() { return static_cast<int>(State().contexts.size()); }

std::string HeadlessWindowTitle() {
    return State().newestWindow ? State().newestWindow->title : std::string();
}

int HeadlessPresentCount() { return State().presentCount; }
const HeadlessFrame& HeadlessLastPresented() { return State().lastPresented; }
void HeadlessSetPresentHook(std::function<void(int)> hook) { State().presentHook = std::move(hook); }

HeadlessFrame HeadlessReadBuffer() {
    HeadlessFrame frame;
    PlatformGlContext* context = State().current;
    if (!context) return frame;
    glFinish();
    frame.width = context->width;
    frame.height = context->height;
    frame.rgba = context->buffer;
    return frame;
}

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() { return &State().instance; }

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle) {
    Log(std::string("RegisterClass ") + className);
    if (Fails(HeadlessRegisterClass)) return false;
    // As on Windows, a class name can be registered only once.
    if (State().classes.count(className)) return false;
    State().classes[className] = proc;
    return true;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle) {
    Log(std::string("UnregisterClass ") + className);
    if (Fails(HeadlessUnregisterClass)) return false;
    return State().classes.erase(className) == 1;
}

void PlatformAdjustWindowRect(WindowRect* rect, WindowStyle style) {
    if (style == WindowStyleFullscreen) return;
    rect->left -= frameSide;
    rect->right += frameSide;
    rect->top -= frameTop;
    rect->bottom += frameSide;
}

int PlatformScreenWidth() { return State().screenWidth; }
int PlatformScreenHeight() { return State().screenHeight; }

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                                  int width, int height, InstanceHandle) {
    PrepareScenePicturesAgain();
    char entry[160];
    std::snprintf(entry, sizeof entry, "CreateWindow %s %d,%d %dx%d",
                  style == WindowStyleFullscreen ? "fullscreen" : "windowed", x, y, width, height);
    Log(entry);
    if (Fails(HeadlessCreateWindow) || !State().classes.count(className)) return nullptr;
    auto window = std::make_unique<PlatformWindow>();
    window->className = className;
    window->title = title;
    window->style = style;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    bool framed = style == WindowStyleWindowed;
    window->clientWidth = framed ? width - 2 * frameSide : width;
    window->clientHeight = framed ? height - frameTop - frameSide : height;
    window->visible = false;
    State().newestWindow = window.get();
    State().windows.push_back(std::move(window));
    return State().newestWindow;
}

bool PlatformDestroyWindow(WindowHandle window) {
    Log("DestroyWindow");
    if (Fails(HeadlessDestroyWindow) || !Owns(State().windows, window)) return false;
    if (State().newestWindow == window) State().newestWindow = nullptr;
    Drop(State().windows, window);
    return true;
}

void PlatformShowWindow(WindowHandle window) {
    Log("ShowWindow");
    window->visible = true;
    SendToWindow(window, MessageActivate, 0, 0);
    SendToWindow(window, MessageSize, 0,
                 (static_cast<intptr_t>(window->clientHeight) << 16) | window->clientWidth);
}

void PlatformSetForegroundWindow(WindowHandle) { Log("SetForegroundWindow"); }
void PlatformSetFocus(WindowHandle) { Log("SetFocus"); }

void PlatformSetWindowTitle(WindowHandle window, const char* title) {
    Log(std::string("SetWindowTitle ") + title);
    if (window && Owns(State().windows, window)) window->title = title;
}

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    HeadlessState& s = State();
    if (s.queue.empty()) {
        // The hook sees each idle pass once, however many messages it queues.
        if (s.idleHook && s.hookedPass != s.idlePasses) {
            s.hookedPass = s.idlePasses;
            s.idleHook(s.idlePasses);
        }
        DeliverScriptFor(s.idlePasses);
        if (s.queue.empty() && s.idlePassLimit > 0 && s.idlePasses >= s.idlePassLimit && s.newestWindow) {
            s.queue.push_back({s.newestWindow, MessageClose, 0, 0});
        }
    }
    if (s.queue.empty()) {
        ++s.idlePasses;
        return false;
    }
    *message = s.queue.front();
    s.queue.pop_front();
    return true;
}

void PlatformTranslateMessage(const WindowMessage*) {}

intptr_t PlatformDispatchMessage(const WindowMessage* message) {
    if (!message->window || !Owns(State().windows, message->window)) return 0;
    return SendToWindow(message->window, message->message, message->wParam, message->lParam);
}

intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "DefWindowProc 0x%04x 0x%04lx", message,
                  static_cast<unsigned long>(wParam));
    Log(entry);
    // Default processing of the close command (the close box, Alt+F4).
    if (message == MessageSysCommand && wParam == SysCommandClose) SendToWindow(window, MessageClose, 0, 0);
    return 0;
}

void PlatformPostQuitMessage(int exitCode) {
    Log("PostQuitMessage");
    State().queue.push_back({nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0});
}

// ---------------------------------------------------------------------------
// Display mode and cursor

bool PlatformChangeDisplayMode(int width, int height, int bits) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "ChangeDisplayMode %dx%dx%d", width, height, bits);
    Log(entry);
    if (Fails(HeadlessDisplayMode)) return false;
    State().modeChanged = true;
    return true;
}

bool PlatformDisplayModeInForce() {
    Log("DisplayModeInForce");
    return State().modeChanged && !Fails(HeadlessDisplayModeInForce);
}

void PlatformRestoreDisplayMode() {
    Log("RestoreDisplayMode");
    State().modeChanged = false;
}

void PlatformShowCursor(bool show) {
    Log(show ? "ShowCursor 1" : "ShowCursor 0");
    State().cursorHidden += show ? -1 : 1;
}

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) {
    Log("GetDc");
    if (Fails(HeadlessGetDc) || !Owns(State().windows, window)) return nullptr;
    State().dcs.push_back(std::make_unique<PlatformDc>(PlatformDc{window, 0, nullptr}));
    return State().dcs.back().get();
}

bool PlatformReleaseDc(WindowHandle, DcHandle dc) {
    Log("ReleaseDc");
    if (Fails(HeadlessReleaseDc) || !Owns(State().dcs, dc)) return false;
    Drop(State().dcs, dc);
    return true;
}

int PlatformChoosePixelFormat(DcHandle, const PixelFormatRequest* request) {
    Log("ChoosePixelFormat");
    if (Fails(HeadlessChoosePixelFormat)) return 0;
    return request->supportOpenGl && request->rgba ? 1 : 0;
}

bool PlatformSetPixelFormat(DcHandle dc, int format, const PixelFormatRequest*) {
    Log("SetPixelFormat");
    if (Fails(HeadlessSetPixelFormat) || format != 1) return false;
    dc->pixelFormat = format;
    return true;
}

GlContextHandle PlatformCreateGlContext(DcHandle dc) {
    Log("CreateGlContext");
    if (Fails(HeadlessCreateContext) || !Owns(State().dcs, dc) || dc->pixelFormat == 0) return nullptr;
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!mesa) return nullptr;
    auto context = std::make_unique<PlatformGlContext>();
    context->context = mesa;
    context->width = dc->window->clientWidth > 0 ? dc->window->clientWidth : 1;
    context->height = dc->window->clientHeight > 0 ? dc->window->clientHeight : 1;
    context->buffer.assign(static_cast<size_t>(context->width) * context->height * 4, 0);
    State().contexts.push_back(std::move(context));
    return State().contexts.back().get();
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    if (!dc && !context) {
        Log("MakeCurrent none");
        if (Fails(HeadlessReleaseCurrent)) return false;
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        State().current = nullptr;
        return true;
    }
    Log("MakeCurrent");
    if (Fails(HeadlessMakeCurrent) || !Owns(State().contexts, context)) return false;
    if (!OSMesaMakeCurrent(context->context, context->buffer.data(), GL_UNSIGNED_BYTE, context->width,
                           context->height))
        return false;
    State().current = context;
    return true;
}

bool PlatformDeleteGlContext(GlContextHandle context) {
    Log("DeleteGlContext");
    if (Fails(HeadlessDeleteContext) || !Owns(State().contexts, context)) return false;
    DestroyContext(context);
    Drop(State().contexts, context);
    return true;
}

void PlatformSwapBuffers(DcHandle) {
    Log("SwapBuffers");
    HeadlessState& s = State();
    ++s.presentCount;
    if (s.current) {
        glFinish();
        s.lastPresented.width = s.current->width;
        s.lastPresented.height = s.current->height;
        s.lastPresented.rgba = s.current->buffer;
    }
    if (s.presentHook) s.presentHook(s.presentCount);
}

// ---------------------------------------------------------------------------
// Notices

NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons) {
    HeadlessState& s = State();
    NoticeAnswer answer = buttons == NoticeButtonsYesNo ? NoticeYes : NoticeOk;
    if (!s.noticeAnswers.empty()) {
        answer = s.noticeAnswers.front();
        s.noticeAnswers.pop_front();
    }
    s.notices.push_back({text, caption, icon, buttons, answer});
    Log(std::string("Notice ") + caption + ": " + text);
    if (s.echoNotices) std::fprintf(stderr, "%s: %s\n", caption, text);
    return answer;
}

// ---------------------------------------------------------------------------
// Time and process

uint32_t PlatformTickCount() { return State().tick; }

void PlatformSleep(uint32_t milliseconds) {
    Log("Sleep");
    State().tick += State().sleepAdvance >= 0 ? static_cast<uint32_t>(State().sleepAdvance) : milliseconds;
}

void PlatformPrepareStartup() {
    if (State().startupWork) BeginStartupWork();
}

void PlatformExitProcess(int status) {
    Log("ExitProcess");
    if (State().modeChanged) PlatformRestoreDisplayMode();
    std::fflush(stderr);
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Fonts and bitmaps: the shared services, with the device context kept here.

FontHandle PlatformSelectFont(DcHandle dc, FontHandle font) {
    Log("SelectFont");
    if (!dc) return nullptr;
    FontHandle previous = dc->font;
    dc->font = font;
    return previous;
}

bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    Log("UseFontOutlines");
    if (!dc || !dc->font) return false;
    return BuildFontOutlineLists(dc->font, first, count, listBase, deviation, extrusion, format, metrics);
}

BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels) {
    Log("CreateBitmap");
    if (Fails(HeadlessCreateBitmap)) return nullptr;
    return CreatePixelBitmap(width, height, pixels);
}

void PlatformDeleteBitmap(BitmapHandle bitmap) {
    Log("DeleteBitmap");
    DeletePixelBitmap(bitmap);
}
