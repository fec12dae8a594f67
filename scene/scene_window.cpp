// The scene window and its GL context. Opening builds them step by step and
// hands over to the scene start-up; closing releases whatever exists, in a
// fixed order, reporting each failed release and carrying on.
#include "scene/scene_window.h"

#include <GL/gl.h>

#include "assets/music.h"
#include "assets/picture_texture.h"
#include "core/stage_log.h"
#include "scene/render_state.h"
#include "scene/startup.h"
#include "scene/verse.h"
#include "scene/year_model.h"

namespace {

const char windowClassName[] = "OpenGL";

void ShowOpeningError(const char* text) {
    PlatformShowNotice(text, "ERROR", NoticeIconWarning, NoticeButtonsOk);
}

// From window creation on, a failed step first releases what was built.
bool FailOpening(const char* text) {
    CloseSceneWindow();
    ShowOpeningError(text);
    return false;
}

void ShowShutdownError(const char* text) {
    PlatformShowNotice(text, "SHUTDOWN ERROR", NoticeIconInformation, NoticeButtonsOk);
}

// The display cannot give the full-screen mode: the user chooses between a
// window and the end. True for a window.
bool AcceptWindowInstead() {
    NoticeAnswer answer = PlatformShowNotice(
        "The requested fullscreen mode is not supported by\nyour video card. Use windowed mode "
        "instead?",
        "GL", NoticeIconWarning, NoticeButtonsYesNo);
    if (answer == NoticeYes) return true;
    PlatformShowNotice("Program will now close.", "ERROR", NoticeIconError, NoticeButtonsOk);
    return false;
}

PixelFormatRequest MakePixelFormatRequest(int bits) {
    PixelFormatRequest request{};
    request.drawToWindow = true;
    request.supportOpenGl = true;
    request.doubleBuffer = true;
    request.rgba = true;
    request.colorBits = bits;
    request.depthBits = 32;
    return request;
}

}  // namespace

bool OpenSceneWindow(const char* title, int width, int height, int bits, bool fullscreen) {
    fullscreenMode = fullscreen ? 1 : 0;
    WindowRect rect{0, 0, width, height};

    appInstance = PlatformGetInstance();
    if (!PlatformRegisterClass(windowClassName, SceneWindowProc, appInstance)) {
        PlatformShowNotice("Failed To Register The Window Class.", "ERROR", NoticeIconWarning,
                           NoticeButtonsOk);
        return false;
    }

    if (fullscreenMode && !PlatformChangeDisplayMode(width, height, bits)) {
        if (!AcceptWindowInstead()) return false;
        fullscreenMode = 0;
    }

    WindowStyle style = fullscreenMode ? WindowStyleFullscreen : WindowStyleWindowed;
    if (fullscreenMode) PlatformShowCursor(false);
    PlatformAdjustWindowRect(&rect, style);

    int x = 0;
    int y = 0;
    if (!fullscreenMode) {
        // Centred by the client size, not the outer size, and not clamped.
        x = PlatformScreenWidth() / 2 - width / 2;
        y = PlatformScreenHeight() / 2 - height / 2;
    }

    sceneWnd = PlatformCreateWindow(windowClassName, title, style, x, y, rect.right - rect.left,
                                    rect.bottom - rect.top, appInstance);
    if (!sceneWnd) return FailOpening("Window Creation Error.");

    sceneDc = PlatformGetDc(sceneWnd);
    if (!sceneDc) return FailOpening("Can't create a GL device context.");

    PixelFormatRequest request = MakePixelFormatRequest(bits);
    int format = PlatformChoosePixelFormat(sceneDc, &request);
    if (format == 0) return FailOpening("Can't find a suitable pixelformat.");
    if (!PlatformSetPixelFormat(sceneDc, format, &request)) {
        return FailOpening("Can't set the pixelformat.");
    }

    sceneRc = PlatformCreateGlContext(sceneDc);
    if (!sceneRc) return FailOpening("Can't create a GL rendering context.");
    if (!PlatformMakeCurrent(sceneDc, sceneRc)) {
        return FailOpening("Can't activate the GL rendering context.");
    }
    contextCurrent = true;
    LogStage("context");

    PlatformShowWindow(sceneWnd);
    if (fullscreenMode && !PlatformDisplayModeInForce()) {
        // Listed but not set (the switch happens as the window shows): the
        // same question as for a refused mode, once this opening is undone,
        // so that the program never runs "full screen" at the wrong size.
        CloseSceneWindow();
        if (!AcceptWindowInstead()) return false;
        return OpenSceneWindow(title, width, height, bits, false);
    }
    PlatformSetForegroundWindow(sceneWnd);
    PlatformSetFocus(sceneWnd);
    ResizeView(width, height);

    if (!SetupScene()) return FailOpening("Initialization failed.");
    return true;
}

void CloseSceneWindow() {
    if (fullscreenMode) {
        PlatformRestoreDisplayMode();
        PlatformShowCursor(true);
    }
    if (sceneRc) {
        // GL objects go while the context is still current; a context that
        // never became current holds none.
        if (contextCurrent) {
            glDeleteTextures(1, &backdropTexture);
            glDeleteLists(yearModelList, 1);
            FreeVerseFont();
        }
        // The context takes the rest of its textures (the snow flake's) with
        // it. Names from this context mean nothing in the next one, and a load
        // that fails there keeps what it finds: forget them all.
        backdropTexture = 0;
        snowTexture = 0;
        if (!PlatformMakeCurrent(nullptr, nullptr)) ShowShutdownError("Release of DC and RC failed.");
        contextCurrent = false;
        // A lost context goes with it, and so does the offer of a new one:
        // the next opening makes its own.
        contextLost = false;
        contextRestored = false;
        if (!PlatformDeleteGlContext(sceneRc)) ShowShutdownError("Release rendering context failed.");
        sceneRc = nullptr;
    }
    if (sceneDc) {
        if (!PlatformReleaseDc(sceneWnd, sceneDc)) ShowShutdownError("Release device context failed.");
        sceneDc = nullptr;
    }
    if (sceneWnd) {
        if (!PlatformDestroyWindow(sceneWnd)) ShowShutdownError("Could not release hWnd.");
        sceneWnd = nullptr;
    }
    if (!PlatformUnregisterClass(windowClassName, appInstance)) {
        ShowShutdownError("Could not unregister class.");
    }
    if (soundStarted) StopSound();
}

void ResizeView(int width, int height) { SetSceneProjection(width, height); }
