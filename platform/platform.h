// The platform seam: every service that the program takes from the operating
// system, as plain functions over opaque handles. The scene, asset and app
// code above this line never sees SDL, X11, Windows or browser types.
//
// Why it looks like Win32: the program above follows a Win32 design step by
// step (register a window class, create the window, take its device context,
// choose and set a pixel format, make a GL context current, pump messages,
// swap), so the seam keeps those steps, their failure points and the WM_* and
// virtual-key codes. The Windows backend passes them straight through; the
// others give each step its nearest meaning. OpenGL 1.1 with GLU is the
// seam's second half: the program draws with <GL/gl.h> and <GL/glu.h>
// directly, which on Linux and Windows are the system's; the browser backend
// brings its own (platform/web/gl11/, over WebGL 1).
//
// Exactly one backend is linked into each executable (cmake/programs.cmake):
//
// clang-format off
//   facility              | sdl/ (Linux program)           | headless/ (tests)               | win32/ (Windows program) | web/ (browser page)
//   ----------------------+--------------------------------+---------------------------------+--------------------------+-------------------------------------
//   window class, window  | SDL2 window                    | records the calls, no window    | USER32                   | one canvas, 800 x 600, scaled by CSS
//   messages and input    | SDL events -> window messages  | scripted queue                  | USER32                   | page events -> window messages
//   display mode, cursor  | SDL full-screen mode           | records, can refuse             | USER32                   | Fullscreen API, CSS cursor
//   GL context, swap      | SDL GL context (GLX)           | OSMesa off-screen, pixels kept  | WGL                      | WebGL 1 under gl11/, animation frame
//   notices               | SDL message boxes / stderr     | scripted answers, recorded      | MessageBoxA              | in-page modal dialogs
//   time, process         | SDL ticks, SDL_Delay, exit     | controllable clock              | KERNEL32                 | performance.now, timers, end card
//   outline glyphs        | FreeType + fontconfig + GLU    | same as sdl                     | WGL                      | glyph solids baked for the font
//   picture decoding      | libjpeg-turbo                  | same as sdl, bitmap can fail    | OLE                      | the browser's decoder
//   data files            | POSIX files                    | same as sdl                     | CreateFileW              | fetch, relative to the page
//   sound                 | shared mixer on SDL audio      | same as sdl, version settable   | shared mixer on waveOut  | shared mixer on Web Audio
// clang-format on
//
// Each backend's main file opens with what it supports and what it does not.
// Every step that the program checks for failure returns something that can
// fail: a null handle, 0, or false. Each headless failure switch maps onto one
// of them (platform/headless/headless.h).
#pragma once

#include <cstddef>
#include <cstdint>

typedef struct PlatformInstance* InstanceHandle;
typedef struct PlatformWindow* WindowHandle;
typedef struct PlatformDc* DcHandle;
typedef struct PlatformGlContext* GlContextHandle;
typedef struct PlatformFont* FontHandle;
typedef struct PlatformPicture* PictureHandle;
typedef struct PlatformBitmap* BitmapHandle;
typedef struct PlatformSample* SampleHandle;

// ---------------------------------------------------------------------------
// The program's entry, which the program provides (app/program.cpp) and each
// backend's process entry calls once (main, WinMain, the page's main). The
// program reads none of the four arguments; the status it returns is the
// process's.

int ProgramMain(InstanceHandle instance, InstanceHandle previousInstance, const char* commandLine,
                int showState);

// ---------------------------------------------------------------------------
// Window messages. The codes are the Windows message and key codes, so a
// Windows backend passes them straight through.

enum PlatformMessageCode : unsigned {
    MessageSize = 0x0005,      // lParam: low word width, high word height (client size)
    MessageActivate = 0x0006,  // wParam: high word nonzero when minimised
    MessageClose = 0x0010,
    MessageQuit = 0x0012,     // wParam: the exit code given to PlatformPostQuitMessage
    MessageKeyDown = 0x0100,  // wParam: virtual-key code
    MessageKeyUp = 0x0101,
    MessageChar = 0x0102,        // made by PlatformTranslateMessage
    MessageSysKeyDown = 0x0104,  // Alt combinations and F10
    MessageSysKeyUp = 0x0105,
    MessageSysCommand = 0x0112,  // wParam: one of the SysCommand codes
    // Codes of the application range, from a backend whose GL contexts can
    // be taken away by the system (the browser's, on a phone): the window's
    // context is lost and takes no more GL calls; a new one can be made.
    MessageGlContextLost = 0x8001,
    MessageGlContextRestored = 0x8002,
};

