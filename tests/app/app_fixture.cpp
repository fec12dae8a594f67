// The shared fixture of the app tests.
#include "tests/app/app_fixture.h"

#include "app/program.h"
#include "core/program_state.h"
#include "platform/shared/sound_control.h"
#include "scene/scene_window.h"

void ResetProgramState() {
    if (sceneRc) CloseSceneWindow();
    PlatformSoundClose();
    HeadlessReset();
    SetSoundVersionForTests(3.73f);
    ResetProgramWideState();
}

int RunWindowed() {
    HeadlessQueueNoticeAnswer(NoticeNo);
    // As the process entry does (app/main.cpp).
    PlatformPrepareStartup();
    return ProgramMain(PlatformGetInstance(), nullptr, "", 1);
}

int FirstCall(const std::string& prefix, int from) {
    const auto& log = HeadlessCallLog();
    for (int i = from; i < static_cast<int>(log.size()); ++i)
        if (log[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}
