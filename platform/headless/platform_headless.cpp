// The headless backend: the whole seam without a display. GL renders for real
// into OSMesa buffers; everything else is recorded, scripted or made to fail
// on demand through headless.h. What the backend remembers lives in one
// record, GetBackendData(), which HeadlessReset empties.
//
// Supported: every facility of the seam for tests: windows and their frames
//   as numbers, a scripted message queue, display modes that can be refused,
//   OSMesa GL contexts whose presented frames are kept, scripted notice
//   answers, a controllable clock, and the Linux services (FreeType glyphs,
//   JPEG pictures, POSIX files, the shared mixer on SDL audio). Each step the
//   program checks can be made to fail (HeadlessFailStep).
// Not supported: a screen, real input or a real display mode (nothing is
//   shown); character messages (PlatformTranslateMessage makes none).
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

// The handle stands for nothing but its address: PlatformGetInstance returns the one kept in the
// record, and registration and window creation ignore the handle they are given.
struct PlatformInstance {
    int unused;
};

// The outer size is what the caller asked for. The client size is worked out once, in
// PlatformCreateWindow, and later sizes the GL buffer.
struct PlatformWindow {
    std::string className;
    std::string title;
    WindowStyle style;
    int x, y, width, height;  // outer
    int clientWidth, clientHeight;
    bool visible;
};

// The window pointer does not own its window, which must still exist when PlatformCreateGlContext
// reads the client size through it. A pixelFormat of 0 means none has been set yet, and no context
// can be made from such a device context.
struct PlatformDc {
    PlatformWindow* window;
    int pixelFormat;
    FontHandle font;
};

// OSMesa draws straight into buffer while the context is current, so the vector must not be
// resized or freed until the context is released. The size is fixed at creation.
struct PlatformGlContext {
    OSMesaContext context;
    int width, height;
    std::vector<unsigned char> buffer;
};

namespace {

// The frame a windowed window gets around its client area.
const int frameSide = 8;
const int frameTop = 31;

// Holds no window, because the target is chosen on delivery: whichever window is newest at that
// moment.
struct ScriptedMessage {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

struct FailSwitch {
    int onCall = -1;  // -1: never, 0: always, n: the nth call
    int calls = 0;
};

// The lists hold unique_ptr, so growing a vector does not move the objects and the raw pointers
// handed out as handles stay good until their entry is dropped. The pointers current and
// newestWindow own nothing and must be cleared when their target goes.
struct BackendData {
    PlatformInstance instance{};
    std::map<std::string, WindowProc> classes;
    std::vector<std::unique_ptr<PlatformWindow>> windows;
    std::vector<std::unique_ptr<PlatformDc>> dcs;
    std::vector<std::unique_ptr<PlatformGlContext>> contexts;
    PlatformGlContext* current = nullptr;
    PlatformWindow* newestWindow = nullptr;

    std::deque<WindowMessage> queue;
    // Keyed by idle pass. Entries with the same key keep their insertion order, so messages for
    // one pass arrive in the order they were scripted.
    std::multimap<int, ScriptedMessage> script;
    std::function<void(int)> idleHook;
    int idlePasses = 0;
    // The pass for which the hook last ran. Passes count from 0, so -1 matches none and lets the
    // hook run on pass 0.
    int hookedPass = -1;
    // Zero or a negative value switches the limit off.
    int idlePassLimit = 2000;

    FailSwitch fails[HeadlessStepCount];
    std::deque<NoticeAnswer> noticeAnswers;
    std::vector<HeadlessNotice> notices;
    bool echoNotices = false;
    std::vector<std::string> log;

    uint32_t tick = 0;
    // Negative: a sleep moves the clock by the length asked for. Zero or more: it moves by this
    // amount instead, so 0 makes sleeping leave the clock still.
    int sleepAdvance = -1;
    int screenWidth = 1024;
    int screenHeight = 768;
    bool modeChanged = false;
    // A balance, not a flag: hiding adds one and showing takes one away, so it goes below zero
    // when shows outnumber hides.
    int cursorHidden = 0;

    int presentCount = 0;
    HeadlessFrame lastPresented;
    std::function<void(int)> presentHook;

