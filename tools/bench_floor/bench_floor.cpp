// The benchmark's floor: the least a program can do to show what the scene
// window shows first. It opens the same 800 x 600 window and double-buffered
// GL context (depth buffer stepped down from 32 bits as the program does),
// then clears and presents frames until it is told to quit (close request,
// Escape or SIGTERM). With SOLVINTER_STAGE_LOG set it logs its stages in the
// program's format: "context" and one "frame" per presented frame (the
// drawing floor also "texture" and "mesh" once each is made).
//
// Links SDL2, GL and GLU only, so its start-up cost is the bare cost of the
// window system and the GL driver.
//
// With --drawing it is the drawing floor instead: the least any program that
// draws this scene pays. Once the context is current it uploads one 1024 x
// 1024 mipmapped texture (gluBuild2DMipmaps, as the scene's background) and
// compiles a display list of a lit sphere; each frame draws a textured panel
// and the sphere sphere-mapped with that texture, as the year model is.
#include <GL/glu.h>
#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::FILE* stageLog = nullptr;

void LogStage(const char* stage) {
    if (!stageLog) return;
    long long micros = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    long long processorMicros =
        static_cast<long long>(std::clock()) * 1000000 / static_cast<long long>(CLOCKS_PER_SEC);
    std::fprintf(stageLog, "%lld %lld %s\n", micros, processorMicros, stage);
}

SDL_Window* CreateGlWindow() {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    const int depthChoices[] = {32, 24, 16};
    for (int depth : depthChoices) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
        SDL_Window* window =
            SDL_CreateWindow("Solvinter floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) return window;
    }
    return nullptr;
}

// The scene's background is 1024 x 1024; a picture of that size, made here.
const int textureSide = 1024;
// A sphere of about the year model's triangle count.
const int sphereSlices = 96;
const int sphereStacks = 48;
const double pi = 3.14159265358979323846;

unsigned UploadTexture() {
    std::vector<unsigned char> pixels(static_cast<size_t>(textureSide) * textureSide * 4);
    for (int y = 0; y < textureSide; ++y)
        for (int x = 0; x < textureSide; ++x) {
            unsigned char* p = &pixels[4 * (static_cast<size_t>(y) * textureSide + x)];
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x ^ y);
            p[3] = 255;
        }
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, textureSide, textureSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return texture;
}

void SphereVertex(int slice, int stack) {
    double theta = 2 * pi * slice / sphereSlices, phi = pi * stack / sphereStacks;
    double x = std::sin(phi) * std::cos(theta), y = std::cos(phi), z = std::sin(phi) * std::sin(theta);
    glNormal3d(x, y, z);
    glVertex3d(x, y, z);
}

unsigned CompileSphere() {
    unsigned list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (int stack = 0; stack < sphereStacks; ++stack)
        for (int slice = 0; slice < sphereSlices; ++slice) {
            SphereVertex(slice, stack);
            SphereVertex(slice, stack + 1);
            SphereVertex(slice + 1, stack + 1);
            SphereVertex(slice, stack);
            SphereVertex(slice + 1, stack + 1);
            SphereVertex(slice + 1, stack);
        }
    glEnd();
    glEndList();
    return list;
}

void SetUpDrawing() {
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 800.0 / 600.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    const float position[] = {-20, 650, -130, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

void DrawScene(unsigned sphere, float angle) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glBegin(GL_QUADS);  // the panel behind
    glTexCoord2f(0, 0);
    glVertex3f(-8, -6, -15);
    glTexCoord2f(1, 0);
    glVertex3f(8, -6, -15);
    glTexCoord2f(1, 1);
    glVertex3f(8, 6, -15);
    glTexCoord2f(0, 1);
    glVertex3f(-8, 6, -15);
    glEnd();
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTranslatef(0, 0, -6);
    glRotatef(angle, 0.3f, 1, 0.1f);
    glScalef(2, 1, 1);
    glCallList(sphere);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

}  // namespace

int main(int argc, char** argv) {
    const bool drawing = argc > 1 && std::strcmp(argv[1], "--drawing") == 0;
    if (const char* path = std::getenv("SOLVINTER_STAGE_LOG")) {
        stageLog = std::fopen(path, "a");
        if (stageLog) std::setvbuf(stageLog, nullptr, _IOLBF, 0);
    }
    LogStage("main");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = CreateGlWindow();
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_floor: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    LogStage("context");
    SDL_ShowWindow(window);
    glClearColor(0.0f, 0.0f, 0.6f, 0.0f);
    unsigned sphere = 0;
    if (drawing) {
        UploadTexture();
        LogStage("texture");
        sphere = CompileSphere();
        LogStage("mesh");
        SetUpDrawing();
    }
    float angle = 0;

    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
        }
        if (drawing)
            DrawScene(sphere, angle += 0.5f);
        else
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        LogStage("frame");
        SDL_Delay(1);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
