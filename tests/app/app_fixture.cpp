// The shared fixture of the app tests.
#include "tests/app/app_fixture.h"

#include <GL/gl.h>

#include <cstring>

#include "app/program.h"
#include "app/scene_window.h"
#include "assets/picture_texture.h"
#include "platform/common/sound_control.h"
#include "scene/frame.h"
#include "scene/snowfall.h"
#include "scene/startup.h"
#include "scene/verse.h"
#include "scene/year_model.h"

void ResetProgramState() {
    if (sceneRc) CloseSceneWindow();
    PlatformSoundClose();
    HeadlessReset();
    SetSoundVersionForTests(3.73f);
    std::memset(keyDown, 0, sizeof keyDown);
    windowActive = 1;
    showFps = 0;
    fpsFrameCount = 0;
    fpsBaseTick = 0;
    fpsBaseTaken = false;
    fullscreenMode = 1;
    sceneWnd = nullptr;
    sceneDc = nullptr;
    sceneRc = nullptr;
    soundStarted = 0;
    snowTexture = 0;
    backdropTexture = 0;
    yearModelList = 0;
    fontListBase = 0;
    sceneClock = 0.0f;
    swingX = swingY = swingZ = 0.0f;
    swayPhase = -65535.0f;
    versePhaseA = 0.0f;
    versePhaseB = 0.0f;
    std::memset(snowFlakes, 0, sizeof snowFlakes);
}

int RunWindowed() {
    HeadlessQueueNoticeAnswer(NoticeNo);
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}

int FirstCall(const std::string& prefix, int from) {
    const auto& log = HeadlessCallLog();
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}