    bool startupWork = true;
};

BackendData& GetBackendData() {
    static BackendData data;
    return data;
}

void Log(const std::string& entry) { GetBackendData().log.push_back(entry); }

// Counts the call even when no failure is set, so ask exactly once per attempt. With onCall 2 the
// first call passes, the second fails and the third passes again; 0 fails them all. Callers mostly
// ask before checking their handles, so an attempt with a bad handle still uses up a count.
bool Fails(HeadlessStep step) {
    FailSwitch& fail = GetBackendData().fails[step];
    ++fail.calls;
    return fail.onCall == 0 || fail.calls == fail.onCall;
}

template <typename T>
bool Owns(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    // Compares addresses without reading through item, so a null or already destroyed handle can
    // be tested. Null is never found, as the lists hold no empty entries.
    for (const auto& owned : list)
        if (owned.get() == item) return true;
    return false;
}

template <typename T>
void Drop(std::vector<std::unique_ptr<T>>& list, const T* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            // Erasing frees the object and invalidates the iterator, hence the immediate return.
            // The caller must not use item afterwards.
            list.erase(it);
            return;
        }
    }
}

// Calls the window procedure at once, bypassing the queue. The class is looked up by name for
// every message, so once it is unregistered its remaining windows get nothing and the result is 0.
intptr_t SendToWindow(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    auto found = GetBackendData().classes.find(window->className);
    if (found == GetBackendData().classes.end()) return 0;
    return found->second(window, message, wParam, lParam);
}

// Takes entries for exactly this pass; one scripted for a pass already gone by stays undelivered
// until the reset. With no newest window the messages are queued with a null window, and
// PlatformDispatchMessage then drops them.
void DeliverScriptFor(int idlePass) {
    BackendData& s = GetBackendData();
    auto range = s.script.equal_range(idlePass);
    for (auto it = range.first; it != range.second; ++it) {
        s.queue.push_back({s.newestWindow, it->second.message, it->second.wParam, it->second.lParam});
    }
    // The pass number does not move while messages are being handed out, so this runs again for
    // the same pass once the queue drains. Without the erase the same messages would be queued
    // again without end.
    s.script.erase(range.first, range.second);
}

// Leaves the entry in the contexts list, which the caller must remove afterwards. The OSMesa
// context is detached first if it is current, so OSMesa does not keep a buffer that is about to be
// freed.
void DestroyContext(PlatformGlContext* context) {
    if (GetBackendData().current == context) {
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        GetBackendData().current = nullptr;
    }
    OSMesaDestroyContext(context->context);
}

}  // namespace

// ---------------------------------------------------------------------------
// Controls

