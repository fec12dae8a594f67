// Draws every feature scene with Mesa (OSMesa, no window) and writes its
// pixels as <folder>/<scene>.rgba (featureSceneSize^2 RGBA pixels, bottom
// row first): the reference the browser page's pictures are compared with.
// Exits 1 if a scene makes a GL error.
#include <GL/osmesa.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/gl11/feature_scenes.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<unsigned char> buffer(static_cast<size_t>(featureSceneSize) * featureSceneSize * 4);
    if (!context ||
        !OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, featureSceneSize, featureSceneSize)) {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }
    bool failed = false;
    for (size_t i = 0; i < FeatureScenes().size(); ++i) {
        std::vector<unsigned char> pixels = RenderFeatureScene(i);
        std::string path = folder + "/" + FeatureScenes()[i].name + ".rgba";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(pixels.data(), 1, pixels.size(), file) != pixels.size()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::fclose(file);
        GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            std::fprintf(stderr, "%s: GL error 0x%x\n", FeatureScenes()[i].name, error);
            failed = true;
        }
    }
    OSMesaDestroyContext(context);
    return failed ? 1 : 0;
}
