// Draws one frame of the scene off-screen (the headless backend: OSMesa and
// the Linux glyph and picture code) at any size and writes it as a binary
// PPM, top row first: the picture that a link's preview in a messenger is
// made from (scripts/make-preview.sh). The scene is drawn at that size, as
// a resized window draws it, not scaled afterwards.
// Run from the repository root (it reads data/):
//   make_preview out.ppm width height frame
#include <cstdio>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "scene/frame.h"
#include "scene/scene_window.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_preview out.ppm width height frame\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    const int frame = std::atoi(argv[4]);
    const int largestSide = 4096;
    if (width < 1 || height < 1 || width > largestSide || height > largestSide || frame < 1) {
        std::fprintf(stderr, "make_preview: the size must be 1 to %d pixels a side, the frame 1 or more\n",
                     largestSide);
        return 2;
    }
    if (!OpenSceneWindow("Solvinter!", width, height, 32, false)) {
        std::fprintf(stderr, "make_preview: no scene window\n");
        return 1;
    }
    for (int i = 0; i < frame; ++i)
        if (!RenderFrame()) return 1;
    HeadlessFrame shot = HeadlessReadBuffer();
    CloseSceneWindow();
    if (shot.width != width || shot.height != height) return 1;
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) std::fwrite(shot.At(x, y), 1, 3, file);
    return std::fclose(file) == 0 ? 0 : 1;
}