void HeadlessReset() {
    BackendData& s = GetBackendData();
    // Clearing the list frees the records and their buffers but not the OSMesa contexts, since the
    // record has no destructor. They must therefore be destroyed first.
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

void HeadlessSetStartupWork(bool on) { GetBackendData().startupWork = on; }

void HeadlessFailStep(HeadlessStep step, int onCall) {
    GetBackendData().fails[step].onCall = onCall;
    // Counting starts afresh here, so onCall is relative to this call and not to the start of the
    // test.
    GetBackendData().fails[step].calls = 0;
}

void HeadlessScriptMessage(int beforeIdlePass, unsigned message, uintptr_t wParam, intptr_t lParam) {
    GetBackendData().script.insert({beforeIdlePass, {message, wParam, lParam}});
}

void HeadlessScriptKeyDown(int beforeIdlePass, unsigned key) {
    HeadlessScriptMessage(beforeIdlePass, MessageKeyDown, key, 1);
}

void HeadlessScriptKeyUp(int beforeIdlePass, unsigned key) {
    HeadlessScriptMessage(beforeIdlePass, MessageKeyUp, key, 1);
}

void HeadlessSetIdleHook(std::function<void(int)> hook) { GetBackendData().idleHook = std::move(hook); }
void HeadlessSetIdlePassLimit(int passes) { GetBackendData().idlePassLimit = passes; }
int HeadlessIdlePassCount() { return GetBackendData().idlePasses; }
void HeadlessQueueNoticeAnswer(NoticeAnswer answer) { GetBackendData().noticeAnswers.push_back(answer); }
// Refers to the live list: later notices are added to it and HeadlessReset empties it, so copy it
// to keep a snapshot.
const std::vector<HeadlessNotice>& HeadlessNotices() { return GetBackendData().notices; }
void HeadlessEchoNotices(bool echo) { GetBackendData().echoNotices = echo; }
const std::vector<std::string>& HeadlessCallLog() { return GetBackendData().log; }

// Matches the start of an entry, so "MakeCurrent" also counts the "MakeCurrent none" entries. An
// empty prefix counts the whole log.
int HeadlessCountCalls(const std::string& prefix) {
    int count = 0;
    for (const std::string& entry : GetBackendData().log)
        if (entry.compare(0, prefix.size(), prefix) == 0) ++count;
    return count;
}

void HeadlessSetTick(uint32_t tick) { GetBackendData().tick = tick; }
void HeadlessSetSleepAdvance(int milliseconds) { GetBackendData().sleepAdvance = milliseconds; }

void HeadlessSetScreenSize(int width, int height) {
    GetBackendData().screenWidth = width;
    GetBackendData().screenHeight = height;
}

bool HeadlessDisplayModeChanged() { return GetBackendData().modeChanged; }
int HeadlessCursorHidden() { return GetBackendData().cursorHidden; }
int HeadlessLiveWindows() { return static_cast<int>(GetBackendData().windows.size()); }
int HeadlessLiveContexts() { return static_cast<int>(GetBackendData().contexts.size()); }

std::string HeadlessWindowTitle() {
    return GetBackendData().newestWindow ? GetBackendData().newestWindow->title : std::string();
}

int HeadlessPresentCount() { return GetBackendData().presentCount; }
const HeadlessFrame& HeadlessLastPresented() { return GetBackendData().lastPresented; }
void HeadlessSetPresentHook(std::function<void(int)> hook) { GetBackendData().presentHook = std::move(hook); }

// Copies what is drawn so far in the current context, presented or not, unlike
// HeadlessLastPresented. Without a current context the result is a default frame.
HeadlessFrame HeadlessReadBuffer() {
    HeadlessFrame frame;
    PlatformGlContext* context = GetBackendData().current;
    if (!context) return frame;
    // Pending GL commands must reach the buffer before it is copied.
    glFinish();
    frame.width = context->width;
    frame.height = context->height;
    frame.rgba = context->buffer;
    return frame;
}

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() { return &GetBackendData().instance; }

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle) {
    // Logged before the failure check, as in the other calls with a switch, so the log also shows
    // attempts that failed.
    Log(std::string("RegisterClass ") + className);
    if (Fails(HeadlessRegisterClass)) return false;
    // As on Windows, a class name can be registered only once.
    if (GetBackendData().classes.count(className)) return false;
    GetBackendData().classes[className] = proc;
    return true;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle) {
    Log(std::string("UnregisterClass ") + className);
    if (Fails(HeadlessUnregisterClass)) return false;
    return GetBackendData().classes.erase(className) == 1;
}

// Grows a client rectangle to the outer one, the inverse of the sum in PlatformCreateWindow. A
// client area of 0,0 to 640,480 becomes -8,-31 to 648,488, which is 656x519 outside; taking off 16
// and 39 there gives 640x480 again. Change both together.
void PlatformAdjustWindowRect(WindowRect* rect, WindowStyle style) {
    if (style == WindowStyleFullscreen) return;
    rect->left -= frameSide;
    rect->right += frameSide;
    rect->top -= frameTop;
    rect->bottom += frameSide;
}

int PlatformScreenWidth() { return GetBackendData().screenWidth; }
int PlatformScreenHeight() { return GetBackendData().screenHeight; }

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                                  int width, int height, InstanceHandle) {
    PrepareSceneFilesAgain();
    char entry[160];
    std::snprintf(entry, sizeof entry, "CreateWindow %s %d,%d %dx%d",
                  style == WindowStyleFullscreen ? "fullscreen" : "windowed", x, y, width, height);
    Log(entry);
    if (Fails(HeadlessCreateWindow) || !GetBackendData().classes.count(className)) return nullptr;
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
    // The raw pointer must be taken before the move below empties window.
    GetBackendData().newestWindow = window.get();
    GetBackendData().windows.push_back(std::move(window));
    return GetBackendData().newestWindow;
}

bool PlatformDestroyWindow(WindowHandle window) {
    Log("DestroyWindow");
    if (Fails(HeadlessDestroyWindow) || !Owns(GetBackendData().windows, window)) return false;
    // No older window takes over: until another is created the title reads empty, scripted
    // messages have no target and the idle limit posts no close.
    if (GetBackendData().newestWindow == window) GetBackendData().newestWindow = nullptr;
    Drop(GetBackendData().windows, window);
    return true;
}

// Both messages reach the window procedure before this returns. The handle is not checked here, so
// it must be a live window.
void PlatformShowWindow(WindowHandle window) {
    Log("ShowWindow");
    window->visible = true;
    SendToWindow(window, MessageActivate, 0, 0);
    // The client height goes in the upper bits and the width in the low 16: 640x480 gives
    // 0x01E00280.
    SendToWindow(window, MessageSize, 0,
                 (static_cast<intptr_t>(window->clientHeight) << 16) | window->clientWidth);
}