enum PlatformSysCommand : unsigned {
    SysCommandClose = 0xF060,
    SysCommandScreenSave = 0xF140,
    SysCommandMonitorPower = 0xF170,
};

enum PlatformKeyCode : unsigned {
    KeyBackspace = 8,
    KeyTab = 9,
    KeyEnter = 13,
    KeyShift = 16,
    KeyControl = 17,
    KeyAlt = 18,
    KeyEscape = 27,
    KeySpace = 32,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyF = 70,
    KeyF1 = 112,  // F1..F12 are 112..123
    KeyF10 = 121,
};

struct WindowMessage {
    WindowHandle window;
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

typedef intptr_t (*WindowProc)(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance();
// The class: one device context per window for its life, redrawn whole on
// resize, arrow cursor, no background erase, no menu. False on failure.
bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle instance);
bool PlatformUnregisterClass(const char* className, InstanceHandle instance);

enum WindowStyle { WindowStyleFullscreen, WindowStyleWindowed };

struct WindowRect {
    int left, top, right, bottom;
};

// Grows a client rectangle to the outer rectangle of a window of that style.
void PlatformAdjustWindowRect(WindowRect* rect, WindowStyle style);
int PlatformScreenWidth();
int PlatformScreenHeight();

// Creates the window hidden. width and height are the outer size. Null on failure.
WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                                  int width, int height, InstanceHandle instance);
bool PlatformDestroyWindow(WindowHandle window);
// Shows the window; delivers the size (and activation) message from inside the call.
void PlatformShowWindow(WindowHandle window);
void PlatformSetForegroundWindow(WindowHandle window);
void PlatformSetFocus(WindowHandle window);
void PlatformSetWindowTitle(WindowHandle window, const char* title);

// ---------------------------------------------------------------------------
// Messages

// Takes the next message without waiting. False when none is waiting.
bool PlatformPeekMessage(WindowMessage* message);
void PlatformTranslateMessage(const WindowMessage* message);
intptr_t PlatformDispatchMessage(const WindowMessage* message);
intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam);
void PlatformPostQuitMessage(int exitCode);

// ---------------------------------------------------------------------------
// Display mode and cursor

// Switches the display to width x height x bits for the program's run.
// False when the display does not offer that mode.
bool PlatformChangeDisplayMode(int width, int height, int bits);
// Returns the display to its stored (desktop) mode.
void PlatformRestoreDisplayMode();
// Once the full-screen window is shown: true when the display really is in
// the mode that PlatformChangeDisplayMode accepted. A display can list a
// mode and still fail to set it.
bool PlatformDisplayModeInForce();
void PlatformShowCursor(bool show);

// ---------------------------------------------------------------------------
// GL context

struct PixelFormatRequest {
    bool drawToWindow;
    bool supportOpenGl;
    bool doubleBuffer;
    bool rgba;
    int colorBits;
    int alphaBits;
    int accumBits;
    int depthBits;
    int stencilBits;
    int auxBuffers;
};

DcHandle PlatformGetDc(WindowHandle window);
bool PlatformReleaseDc(WindowHandle window, DcHandle dc);
// The closest format the device offers, numbered from 1; 0 when nothing fits.
int PlatformChoosePixelFormat(DcHandle dc, const PixelFormatRequest* request);
bool PlatformSetPixelFormat(DcHandle dc, int format, const PixelFormatRequest* request);
GlContextHandle PlatformCreateGlContext(DcHandle dc);
// Null for both makes no context current.
bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context);
bool PlatformDeleteGlContext(GlContextHandle context);
void PlatformSwapBuffers(DcHandle dc);

