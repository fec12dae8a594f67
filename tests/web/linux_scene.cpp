// The Linux program's scene for the browser tests to hold the page's canvas
// against: the headless backend (OSMesa, the Linux glyph and picture code)
// draws the scene from its first frame and this writes the mean of every
// step-th frame as a binary PPM, top row first. The animation advances by a
// fixed step per frame, so `shots` frames `step` apart cover the same stretch
// of it as the page's screenshots taken that many frames apart.
// Run from the repository root (it reads data/):
//   linux_scene out.ppm [shots] [step]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/headless/headless.h"
#include "scene/frame.h"
#include "scene/scene_window.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: linux_scene out.ppm [shots] [step]\n");
        return 2;
    }
    const int shots = argc > 2 ? std::atoi(argv[2]) : 16;
    const int step = argc > 3 ? std::atoi(argv[3]) : 40;
    const int width = 800, height = 600;
    if (shots < 1 || step < 1 || !OpenSceneWindow("Solvinter!", width, height, 32, false)) {
        std::fprintf(stderr, "linux_scene: no scene window\n");
        return 1;
    }
    std::vector<unsigned> sum(width * height * 3);
    for (int shot = 0; shot < shots; ++shot) {
        for (int i = 0; i < step; ++i)
            if (!RenderFrame()) return 1;
        HeadlessFrame frame = HeadlessReadBuffer();
        if (frame.width != width || frame.height != height) return 1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) sum[(y * width + x) * 3 + c] += frame.At(x, height - 1 - y)[c];
    }
    CloseSceneWindow();
    FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (unsigned value : sum) std::fputc(static_cast<int>((value + shots / 2) / shots), file);
    return std::fclose(file) == 0 ? 0 : 1;
}
