// The Win32 backend: each seam function is the desktop call of the same
// name, with the seam's plain types turned into the system's records
// (platform_win32.h lists the calls). What the backend itself has to
// remember lives in one record, GetBackendData().
//
// Supported: every facility of the seam, as Windows itself gives it: window
//   frames from AdjustWindowRectEx, display modes by ChangeDisplaySettingsA,
//   WGL pixel formats and contexts, MessageBoxA notices, outline glyphs from
//   the system's fonts (wglUseFontOutlinesA), pictures in every format OLE
//   decodes, data files by UTF-16 paths, waveOut sound.
// Not supported: nothing of the seam is left out. The program's thread
//   alone calls it; the window procedure runs inside its message calls.
#include "platform/win32/platform_win32.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <GL/gl.h>
#include <ole2.h>
#include <olectl.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/data_files.h"
#include "platform/shared/picture_limits.h"

// A picture being turned into a texture: the decoded OLE picture and the
// memory device context it is drawn into, made together.
struct PlatformPicture {
    IPicture* picture;
    HDC memoryDc;
    OLE_XSIZE_HIMETRIC himetricWidth;
    OLE_YSIZE_HIMETRIC himetricHeight;
};

// A 32-bit DIB section and the memory device context it is selected into
// while a picture is drawn.
struct PlatformBitmap {
    HBITMAP bitmap;
    HDC memoryDc;
    HGDIOBJ replaced;  // what the memory context held before; none until selected
    int width;
    int height;
};

namespace {

// The records the desktop expects at these sizes.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA as the display-mode request expects");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR of 40 bytes");
static_assert(sizeof(GLYPHMETRICSFLOAT) == sizeof(GlyphMetricsFloat), "glyph metrics records");

struct BackendData {
    WindowProc sceneProc = nullptr;  // the procedure of the registered class
    MSG lastMessage{};               // the full record of the last message taken
    bool lastMessageValid = false;
    bool displayModeChanged = false;  // a full-screen mode is in force
    bool oleStarted = false;
    // The memory context of the picture being loaded, for the bitmap made next.
    HDC pictureDc = nullptr;
};

BackendData& GetBackendData() {
    static BackendData data;
    return data;
}

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle FromHwnd(HWND window) { return reinterpret_cast<WindowHandle>(window); }
HDC ToHdc(DcHandle dc) { return reinterpret_cast<HDC>(dc); }
HGLRC ToHglrc(GlContextHandle context) { return reinterpret_cast<HGLRC>(context); }
HINSTANCE ToHinstance(InstanceHandle instance) { return reinterpret_cast<HINSTANCE>(instance); }

// The class's window procedure: hands each message to the program's own
// procedure with the seam's handle type.
LRESULT CALLBACK SceneProcTrampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!GetBackendData().sceneProc) return DefWindowProcA(window, message, wParam, lParam);
    return GetBackendData().sceneProc(FromHwnd(window), message, wParam, lParam);
}

DWORD StyleOf(WindowStyle style) { return style == WindowStyleFullscreen ? WS_POPUP : WS_OVERLAPPEDWINDOW; }

DWORD ExtendedStyleOf(WindowStyle style) {
    return style == WindowStyleFullscreen ? WS_EX_APPWINDOW : WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
}

PIXELFORMATDESCRIPTOR ToDescriptor(const PixelFormatRequest* request) {
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof descriptor;
    descriptor.nVersion = 1;
    descriptor.dwFlags = (request->drawToWindow ? PFD_DRAW_TO_WINDOW : 0) |
                         (request->supportOpenGl ? PFD_SUPPORT_OPENGL : 0) |
                         (request->doubleBuffer ? PFD_DOUBLEBUFFER : 0);
    descriptor.iPixelType = request->rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    descriptor.cColorBits = static_cast<BYTE>(request->colorBits);
    descriptor.cAlphaBits = static_cast<BYTE>(request->alphaBits);
    descriptor.cAccumBits = static_cast<BYTE>(request->accumBits);
    descriptor.cDepthBits = static_cast<BYTE>(request->depthBits);
    descriptor.cStencilBits = static_cast<BYTE>(request->stencilBits);
    descriptor.cAuxBuffers = static_cast<BYTE>(request->auxBuffers);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

MSG ToMsg(const WindowMessage* message) {
    // The record that was taken, with its time and cursor position, when it
    // is the one handed back; otherwise one made from the four fields.
    const MSG& last = GetBackendData().lastMessage;
    if (GetBackendData().lastMessageValid && FromHwnd(last.hwnd) == message->window &&
        last.message == message->message && last.wParam == message->wParam && last.lParam == message->lParam)
        return last;
    MSG made{};
    made.hwnd = ToHwnd(message->window);
    made.message = message->message;
    made.wParam = message->wParam;
    made.lParam = message->lParam;
    return made;
}

UINT NoticeFlags(NoticeIcon icon, NoticeButtons buttons) {
    UINT flags = buttons == NoticeButtonsYesNo ? MB_YESNO : MB_OK;
    switch (icon) {
        case NoticeIconQuestion:
            flags |= MB_ICONQUESTION;
            break;
        case NoticeIconWarning:
            flags |= MB_ICONWARNING;
            break;
        case NoticeIconError:
            flags |= MB_ICONERROR;
            break;
        case NoticeIconInformation:
            flags |= MB_ICONINFORMATION;
            break;
        case NoticeIconNone:
            break;
    }
    return flags;
}

}  // namespace