// ---------------------------------------------------------------------------
// Notices

enum NoticeIcon {
    NoticeIconNone,
    NoticeIconQuestion,
    NoticeIconWarning,
    NoticeIconError,
    NoticeIconInformation
};
enum NoticeButtons { NoticeButtonsOk, NoticeButtonsYesNo };
enum NoticeAnswer { NoticeFailed = 0, NoticeOk = 1, NoticeCancel = 2, NoticeYes = 6, NoticeNo = 7 };

// A modal notice with no owner window. Blocks until answered.
NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons);

// ---------------------------------------------------------------------------
// Time and process

uint32_t PlatformTickCount();
void PlatformSleep(uint32_t milliseconds);
// Ends the process at once with this status. The desktop display mode is
// put back first; nothing else is released.
[[noreturn]] void PlatformExitProcess(int status);
// The current working directory (UTF-8 on Windows, whatever the system's
// code page; the system's bytes elsewhere); false when it does not fit in
// size bytes.
bool PlatformGetCurrentDirectory(char* buffer, size_t size);
// The separator between a folder and a name in this platform's paths.
char PlatformPathSeparator();
// Starts, below the seam, the start-up work that needs no GL context (the
// scene's pictures decoded, the verse face's glyphs resolved) on a thread of
// the backend's own, so that it is done while the first question waits.
// Every later call returns what it would have returned without it. The
// process entry calls it before the program runs; a backend with nothing to
// prepare does nothing.
void PlatformPrepareStartup();

// ---------------------------------------------------------------------------
// Outline glyphs

struct GlyphMetricsFloat {
    float blackBoxX, blackBoxY;  // size of the glyph's ink box, em units
    float originX, originY;      // upper-left corner of the ink box relative to the origin
    float cellIncX, cellIncY;    // advance to the next glyph's origin
};

enum GlyphFormat { GlyphFormatLines = 0, GlyphFormatPolygons = 1 };

// A font of the given face for outline glyphs, bytes 128-255 in the Cyrillic
// code page. Null when no usable face exists.
FontHandle PlatformCreateFont(const char* faceName);
// Selects a font into the device context and returns the one it replaces.
FontHandle PlatformSelectFont(DcHandle dc, FontHandle font);
void PlatformDeleteFont(FontHandle font);
// Builds one display list per code, first..first+count-1, into listBase + (code - first).
// Each list draws the glyph extruded by extrusion towards -z and then moves the
// origin on by its advance. metrics (may be null) receives count records.
bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics);

// ---------------------------------------------------------------------------
// Picture decoding

// Loads a picture file. Null when the file is missing, unreadable, not a
// picture, or too large to decode.
PictureHandle PlatformLoadPicture(const char* path);
// The picture's size in device pixels.
void PlatformPictureSize(PictureHandle picture, int* width, int* height);
// A 32-bit bitmap of width x height, rows bottom-up; *pixels receives its
// memory. Null on failure.
BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels);
// Draws the whole picture upright into the bitmap, scaled to fill it. Each
// pixel's bytes are blue, green, red and one without meaning.
void PlatformRenderPicture(PictureHandle picture, BitmapHandle bitmap);
void PlatformDeleteBitmap(BitmapHandle bitmap);
void PlatformReleasePicture(PictureHandle picture);

// ---------------------------------------------------------------------------
// Sound

// The interface level that the sound layer provides.
float PlatformSoundVersion();
// Starts sound output. False when output cannot start.
bool PlatformSoundInit(int mixRate, int maxChannels, unsigned flags);
enum SoundMode : unsigned { SoundModeLoopOff = 1, SoundModeLoopNormal = 2 };
// Loads a whole sound file as a sample; slot -1 picks a free one. Null on failure.
SampleHandle PlatformSoundLoadSample(int slot, const char* path, unsigned mode, int offset, int length);
// Plays the sample on the channel; a null sample plays nothing. The channel
// number, or -1.
int PlatformSoundPlay(int channel, SampleHandle sample);
// Stops all sound and frees every sample. A second call does nothing.
void PlatformSoundClose();
