// Start-up and frame figures on the headless backend: the whole opening of
// the scene window, each start-up stage on its own, and frames per second.
// Prints figures; asserts nothing. Run from the repository root so that the
// data folder is found.
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "assets/music.h"
#include "assets/picture_texture.h"
#include "platform/headless/headless.h"
#include "scene/frame.h"
#include "scene/scene_window.h"
#include "scene/verse.h"
#include "scene/year_model.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole opening is timed first, each round closing its window again; then one window stays
// open for the separate stages and the frame rate. Every stage's work first releases what the
// opening or the round before it built and then builds it anew, so rounds can repeat without
// piling up objects, and the release is part of the time. BestOf runs the work and gives the
// figure that main prints.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shortest run is kept because other load on the machine can only lengthen one. With runs
// below 1 the starting value of 1e9 comes back.
template <typename Work>
double BestOf(int runs, Work work) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        work();
        // GL may queue commands, so the wait belongs inside the timed part; without it unfinished
        // drawing would be missing from the figure.
        glFinish();
        double elapsed = MillisecondsSince(start);
        if (elapsed < best) best = elapsed;
    }
    return best;
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int runs = 5;

    double opening = BestOf(runs, [] {
        OpenSceneWindow("Solvinter!", 800, 600, 32, false);
        CloseSceneWindow();
        HeadlessReset();
    });
    std::printf("whole opening (window, context, loading bar, all stages): %8.1f ms\n", opening);

    // The stages below need this window's context and objects, so it stays open until the frames
    // are done.
    OpenSceneWindow("Solvinter!", 800, 600, 32, false);
    std::printf("verse font, 256 glyph lists:                              %8.1f ms\n", BestOf(runs, [] {
                    FreeVerseFont();
                    BuildVerseFont();
                }));
    std::printf("both picture textures:                                    %8.1f ms\n", BestOf(runs, [] {
                    glDeleteTextures(1, &snowTexture);
                    glDeleteTextures(1, &backdropTexture);
                    LoadSceneTextures();
                }));
    std::printf("year model display list:                                  %8.1f ms\n", BestOf(runs, [] {
                    glDeleteLists(yearModelList, 1);
                    CompileYearModel();
                }));

    std::printf("sound start and music load:                               %8.1f ms\n", BestOf(runs, [] {
                    StopSound();
                    StartSoundSystem();
                    StartMusic();
                }));

    const int frames = 200;
    Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        RenderFrame();
        PlatformSwapBuffers(sceneDc);
    }
    double elapsed = MillisecondsSince(start);
    // Frames over the total time: 200 frames in 4000 ms give 50.0 fps.
    std::printf("frames, 800 x 600 on OSMesa llvmpipe:                     %8.1f fps\n",
                frames * 1000.0 / elapsed);
    CloseSceneWindow();
    return 0;
}
