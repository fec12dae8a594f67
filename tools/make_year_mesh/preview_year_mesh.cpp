// preview_year_mesh: renders the committed year model tables off-screen
// (OSMesa) as lit, sphere-mapped metal and writes the picture as a PPM, to
// judge the authored shape by eye.
//
// Usage: preview_year_mesh <out.ppm> [yaw-degrees] [pitch-degrees] [wire]

#include <GL/osmesa.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scene/year_mesh.h"

namespace {

const int imageWidth = 1500;
const int imageHeight = 500;

// A stand-in for the reflected background: a cold sky fading to a bright
// horizon, with a few dark bands, so the curvature of the walls shows.
void MakeReflectionTexture()
{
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
}

void DrawMesh()
{
    glBegin(GL_TRIANGLES);
    for (int face = 0; face < yearFaceCount; ++face) {
        for (int corner = 0; corner < 3; ++corner) {
            glNormal3fv(yearNormals[yearFaces[face][3 + corner]]);
            glVertex3fv(yearVertices[yearFaces[face][corner]]);
        }
    }
    glEnd();
}

}  // namespace

int main(int argc, char** argv)
{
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

    glViewport(0, 0, imageWidth, imageHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, double(imageWidth) / imageHeight, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 0.78, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(pitch, 1.0f, 0.0f, 0.0f);
    glRotatef(yaw, 0.0f, 1.0f, 0.0f);

    glClearColor(0.05f, 0.07f, 0.15f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    GLfloat lightPosition[4] = {0.4f, 0.6f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1.0f, 1.0f, 1.0f);

    MakeReflectionTexture();
    glEnable(GL_TEXTURE_2D);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    DrawMesh();

    if (wire) {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor3f(0.9f, 0.1f, 0.1f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDepthFunc(GL_LEQUAL);
        DrawMesh();
    }
    glFinish();

    FILE* file = std::fopen(argv[1], "wb");
    if (!file)
        return 1;
    std::fprintf(file, "P6\n%d %d\n255\n", imageWidth, imageHeight);
    for (int y = imageHeight - 1; y >= 0; --y) {
        for (int x = 0; x < imageWidth; ++x)
            std::fwrite(&buffer[(size_t(y) * imageWidth + x) * 4], 1, 3, file);
    }
    std::fclose(file);
    OSMesaDestroyContext(context);
    return 0;
}
