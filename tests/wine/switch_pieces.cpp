// Where the memory of a switch between full screen and a window goes. Each
// part of the program's closing and reopening is repeated on its own, in
// this process, with the real backend and scene code: the bare window and
// GL context, the verse's glyph lists (and as many plain GL lists), the two
// picture textures, the music,
// and the whole OpenSceneWindow / CloseSceneWindow pair the program runs
// on Enter. After warm-up rounds it prints, per part, the working set's
// growth per round and the process's GDI and USER object counts before and
// after (0 where the system does not count them). Run under Wine by
// run_wine_scenario.sh (switch-soak); the data folder must be the current
// directory and a sound device present.
//
// usage: switch_pieces.exe [ROUNDS]   (20 unless given)
// The exit status is the number of parts that kept GDI or USER objects, or,
// for the parts that are ours alone, memory.
// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <psapi.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "app/program.h"
#include "assets/music.h"
#include "assets/picture_texture.h"
#include "platform/platform.h"
#include "platform/win32/platform_win32.h"
#include "scene/scene_window.h"
#include "scene/startup.h"
#include "scene/verse.h"

namespace {

const char className[] = "SwitchPieces";

double WorkingSetKb() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0.0;
    return static_cast<double>(counters.WorkingSetSize) / 1024.0;
}

DWORD GdiObjects() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS); }
DWORD UserObjects() { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS); }

// The steps of OpenSceneWindow up to a current GL context, and back.
bool OpenBareContext() {
    appInstance = PlatformGetInstance();
    if (!PlatformRegisterClass(className, SceneWindowProc, appInstance)) return false;
    sceneWnd = PlatformCreateWindow(className, "pieces", WindowStyleWindowed, 0, 0, 816, 639, appInstance);
    if (!sceneWnd) return false;
    sceneDc = PlatformGetDc(sceneWnd);
    PixelFormatRequest request{};
    request.drawToWindow = request.supportOpenGl = request.doubleBuffer = request.rgba = true;
    request.colorBits = 32;
    request.depthBits = 32;
    int format = PlatformChoosePixelFormat(sceneDc, &request);
    if (!format || !PlatformSetPixelFormat(sceneDc, format, &request)) return false;
    sceneRc = PlatformCreateGlContext(sceneDc);
    if (!sceneRc || !PlatformMakeCurrent(sceneDc, sceneRc)) return false;
    PlatformShowWindow(sceneWnd);
    return true;
}

void CloseBareContext() {
    PlatformMakeCurrent(nullptr, nullptr);
    if (sceneRc) PlatformDeleteGlContext(sceneRc);
    if (sceneDc) PlatformReleaseDc(sceneWnd, sceneDc);
    if (sceneWnd) PlatformDestroyWindow(sceneWnd);
    PlatformUnregisterClass(className, appInstance);
    sceneRc = nullptr;
    sceneDc = nullptr;
    sceneWnd = nullptr;
}

// Lets the window's messages through, as the program's loop would.
void PumpMessages() {
    WindowMessage message;
    while (PlatformPeekMessage(&message)) {
        PlatformTranslateMessage(&message);
        PlatformDispatchMessage(&message);
    }
}

bool WindowRound() {
    bool ok = OpenBareContext();
    PumpMessages();
    CloseBareContext();
    PumpMessages();
    return ok;
}

// The glyph lists and the pictures inside one context that stays open.
bool FontRound() {
    BuildVerseFont();
    FreeVerseFont();
    return true;
}

// The same number of display lists with about as many triangles, made with
// plain GL calls: tells the GL's own list storage from the glyph builder.
bool ListsRound() {
    unsigned first = glGenLists(256);
    for (unsigned list = 0; list < 256; ++list) {
        glNewList(first + list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 300; ++i) {
            glNormal3f(0.0f, 0.0f, 1.0f);
            glVertex3f(i * 0.01f, 0.0f, 0.0f);
            glVertex3f(i * 0.01f, 1.0f, 0.0f);
            glVertex3f(i * 0.01f + 0.01f, 0.0f, 0.2f);
        }
        glEnd();
        glEndList();
    }
    glDeleteLists(first, 256);
    return first != 0;
}

bool PicturesRound() {
    LoadSceneTextures();
    bool ok = snowTexture != 0 && backdropTexture != 0;
    glDeleteTextures(1, &snowTexture);
    glDeleteTextures(1, &backdropTexture);
    snowTexture = backdropTexture = 0;
    return ok;
}

bool MusicRound() {
    StartSoundSystem();
    StartMusic();
    Sleep(50);
    StopSound();
    return true;
}

// What Enter does: close the scene window and open it again.
bool SceneRound() {
    bool ok = OpenSceneWindow("Solvinter!", 800, 600, 32, false);
    PumpMessages();
    CloseSceneWindow();
    PumpMessages();
    return ok;
}

// Parts made only of our own code and the system's plain allocations (the
// pictures, the music) must give back what they take; this allows for the
// heap's rounding.
const double ownPartLimitKb = 16.0;

// Measures one part; ownLimit: whether its growth is bounded (ownPartLimitKb
// a round) or only reported. 1 when it grew past its bound or left GDI or
// USER objects behind.
int Measure(const char* part, bool (*round)(), int rounds, bool ownLimit) {
    const int warmUp = 3;
    for (int i = 0; i < warmUp; ++i) round();
    double before = WorkingSetKb();
    DWORD gdiBefore = GdiObjects();
    DWORD userBefore = UserObjects();
    int failed = 0;
    for (int i = 0; i < rounds; ++i) failed += round() ? 0 : 1;
    double after = WorkingSetKb();
    DWORD gdiAfter = GdiObjects();
    DWORD userAfter = UserObjects();
    std::printf(
        "%-8s %d rounds: working set %+.1f kB per round (%.0f -> %.0f kB), GDI objects %lu -> %lu, "
        "USER objects %lu -> %lu%s\n",
        part, rounds, (after - before) / rounds, before, after, static_cast<unsigned long>(gdiBefore),
        static_cast<unsigned long>(gdiAfter), static_cast<unsigned long>(userBefore),
        static_cast<unsigned long>(userAfter), failed ? " (some rounds failed)" : "");
    std::fflush(stdout);
    bool grew = ownLimit && (after - before) / rounds > ownPartLimitKb;
    return grew || gdiAfter > gdiBefore || userAfter > userBefore ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (rounds <= 0) rounds = 20;
    StartWin32Backend();
    int grown = 0;
    // The window and GL context, the glyph and plain lists and the whole
    // switch rest on the system's GL and window code: reported, not bounded.
    grown += Measure("window", WindowRound, rounds, false);
    if (OpenBareContext()) {
        grown += Measure("font", FontRound, rounds, false);
        grown += Measure("lists", ListsRound, rounds, false);
        grown += Measure("pictures", PicturesRound, rounds, true);
    }
    CloseBareContext();
    grown += Measure("music", MusicRound, rounds, true);
    grown += Measure("scene", SceneRound, rounds, false);
    StopWin32Backend();
    return grown;
}