void PlatformSetForegroundWindow(WindowHandle) { Log("SetForegroundWindow"); }
void PlatformSetFocus(WindowHandle) { Log("SetFocus"); }

void PlatformSetWindowTitle(WindowHandle window, const char* title) {
    Log(std::string("SetWindowTitle ") + title);
    if (window && Owns(GetBackendData().windows, window)) window->title = title;
}

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    BackendData& s = GetBackendData();
    // An idle pass ends when the queue is still empty after the hook, the script and the limit
    // have had their chance to fill it. While messages come out the pass number stays the same.
    if (s.queue.empty()) {
        // The hook sees each idle pass once, however many messages it queues.
        if (s.idleHook && s.hookedPass != s.idlePasses) {
            // Set before the call, so a hook that itself polls for messages is not entered again
            // for the same pass.
            s.hookedPass = s.idlePasses;
            s.idleHook(s.idlePasses);
        }
        // Runs after the hook, so messages the hook scripts for the current pass are still
        // delivered in it.
        DeliverScriptFor(s.idlePasses);
        // Ends a program loop that would otherwise idle forever. With a limit of 2000, passes 0 to
        // 1999 return false and pass 2000 yields a close message. The pass number then stands
        // still, so every further poll of an empty queue yields another close while a newest
        // window exists.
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
    // A message may outlive its window in the queue, and the quit message has no window at all;
    // both are dropped with a result of 0.
    if (!message->window || !Owns(GetBackendData().windows, message->window)) return 0;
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
    // The exit code travels in wParam. The message joins the end of the queue, so those already
    // waiting come out first.
    GetBackendData().queue.push_back({nullptr, MessageQuit, static_cast<uintptr_t>(exitCode), 0});
}

// ---------------------------------------------------------------------------
// Display mode and cursor

bool PlatformChangeDisplayMode(int width, int height, int bits) {
    char entry[64];
    std::snprintf(entry, sizeof entry, "ChangeDisplayMode %dx%dx%d", width, height, bits);
    Log(entry);
    if (Fails(HeadlessDisplayMode)) return false;
    GetBackendData().modeChanged = true;
    return true;
}

bool PlatformDisplayModeInForce() {
    Log("DisplayModeInForce");
    // The failure switch is asked, and its call counted, only while a mode change is in force.
    return GetBackendData().modeChanged && !Fails(HeadlessDisplayModeInForce);
}

void PlatformRestoreDisplayMode() {
    Log("RestoreDisplayMode");
    GetBackendData().modeChanged = false;
}

void PlatformShowCursor(bool show) {
    Log(show ? "ShowCursor 1" : "ShowCursor 0");
    GetBackendData().cursorHidden += show ? -1 : 1;
}

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) {
    Log("GetDc");
    if (Fails(HeadlessGetDc) || !Owns(GetBackendData().windows, window)) return nullptr;
    // Every call makes a new device context, even for the same window, so each needs its own
    // release. It starts with no pixel format and no font.
    GetBackendData().dcs.push_back(std::make_unique<PlatformDc>(PlatformDc{window, 0, nullptr}));
    return GetBackendData().dcs.back().get();
}

bool PlatformReleaseDc(WindowHandle, DcHandle dc) {
    Log("ReleaseDc");
    if (Fails(HeadlessReleaseDc) || !Owns(GetBackendData().dcs, dc)) return false;
    Drop(GetBackendData().dcs, dc);
    return true;
}

