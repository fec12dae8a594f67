// The shared fixture of the app tests.
#include "tests/app/app_fixture.h"

#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "core/program_state.h"
#include "platform/shared/sound_control.h"
#include "scene/scene_window.h"

// Returns the program to its starting state around each test, runs it on the headless backend, and
// prepares files and pictures for it to load. ResetProgramState closes an open window first,
// before the variables that describe it are reset. DataFolderTest adds a scratch working
// directory, where WriteFile's relative paths land.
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

void DataFolderTest::SetUp() {
    ProgramTest::SetUp();
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/solvinter-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    folder = made;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    previous = cwd;
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ASSERT_EQ(mkdir("data", 0755), 0);
}

void DataFolderTest::TearDown() {
    // The program shuts down while still in the scratch folder, which is then left before being
    // removed.
    ProgramTest::TearDown();
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
}

void WriteFile(const char* path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<unsigned char> EncodeRgbJpeg(const std::vector<unsigned char>& rgb, int width, int height) {
    tjhandle handle = tjInitCompress();
    // Given null, the library allocates the output itself; it is copied out before tjFree.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Pitch 0 means unpadded rows of 3 * width bytes: 300 x 200 pixels need 180000 bytes in rgb.
    tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 100, 0);
    std::vector<unsigned char> bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(handle);
    return bytes;
}