// ---------------------------------------------------------------------------
// Backend start and stop

bool StartWin32Backend() {
    if (GetBackendData().oleStarted) return true;
    GetBackendData().oleStarted = SUCCEEDED(CoInitialize(nullptr));
    return GetBackendData().oleStarted;
}

void StopWin32Backend() {
    if (GetBackendData().displayModeChanged) {
        ChangeDisplaySettingsA(nullptr, 0);
        GetBackendData().displayModeChanged = false;
    }
    if (GetBackendData().oleStarted) {
        CoUninitialize();
        GetBackendData().oleStarted = false;
    }
}

// ---------------------------------------------------------------------------
// Window class and window

InstanceHandle PlatformGetInstance() { return reinterpret_cast<InstanceHandle>(GetModuleHandleA(nullptr)); }

bool PlatformRegisterClass(const char* className, WindowProc proc, InstanceHandle instance) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = SceneProcTrampoline;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = ToHinstance(instance);
    windowClass.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WINLOGO));
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    // The procedure is in place before the first message can arrive.
    WindowProc previous = GetBackendData().sceneProc;
    GetBackendData().sceneProc = proc;
    if (RegisterClassA(&windowClass) != 0) return true;
    GetBackendData().sceneProc = previous;
    return false;
}

bool PlatformUnregisterClass(const char* className, InstanceHandle instance) {
    return UnregisterClassA(className, ToHinstance(instance)) != FALSE;
}

void PlatformAdjustWindowRect(WindowRect* rect, WindowStyle style) {
    RECT outer{rect->left, rect->top, rect->right, rect->bottom};
    AdjustWindowRectEx(&outer, StyleOf(style), FALSE, ExtendedStyleOf(style));
    *rect = WindowRect{outer.left, outer.top, outer.right, outer.bottom};
}

int PlatformScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int PlatformScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

WindowHandle PlatformCreateWindow(const char* className, const char* title, WindowStyle style, int x, int y,
                                  int width, int height, InstanceHandle instance) {
    HWND window = CreateWindowExA(ExtendedStyleOf(style), className, title,
                                  StyleOf(style) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, width, height,
                                  nullptr, nullptr, ToHinstance(instance), nullptr);
    return FromHwnd(window);
}

bool PlatformDestroyWindow(WindowHandle window) { return DestroyWindow(ToHwnd(window)) != FALSE; }

void PlatformShowWindow(WindowHandle window) { ShowWindow(ToHwnd(window), SW_SHOW); }

void PlatformSetForegroundWindow(WindowHandle window) { SetForegroundWindow(ToHwnd(window)); }

void PlatformSetFocus(WindowHandle window) { SetFocus(ToHwnd(window)); }

void PlatformSetWindowTitle(WindowHandle window, const char* title) { SetWindowTextA(ToHwnd(window), title); }

// ---------------------------------------------------------------------------
// Messages

bool PlatformPeekMessage(WindowMessage* message) {
    MSG taken;
    if (!PeekMessageA(&taken, nullptr, 0, 0, PM_REMOVE)) return false;
    GetBackendData().lastMessage = taken;
    GetBackendData().lastMessageValid = true;
    *message = WindowMessage{FromHwnd(taken.hwnd), taken.message, taken.wParam, taken.lParam};
    return true;
}

void PlatformTranslateMessage(const WindowMessage* message) {
    MSG record = ToMsg(message);
    TranslateMessage(&record);
}

intptr_t PlatformDispatchMessage(const WindowMessage* message) {
    MSG record = ToMsg(message);
    return DispatchMessageA(&record);
}

intptr_t PlatformDefWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return DefWindowProcA(ToHwnd(window), message, wParam, lParam);
}

void PlatformPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

// ---------------------------------------------------------------------------
// Display mode and cursor

