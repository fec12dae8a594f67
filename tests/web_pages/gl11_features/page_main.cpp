// The feature page: draws every feature scene with our OpenGL 1.1 layer on a
// WebGL 1 canvas and leaves each scene's pixels (base64 RGBA, bottom row
// first) on window.gl11Results by scene name, then sets window.gl11Done;
// window.gl11Milliseconds holds how long each took to draw and read back
// once its shaders were compiled, window.gl11Errors the GL error a scene left
// (none: not there).
#include <emscripten/em_asm.h>
#include <emscripten/html5.h>

#include <GL/gl.h>

#include <cstdio>

#include "platform/web/gl11/gl11_context.h"
#include "tests/gl11/feature_scenes.h"

int main() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webgl = emscripten_webgl_create_context("#scene", &attributes);
    if (webgl <= 0 || emscripten_webgl_make_context_current(webgl) != EMSCRIPTEN_RESULT_SUCCESS) {
        EM_ASM({
            window.gl11Error = "no WebGL context";
            window.gl11Done = true;
        });
        return 1;
    }
    Gl11Context* context = Gl11CreateContext();
    Gl11MakeCurrent(context);
    EM_ASM({
        window.gl11Results = {};
        window.gl11Milliseconds = {};
        window.gl11Errors = {};
    });
    for (size_t i = 0; i < FeatureScenes().size(); ++i) {
        std::vector<unsigned char> pixels = RenderFeatureScene(i);
        GLenum error = glGetError();
        // Timed again once its shaders are compiled: drawing and read-back.
        double start = emscripten_get_now();
        RenderFeatureScene(i);
        double milliseconds = emscripten_get_now() - start;
        EM_ASM(
            {
                var bytes = HEAPU8.subarray($1, $1 + $2);
                var text = "";
                for (var i = 0; i < bytes.length; i += 8192) {
                    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
                }
                window.gl11Results[UTF8ToString($0)] = btoa(text);
                window.gl11Milliseconds[UTF8ToString($0)] = $3;
                if ($4) window.gl11Errors[UTF8ToString($0)] = $4;
            },
            FeatureScenes()[i].name, pixels.data(), pixels.size(), milliseconds, error);
    }
    Gl11DeleteContext(context);
    emscripten_webgl_destroy_context(webgl);
    EM_ASM({ window.gl11Done = true; });
    return 0;
}
