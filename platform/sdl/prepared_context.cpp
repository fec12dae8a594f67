// The context prepared while the first question waits (prepared_context.h).
#include "platform/sdl/prepared_context.h"

#include <SDL_opengl.h>

#include "platform/linux/glyph_outlines.h"
#include "platform/sdl/gl_window.h"
#include "platform/sdl/x_error_trap.h"

namespace {

struct Preparation {
    bool tried = false;
    int xError = 0;
    SDL_Window* carrier = nullptr;
    SDL_GLContext context = nullptr;
    SDL_GLContext handedOut = nullptr;  // taken, its carrier kept until bound
};

Preparation& GetPreparation() {
    static Preparation preparation;
    return preparation;
}

// The carrier is never shown; only the throw-away triangle below is drawn
// into its back buffer.
const int carrierSize = 1;

// A software driver (Mesa's llvmpipe) compiles the shaders of the first draw
// of a context and, on the first draw of the process, pages in its compiler
// and sets it up: about 5 ms that the loading bar's first frame paid after
// the answer. One triangle drawn and finished here, while the question
// waits, pays it ahead. Nothing of the context's state changes: the client
// arrays are put back, and the carrier's pixels are never presented.
void WarmUpDriver() {
    static const float corners[] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glPopClientAttrib();
    glFinish();
}

void DestroyCarrier() {
    Preparation& preparation = GetPreparation();
    if (!preparation.carrier) return;
    Display* display = nullptr;
    Window xwindow = 0;
    X11Handles(preparation.carrier, &display, &xwindow);
    BeginXErrorTrap();
    SDL_DestroyWindow(preparation.carrier);
    EndXErrorTrap(display);
    preparation.carrier = nullptr;
}

}  // namespace

void PrepareGlContext() {
    Preparation& preparation = GetPreparation();
    if (preparation.tried) return;
    preparation.tried = true;
    int depthBits = 0;
    preparation.carrier =
        CreateGlWindow(nullptr, 0, 0, carrierSize, carrierSize, 0, &depthBits, &preparation.xError);
    if (!preparation.carrier) return;
    Display* display = nullptr;
    Window xwindow = 0;
    X11Handles(preparation.carrier, &display, &xwindow);
    BeginXErrorTrap();
    preparation.context = SDL_GL_CreateContext(preparation.carrier);
    if (EndXErrorTrap(display) != 0 && preparation.context) {
        SDL_GL_DeleteContext(preparation.context);
        preparation.context = nullptr;
    }
    if (preparation.context) WarmUpDriver();
    // Nothing is current until the program makes its own context current.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    if (!preparation.context) DestroyCarrier();
}

void WorkInPreparedGlContext(const std::function<void(SDL_GLContext context)>& work) {
    Preparation& preparation = GetPreparation();
    if (!preparation.context || SDL_GL_MakeCurrent(preparation.carrier, preparation.context) != 0) return;
    work(preparation.context);
    SDL_GL_MakeCurrent(nullptr, nullptr);
}

int PreparedWindowXError() { return GetPreparation().xError; }

SDL_GLContext TakePreparedGlContext(SDL_Window* window) {
    Preparation& preparation = GetPreparation();
    if (!preparation.context) return nullptr;
    unsigned long visual = WindowVisualId(window);
    if (visual == 0 || visual != WindowVisualId(preparation.carrier)) {
        DropPreparedGlContext();
        return nullptr;
    }
    preparation.handedOut = preparation.context;
    preparation.context = nullptr;
    return preparation.handedOut;
}

void PreparedContextBound(SDL_GLContext context, SDL_Window* window) {
    Preparation& preparation = GetPreparation();
    if (!context || context != preparation.handedOut) return;
    preparation.handedOut = nullptr;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glScissor(0, 0, width, height);
    DestroyCarrier();
}

void PreparedContextDeleted(SDL_GLContext context) {
    Preparation& preparation = GetPreparation();
    if (!context || context != preparation.handedOut) return;
    preparation.handedOut = nullptr;
    DestroyCarrier();
}

void DropPreparedGlContext() {
    Preparation& preparation = GetPreparation();
    if (preparation.context) {
        ForgetGlyphListsAhead(preparation.context);
        if (SDL_GL_GetCurrentContext() == preparation.context) SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(preparation.context);
        preparation.context = nullptr;
    }
    if (!preparation.handedOut) DestroyCarrier();
}