bool PlatformChangeDisplayMode(int width, int height, int bits) {
    DEVMODEA request;
    std::memset(&request, 0, sizeof request);
    request.dmSize = sizeof request;
    request.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    request.dmPelsWidth = static_cast<DWORD>(width);
    request.dmPelsHeight = static_cast<DWORD>(height);
    request.dmBitsPerPel = static_cast<DWORD>(bits);
    if (ChangeDisplaySettingsA(&request, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return false;
    GetBackendData().displayModeChanged = true;
    return true;
}

// ChangeDisplaySettingsA reports success only once the mode is set.
bool PlatformDisplayModeInForce() { return GetBackendData().displayModeChanged; }

void PlatformRestoreDisplayMode() {
    ChangeDisplaySettingsA(nullptr, 0);
    GetBackendData().displayModeChanged = false;
}

void PlatformShowCursor(bool show) { ShowCursor(show ? TRUE : FALSE); }

// ---------------------------------------------------------------------------
// GL context

DcHandle PlatformGetDc(WindowHandle window) { return reinterpret_cast<DcHandle>(GetDC(ToHwnd(window))); }

bool PlatformReleaseDc(WindowHandle window, DcHandle dc) { return ReleaseDC(ToHwnd(window), ToHdc(dc)) != 0; }

int PlatformChoosePixelFormat(DcHandle dc, const PixelFormatRequest* request) {
    PIXELFORMATDESCRIPTOR descriptor = ToDescriptor(request);
    return ChoosePixelFormat(ToHdc(dc), &descriptor);
}

bool PlatformSetPixelFormat(DcHandle dc, int format, const PixelFormatRequest* request) {
    PIXELFORMATDESCRIPTOR descriptor = ToDescriptor(request);
    return SetPixelFormat(ToHdc(dc), format, &descriptor) != FALSE;
}

GlContextHandle PlatformCreateGlContext(DcHandle dc) {
    return reinterpret_cast<GlContextHandle>(wglCreateContext(ToHdc(dc)));
}

bool PlatformMakeCurrent(DcHandle dc, GlContextHandle context) {
    return wglMakeCurrent(ToHdc(dc), ToHglrc(context)) != FALSE;
}

bool PlatformDeleteGlContext(GlContextHandle context) { return wglDeleteContext(ToHglrc(context)) != FALSE; }

void PlatformSwapBuffers(DcHandle dc) { SwapBuffers(ToHdc(dc)); }

// ---------------------------------------------------------------------------
// Notices

NoticeAnswer PlatformShowNotice(const char* text, const char* caption, NoticeIcon icon,
                                NoticeButtons buttons) {
    // The box's own answers (IDOK, IDCANCEL, IDYES, IDNO) are the seam's codes.
    int answer = MessageBoxA(nullptr, text, caption, NoticeFlags(icon, buttons));
    switch (answer) {
        case IDOK:
            return NoticeOk;
        case IDCANCEL:
            return NoticeCancel;
        case IDYES:
            return NoticeYes;
        case IDNO:
            return NoticeNo;
        default:
            return NoticeFailed;
    }
}

// ---------------------------------------------------------------------------
// Time and process

uint32_t PlatformTickCount() { return GetTickCount(); }

void PlatformSleep(uint32_t milliseconds) { Sleep(milliseconds); }

void PlatformExitProcess(int status) {
    // A full-screen mode would otherwise outlive the program.
    StopWin32Backend();
    ExitProcess(static_cast<UINT>(status));
}

// In UTF-8, read as UTF-16: the ANSI call gives '?' for every character
// outside the system's code page (a Cyrillic folder on a Western Windows),
// and the path built from it names no file.
bool PlatformGetCurrentDirectory(char* buffer, size_t size) {
    if (size == 0) return false;
    WCHAR wide[32768];  // the longest path the system has
    DWORD length = GetCurrentDirectoryW(32768, wide);
    if (length == 0 || length >= 32768) return false;
    int room = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    // The terminator is converted too; a folder that does not fit gives 0.
    return WideCharToMultiByte(CP_UTF8, 0, wide, -1, buffer, room, nullptr, nullptr) > 0;
}

char PlatformPathSeparator() { return '\\'; }

// Nothing to prepare off the program's thread: wglUseFontOutlines tessellates
// straight into the display lists of the current GL context, which does not
// exist yet while the question waits, and the IPicture that
// OleLoadPicturePath decodes belongs to the apartment of the thread that made
// it, so a worker's picture could not be drawn on the program's thread
// without marshalling it back.
void PlatformPrepareStartup() {}

// ---------------------------------------------------------------------------
// Outline glyphs

FontHandle PlatformCreateFont(const char* faceName) {
    // RUSSIAN_CHARSET: bytes 128-255 are Windows-1251 on any Windows, whatever
    // its language (ANSI_CHARSET gives Latin-1 on a non-Russian system).
    HFONT font = CreateFontA(0, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, RUSSIAN_CHARSET, OUT_TT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FF_DONTCARE | DEFAULT_PITCH, faceName);
    return reinterpret_cast<FontHandle>(font);
}

FontHandle PlatformSelectFont(DcHandle dc, FontHandle font) {
    return reinterpret_cast<FontHandle>(SelectObject(ToHdc(dc), reinterpret_cast<HGDIOBJ>(font)));
}

void PlatformDeleteFont(FontHandle font) {
    if (font) DeleteObject(reinterpret_cast<HGDIOBJ>(font));
}

bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    // GLYPHMETRICSFLOAT and GlyphMetricsFloat hold the same six floats in the
    // same order, so the system writes the records straight into ours.
    static_assert(offsetof(GLYPHMETRICSFLOAT, gmfptGlyphOrigin) == offsetof(GlyphMetricsFloat, originX),
                  "glyph origin at the same place");
    static_assert(offsetof(GLYPHMETRICSFLOAT, gmfCellIncX) == offsetof(GlyphMetricsFloat, cellIncX),
                  "advance at the same place");
    int systemFormat = format == GlyphFormatLines ? WGL_FONT_LINES : WGL_FONT_POLYGONS;
    return wglUseFontOutlinesA(ToHdc(dc), first, count, listBase, deviation, extrusion, systemFormat,
                               reinterpret_cast<LPGLYPHMETRICSFLOAT>(metrics)) != FALSE;
}

// ---------------------------------------------------------------------------
// Picture decoding

PictureHandle PlatformLoadPicture(const char* path) {
    // The path is UTF-8 (PlatformGetCurrentDirectory); at most 260 UTF-16
    // units, terminator included.
    WCHAR widePath[260];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, widePath, 260) == 0) return nullptr;
    // The OLE loader reserves whatever the frame header claims: a file is
    // checked against the shared limits before it sees it. An address is
    // not ours to read and goes to it as it is.
    if (!std::strstr(path, "http://")) {
        std::vector<unsigned char> file;
        if (!ReadRegularFile(path, maxPictureFileBytes, &file) ||
            !JpegWithinPictureLimits(file.data(), file.size()))
            return nullptr;
    }

    IPicture* picture = nullptr;
    HRESULT result =
        OleLoadPicturePath(widePath, nullptr, 0, 0, IID_IPicture, reinterpret_cast<void**>(&picture));
    if (FAILED(result) || !picture) return nullptr;

    // The memory context is made with the picture, as its first drawing step:
    // measuring in device pixels already asks it for its resolution.
    HDC screenDc = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screenDc);
    ReleaseDC(nullptr, screenDc);
    if (!memoryDc) {
        picture->Release();
        return nullptr;
    }
    PlatformPicture* loaded = new PlatformPicture{picture, memoryDc, 0, 0};
    GetBackendData().pictureDc = memoryDc;
    return loaded;
}

