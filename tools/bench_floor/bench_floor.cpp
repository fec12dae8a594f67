// The benchmark's floor: the least a program can do to show what the scene
// window shows first. It opens the same 800 x 600 window and double-buffered
// GL context (depth buffer stepped down from 32 bits as the program does),
// then clears and presents frames until it is told to quit (close request,
// Escape or SIGTERM). With SOLVINTER_STAGE_LOG set it logs its stages in the
// program's format: "context" and one "frame" per presented frame.
//
// Links SDL2 and GL only, so its start-up cost is the bare cost of the
// window system and the GL driver.
#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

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

}  // namespace

int main(int, char**) {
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

    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT) running = false;
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
        }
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
