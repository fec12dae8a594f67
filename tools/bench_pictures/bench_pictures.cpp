// The pictures' share of an Enter on the headless backend (OSMesa): the
// whole close-and-reopen of the scene window, the two picture textures as
// that reopening loads them, and the background picture's decode-and-draw
// step without GL. Prints medians; asserts nothing. Run from the repository
// root so that the data folder is found.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/picture_texture.h"
#include "platform/headless/headless.h"
#include "scene/scene_window.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The background picture as the texture loader takes it from the platform:
// load, size, bitmap, draw, release.
void DecodeAndDrawBackground() {
    PictureHandle picture = PlatformLoadPicture("data/fon.jpg");
    int width = 0;
    int height = 0;
    PlatformPictureSize(picture, &width, &height);
    unsigned char* pixels = nullptr;
    BitmapHandle bitmap = PlatformCreateBitmap(width, height, &pixels);
    PlatformRenderPicture(picture, bitmap);
    PlatformDeleteBitmap(bitmap);
    PlatformReleasePicture(picture);
}

}  // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int runs = 11;
    bool fullscreen = false;
    OpenSceneWindow("Solvinter!", 800, 600, 32, fullscreen);

    std::vector<double> enters;
    std::vector<double> pictures;
    std::vector<double> pictureSteps;
    for (int i = 0; i < runs; ++i) {
        // Enter: close everything and reopen in the other mode.
        Clock::time_point start = Clock::now();
        CloseSceneWindow();
        fullscreen = !fullscreen;
        OpenSceneWindow("Solvinter!", 800, 600, 32, fullscreen);
        glFinish();
        enters.push_back(MillisecondsSince(start));

        // The same picture work once more in the reopened context, on its own.
        glDeleteTextures(1, &snowTexture);
        glDeleteTextures(1, &backdropTexture);
        start = Clock::now();
        LoadSceneTextures();
        glFinish();
        pictures.push_back(MillisecondsSince(start));

        start = Clock::now();
        DecodeAndDrawBackground();
        pictureSteps.push_back(MillisecondsSince(start));
    }
    CloseSceneWindow();

    double enter = Median(enters);
    double picture = Median(pictures);
    std::printf("Enter, close and reopen (median of %d):        %7.1f ms\n", runs, enter);
    std::printf("both picture textures in the reopened window:  %7.1f ms (%.0f %% of Enter)\n", picture,
                100.0 * picture / enter);
    std::printf("background load and draw, without GL:          %7.1f ms\n", Median(pictureSteps));
    return 0;
}