void PlatformPictureSize(PictureHandle picture, int* width, int* height) {
    picture->picture->get_Width(&picture->himetricWidth);
    *width = MulDiv(picture->himetricWidth, GetDeviceCaps(picture->memoryDc, LOGPIXELSX), 2540);
    picture->picture->get_Height(&picture->himetricHeight);
    *height = MulDiv(picture->himetricHeight, GetDeviceCaps(picture->memoryDc, LOGPIXELSY), 2540);
}

BitmapHandle PlatformCreateBitmap(int width, int height, unsigned char** pixels) {
    *pixels = nullptr;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(GetBackendData().pictureDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    *pixels = static_cast<unsigned char*>(bits);
    return new PlatformBitmap{bitmap, GetBackendData().pictureDc, nullptr, width, height};
}

void PlatformRenderPicture(PictureHandle picture, BitmapHandle bitmap) {
    bitmap->memoryDc = picture->memoryDc;
    bitmap->replaced = SelectObject(picture->memoryDc, bitmap->bitmap);
    // HIMETRIC runs upwards: starting at the top with a negative height draws
    // the picture upright.
    picture->picture->Render(picture->memoryDc, 0, 0, bitmap->width, bitmap->height, 0,
                             picture->himetricHeight, picture->himetricWidth, -picture->himetricHeight,
                             nullptr);
    // The pixels are read from memory next; drawing must have reached them.
    GdiFlush();
}

void PlatformDeleteBitmap(BitmapHandle bitmap) {
    if (!bitmap) return;
    // A bitmap can be deleted only once no context holds it.
    if (bitmap->replaced) SelectObject(bitmap->memoryDc, bitmap->replaced);
    DeleteObject(bitmap->bitmap);
    delete bitmap;
}

void PlatformReleasePicture(PictureHandle picture) {
    if (!picture) return;
    if (GetBackendData().pictureDc == picture->memoryDc) GetBackendData().pictureDc = nullptr;
    DeleteDC(picture->memoryDc);
    picture->picture->Release();
    delete picture;
}
