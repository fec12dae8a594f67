// preview_year_mesh: renders the committed year model tables off-screen
// (OSMesa) as lit, sphere-mapped metal and writes the picture as a PPM, to
// judge the authored shape by eye. It looks through the scene's projection,
// camera and light; only the model is enlarged to fill the picture.
//
// Usage: preview_year_mesh <out.ppm> [yaw-degrees] [pitch-degrees] [wire]

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assets/picture_texture.h"
#include "scene/render_state.h"
#include "scene/year_model.h"

namespace {

// The scene's own shape of view, so that the perspective is the one the
// program shows.
const int imageWidth = 1500;
const int imageHeight = 1125;
// The model is one unit wide; enlarged, it spans this share of the width the
// camera sees in the panel's plane.
const double widthShare = 0.8;

// A stand-in for the reflected background: a cold sky fading to a bright
// horizon, with a few dark bands, so the curvature of the walls shows.
GLuint MakeReflectionTexture() {
    const int size = 256;
    std::vector<unsigned char> pixels(size * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double v = double(y) / size;
            double band = 0.5 + 0.5 * std::sin(x * 0.09 + std::sin(y * 0.05) * 2.0);
            double r = 0.25 + 0.7 * v * v + 0.1 * band;
            double g = 0.35 + 0.6 * v + 0.05 * band;
            double b = 0.6 + 0.4 * v;
            unsigned char* p = &pixels[(y * size + x) * 3];
            p[0] = (unsigned char)(std::fmin(r, 1.0) * 255);
            p[1] = (unsigned char)(std::fmin(g, 1.0) * 255);
            p[2] = (unsigned char)(std::fmin(b, 1.0) * 255);
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: preview_year_mesh <out.ppm> [yaw] [pitch] [wire]\n");
        return 2;
    }
    float yaw = argc > 2 ? float(std::atof(argv[2])) : 0.0f;
    float pitch = argc > 3 ? float(std::atof(argv[3])) : 0.0f;
    bool wire = argc > 4 && std::strcmp(argv[4], "wire") == 0;

    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, NULL);
    std::vector<unsigned char> buffer(size_t(imageWidth) * imageHeight * 4);
    if (!context || !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, imageWidth, imageHeight)) {
        std::fprintf(stderr, "preview_year_mesh: no OSMesa context\n");
        return 1;
    }

    SetSceneProjection(imageWidth, imageHeight);
    SetFixedRenderingState();
    PlaceSceneCamera();
    const double pi = 3.14159265358979323846;
    double seenWidth = 2.0 * sceneEyeDistance * std::tan(sceneFieldOfViewDegrees / 2.0 * pi / 180.0) *
                       imageWidth / imageHeight;
    float scale = float(widthShare * seenWidth);
    glScalef(scale, scale, scale);
    glRotatef(pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(yaw, 0.0f, 1.0f, 0.0f);

    glClearColor(0.05f, 0.07f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1.0f, 1.0f, 1.0f);

    backdropTexture = MakeReflectionTexture();
    DrawYearModel();

    if (wire) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(0.9f, 0.1f, 0.1f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDepthFunc(GL_LEQUAL);
        DrawYearModel();
    }
    glFinish();

    FILE* file = std::fopen(argv[1], "wb");
    if (!file) return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", imageWidth, imageHeight);
    for (int y = imageHeight - 1; y >= 0; --y) {
        for (int x = 0; x < imageWidth; ++x)
            std::fwrite(&buffer[(size_t(y) * imageWidth + x) * 4], 1, 3, file);
    }
    std::fclose(file);
    OSMesaDestroyContext(context);
    return 0;
}
