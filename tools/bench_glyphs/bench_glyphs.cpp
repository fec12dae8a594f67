// Times the outline-glyph service the way start-up uses it: the face lookup,
// the geometry of all 256 codes without GL, and the recording of 256 display
// lists in an off-screen OSMesa context: first from nothing (what start-up
// pays), then again with a new font of the same face (what a switch of the
// display mode pays: lookup, and the lists recorded from the kept geometry).
// Wall and processor time of each. Run 1 carries Mesa's first-use costs;
// later runs show the steady cost. Usage: bench_glyphs [face] [runs] [warm]
#include <GL/gl.h>
#include <GL/osmesa.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/linux/glyph_outlines.h"

// Weak, so that before_after.sh can build this benchmark against a revision
// that keeps no geometry; there every build is a first one anyway.
void ForgetKeptGlyphs() __attribute__((weak));

namespace {

// Processor time of the process: on a busy machine it shows the work done,
// where wall time also shows the waits for a processor.
double CpuMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* face = argc > 1 ? argv[1] : "Arial";
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    std::vector<unsigned char> pixels(64 * 64 * 4);
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (!context || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 64, 64)) {
        std::fprintf(stderr, "no OSMesa context\n");
        return 1;
    }

    // Start-up draws and presents the loading bar before the glyphs are
    // built, so Mesa's first-draw set-up is not part of the glyphs' cost.
    auto start = std::chrono::steady_clock::now();
    glBegin(GL_QUADS);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    glFinish();
    std::printf("first draw in the context %.1f ms\n", MillisecondsSince(start));

    // Optionally pay Mesa's one-time display-list set-up first, to see how
    // much of run 1 is Mesa's own and how much is the glyphs'.
    if (argc > 3) {
        start = std::chrono::steady_clock::now();
        GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        glBegin(GL_TRIANGLES);
        glNormal3f(0, 0, 1);
        glVertex3f(0, 0, 0);
        glVertex3f(1, 0, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        glEndList();
        glDeleteLists(list, 1);
        glFinish();
        std::printf("first list in the context %.1f ms\n", MillisecondsSince(start));
    }

    start = std::chrono::steady_clock::now();
    FontHandle font = PlatformCreateFont(face);
    double lookupMs = MillisecondsSince(start);
    if (!font) {
        std::fprintf(stderr, "no font for %s\n", face);
        return 1;
    }
    std::printf("face \"%s\" -> %s, lookup %.1f ms\n", face, FontFamilyName(font), lookupMs);

    for (int run = 0; run < runs; ++run) {
        start = std::chrono::steady_clock::now();
        double cpu = CpuMilliseconds();
        size_t vertices = 0;
        for (int code = 0; code < 256; ++code) {
            GlyphMesh mesh;
            BuildGlyphMesh(font, static_cast<unsigned char>(code), 0.0f, 0.2f, &mesh);
            vertices += mesh.vertices.size() / 6;
        }
        double meshMs = MillisecondsSince(start), meshCpu = CpuMilliseconds() - cpu;

        if (ForgetKeptGlyphs) ForgetKeptGlyphs();
        GLuint base = glGenLists(256);
        std::vector<GlyphMetricsFloat> metrics(256);
        start = std::chrono::steady_clock::now();
        cpu = CpuMilliseconds();
        BuildFontOutlineLists(font, 0, 256, base, 0.0f, 0.2f, GlyphFormatPolygons, metrics.data());
        glFinish();
        double listMs = MillisecondsSince(start), listCpu = CpuMilliseconds() - cpu;
        glDeleteLists(base, 256);

        // As after Enter: the verse font is created anew, the lists recorded again.
        start = std::chrono::steady_clock::now();
        cpu = CpuMilliseconds();
        FontHandle again = PlatformCreateFont(face);
        base = glGenLists(256);
        BuildFontOutlineLists(again, 0, 256, base, 0.0f, 0.2f, GlyphFormatPolygons, metrics.data());
        glFinish();
        double againMs = MillisecondsSince(start), againCpu = CpuMilliseconds() - cpu;
        glDeleteLists(base, 256);
        PlatformDeleteFont(again);
        std::printf(
            "run %d: geometry %.1f ms cpu %.1f | lists %.1f ms cpu %.1f | "
            "again with a new font %.1f ms cpu %.1f | vertices %zu\n",
            run + 1, meshMs, meshCpu, listMs, listCpu, againMs, againCpu, vertices);
    }
    PlatformDeleteFont(font);
    OSMesaDestroyContext(context);
    return 0;
}