int PlatformChoosePixelFormat(DcHandle, const PixelFormatRequest* request) {
    Log("ChoosePixelFormat");
    if (Fails(HeadlessChoosePixelFormat)) return 0;
    // Format 1 is the one format offered and 0 means none fits. PlatformSetPixelFormat accepts
    // nothing but 1.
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
    if (Fails(HeadlessCreateContext) || !Owns(GetBackendData().dcs, dc) || dc->pixelFormat == 0)
        return nullptr;
    // RGBA with 24 depth bits, no stencil or accumulation buffer, and no sharing: display lists
    // and textures of another context are not visible in this one.
    OSMesaContext mesa = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!mesa) return nullptr;
    auto context = std::make_unique<PlatformGlContext>();
    context->context = mesa;
    // A window smaller than its frame has a client size of zero or less; at least one pixel keeps
    // the buffer from being empty.
    context->width = dc->window->clientWidth > 0 ? dc->window->clientWidth : 1;
    context->height = dc->window->clientHeight > 0 ? dc->window->clientHeight : 1;
    // Four bytes per pixel, zeroed: 640x480 takes 1228800 bytes. The cast comes first so that the
    // product is computed in size_t, not int.
    context->buffer.assign(static_cast<size_t>(context->width) * context->height * 4, 0);
    GetBackendData().contexts.push_back(std::move(context));
    return GetBackendData().contexts.back().get();
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    // Two null handles mean release, which has its own failure switch. Otherwise the context must
    // be a live one, while the device context is not looked at. On failure the record keeps its
    // previous current context.
    if (!dc && !context) {
        Log("MakeCurrent none");
        if (Fails(HeadlessReleaseCurrent)) return false;
        OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
        GetBackendData().current = nullptr;
        return true;
    }
    Log("MakeCurrent");
    if (Fails(HeadlessMakeCurrent) || !Owns(GetBackendData().contexts, context)) return false;
    if (!OSMesaMakeCurrent(context->context, context->buffer.data(), GL_UNSIGNED_BYTE, context->width,
                           context->height))
        return false;
    GetBackendData().current = context;
    return true;
}

bool PlatformDeleteGlContext(GlContextHandle context) {
    Log("DeleteGlContext");
    if (Fails(HeadlessDeleteContext) || !Owns(GetBackendData().contexts, context)) return false;
    // Must come before Drop, which frees both the record holding the OSMesa handle and the buffer.
    DestroyContext(context);
    Drop(GetBackendData().contexts, context);
    return true;
}

void PlatformSwapBuffers(DcHandle) {
    Log("SwapBuffers");
    BackendData& s = GetBackendData();
    // Counts even without a current context; lastPresented then keeps the earlier frame.
    ++s.presentCount;
    if (s.current) {
        glFinish();
        s.lastPresented.width = s.current->width;
        s.lastPresented.height = s.current->height;
        s.lastPresented.rgba = s.current->buffer;
    }
    // Runs after the copy, so the hook can read this very frame through HeadlessLastPresented. The
    // first present passes 1.
    if (s.presentHook) s.presentHook(s.presentCount);
}

// ---------------------------------------------------------------------------
// Notices

NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons) {
    BackendData& s = GetBackendData();
    NoticeAnswer answer = buttons == NoticeButtonsYesNo ? NoticeYes : NoticeOk;
    if (!s.noticeAnswers.empty()) {
        // A queued answer is used as it stands, without checking that it suits the buttons. Only
        // when the queue is empty does the default apply: yes for a yes/no notice, otherwise OK.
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

uint32_t PlatformTickCount() { return GetBackendData().tick; }

void PlatformSleep(uint32_t milliseconds) {
    Log("Sleep");
    // Returns at once; only the clock moves. Apart from HeadlessSetTick and the reset nothing else
    // advances it, so waiting on the tick count needs a sleep. The 32-bit sum wraps around to 0.
    GetBackendData().tick += GetBackendData().sleepAdvance >= 0
                                 ? static_cast<uint32_t>(GetBackendData().sleepAdvance)
                                 : milliseconds;
}

void PlatformPrepareStartup() {
    if (GetBackendData().startupWork) BeginStartupWork();
}

void PlatformExitProcess(int status) {
    Log("ExitProcess");
    if (GetBackendData().modeChanged) PlatformRestoreDisplayMode();
    std::fflush(stderr);
    std::exit(status);
}

// ---------------------------------------------------------------------------
// Fonts and bitmaps: the shared services, with the device context kept here.

FontHandle PlatformSelectFont(DcHandle dc, FontHandle font) {
    Log("SelectFont");
    if (!dc) return nullptr;
    // Handing back the earlier font lets the caller restore it later. It is null for a device
    // context that had none.
    FontHandle previous = dc->font;
    dc->font = font;
    return previous;
}

bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    Log("UseFontOutlines");
    // A font must have been selected into this device context first.
    if (!dc || !dc->font) return false;
    return BuildFontOutlineLists(dc->font, first, count, listBase, deviation, extrusion, format, metrics);
}

BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels) {
    Log("CreateBitmap");
    // On a forced failure pixels is left untouched, so the caller must check the returned handle
    // before using it.
    if (Fails(HeadlessCreateBitmap)) return nullptr;
    return CreatePixelBitmap(width, height, pixels);
}

void PlatformDeleteBitmap(BitmapHandle bitmap) {
    Log("DeleteBitmap");
    DeletePixelBitmap(bitmap);
}
