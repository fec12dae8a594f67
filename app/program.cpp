// Program entry and main loop. The loop never waits for a message: when none
// is waiting it draws a frame, presents it, keeps the title up to date and
// acts on the three keys the program knows.
#include "app/program.h"

#include <cstdio>
#include <cstring>

#include "core/program_state.h"
#include "core/stage_log.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/startup.h"

const char programTitle[] = "Solvinter!";

namespace {

const int fpsPassesPerReading = 30;
// The scene window's colour depth, in full screen and in a window.
const int sceneColorBits = 32;

void UpdateTitle() {
    if (!showFps) {
        PlatformSetWindowTitle(sceneWnd, programTitle);
        return;
    }
    if (!fpsBaseTaken) {
        fpsBaseTick = PlatformTickCount();
        fpsBaseTaken = true;
    }
    if (++fpsFrameCount != fpsPassesPerReading) return;
    uint32_t now = PlatformTickCount();
    uint32_t elapsed = now - fpsBaseTick;  // unsigned: survives the tick counter's wrap
    fpsBaseTick = now;
    fpsFrameCount = 0;
    char readout[20];
    FormatFpsReadout(elapsed, readout);
    PlatformSetWindowTitle(sceneWnd, readout);
}

}  // namespace

void FormatFpsReadout(uint32_t elapsedMs, char (&buffer)[20]) {
    std::memset(buffer, 0, sizeof buffer);
    float rate;
    if (elapsedMs == 0) {
        // No time has passed on a coarse clock: show the highest rate that
        // fits the read-out rather than dividing by zero.
        rate = 99999999999.99f;
    } else {
        long double exact = fpsPassesPerReading / (elapsedMs * 0.001L);
        rate = static_cast<float>(exact);
    }
    std::snprintf(buffer, sizeof buffer, "FPS: %7.2f", rate);
}

int ProgramMain(InstanceHandle, InstanceHandle, const char*, int) {
    LogStage("question");
    NoticeAnswer answer =
        PlatformShowNotice("Fullscreen?", "FullScreen?", NoticeIconQuestion, NoticeButtonsYesNo);
    LogStage("answer");
    if (answer == NoticeNo) {
        fullscreenMode = 0;
    }
    if (!OpenSceneWindow(programTitle, screenWidth, screenHeight, sceneColorBits, fullscreenMode)) return 0;

    int exitCode = 0;
    bool running = true;
    while (running) {
        WindowMessage message;
        if (PlatformPeekMessage(&message)) {
            if (message.message == MessageQuit) {
                running = false;
                exitCode = static_cast<int>(message.wParam);
            } else {
                PlatformTranslateMessage(&message);
                PlatformDispatchMessage(&message);
            }
            continue;
        }

        // An idle pass. A failed frame or Escape skips presenting (that frame
        // is never shown) but the keys below are still acted on. A lost
        // context draws nothing; its presents keep the loop's pace.
        bool present = true;
        if (windowActive && !contextLost && !RenderFrame()) {
            running = false;
            present = false;
        }
        if (present && keyDown[KeyEscape]) {
            running = false;
            present = false;
        }
        if (present) {
            PlatformSwapBuffers(sceneDc);
            LogStage("frame");
            PlatformSleep(1);
            UpdateTitle();
        }
        if (keyDown[KeyF]) {
            keyDown[KeyF] = 0;
            showFps = !showFps;
            LogStage("fps");
        }
        if (keyDown[KeyEnter]) {
            keyDown[KeyEnter] = 0;
            LogStage("enter");
            CloseSceneWindow();
            LogStage("closed");
            fullscreenMode = !fullscreenMode;
            if (!OpenSceneWindow(programTitle, screenWidth, screenHeight, sceneColorBits, fullscreenMode))
                return 0;
        }
        if (contextRestored) {
            // A new context for the lost one: the window is built again as
            // Enter builds it (loading bar, textures, lists, music), in the
            // mode it had.
            LogStage("restore");
            CloseSceneWindow();
            if (!OpenSceneWindow(programTitle, screenWidth, screenHeight, sceneColorBits, fullscreenMode))
                return 0;
        }
    }
    CloseSceneWindow();
    return exitCode;
}
