// The verse's glyph lists recorded ahead by the SDL backend while the first
// question waits, checked on a real X display (lists_ahead.sh runs it under
// Xvfb and answers the question once the lists have had time to be made).
// It builds the glyph lists as the scene does, twice: first in the context
// prepared during the question, where they must be calls of the lists made
// ahead, then in a new context (as after Enter), where they are recorded as
// always. Both contexts must start in the same GL state, and the same
// drawing with either set of lists must give the same pixels and metrics.
//
// usage: lists_ahead_check PICTURE   (the first context's drawing, as PPM)
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/glyph_outlines.h"
#include "platform/platform.h"

namespace {

const int pictureSize = 512;
const unsigned glyphCount = 256;
const char windowClass[] = "ListsAheadCheck";

intptr_t CheckWindowProc(WindowHandle window, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return PlatformDefWindowProc(window, message, wParam, lParam);
}

// One GL state value a context starts with, by name.
struct StateValue {
    std::string name;
    double value;
};

// The state the lists ahead touch or could leave behind, as a context
// gives it before the program's first call.
std::vector<StateValue> StartingState() {
    std::vector<StateValue> state;
    const struct {
        const char* name;
        GLenum query;
        int count;
    } integers[] = {
        {"list base", GL_LIST_BASE, 1},
        {"list index", GL_LIST_INDEX, 1},
        {"list mode", GL_LIST_MODE, 1},
        {"matrix mode", GL_MATRIX_MODE, 1},
        {"modelview stack depth", GL_MODELVIEW_STACK_DEPTH, 1},
        {"attribute stack depth", GL_ATTRIB_STACK_DEPTH, 1},
        {"client attribute stack depth", GL_CLIENT_ATTRIB_STACK_DEPTH, 1},
        {"vertex array size", GL_VERTEX_ARRAY_SIZE, 1},
        {"vertex array stride", GL_VERTEX_ARRAY_STRIDE, 1},
        {"normal array stride", GL_NORMAL_ARRAY_STRIDE, 1},
        {"viewport", GL_VIEWPORT, 4},
        {"scissor box", GL_SCISSOR_BOX, 4},
    };
    for (const auto& row : integers) {
        GLint values[4] = {};
        glGetIntegerv(row.query, values);
        for (int i = 0; i < row.count; ++i)
            state.push_back({row.name + std::to_string(i), double(values[i])});
    }
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        state.push_back({"client array " + std::to_string(array), double(glIsEnabled(array))});
    for (GLenum pointer : {GL_VERTEX_ARRAY_POINTER, GL_NORMAL_ARRAY_POINTER}) {
        GLvoid* value = nullptr;
        glGetPointerv(pointer, &value);
        state.push_back({"array pointer " + std::to_string(pointer), double(value != nullptr)});
    }
    GLfloat matrix[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    for (int i = 0; i < 16; ++i) state.push_back({"modelview " + std::to_string(i), matrix[i]});
    state.push_back({"error", double(glGetError())});
    return state;
}

// Every code turned so its walls show, and a line of lists run one after
// another, lit; then the pixels and the metrics.
std::vector<unsigned char> DrawGlyphs(GLuint base, const GlyphMetricsFloat* metrics) {
    glViewport(0, 0, pictureSize, pictureSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 40);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    const float light[4] = {-1, 2, 3, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glColor3f(1.0f, 0.8f, 0.3f);
    for (unsigned code = 0; code < glyphCount; ++code) {
        glPushMatrix();
        glTranslatef(-8.0f + (code % 16), 8.8f - (code / 16), -20.0f);
        glRotatef(35, 0, 1, 0);
        glRotatef(-20, 1, 0, 0);
        glCallList(base + code);
        glPopMatrix();
    }
    const unsigned char line[] =
        "\xd7\xe0\xf1\xfb \xf1\xec\xfb\xea\xe0\xfe\xf2 \xf1\xf2\xf0\xe5\xeb\xea\xe8 2027!";
    glPushMatrix();
    glTranslatef(-9.5f, -9.6f, -20.0f);
    glRotatef(20, 0, 1, 0);
    glPushAttrib(GL_LIST_BIT);
    glListBase(base);
    glCallLists(sizeof line - 1, GL_UNSIGNED_BYTE, line);
    glPopAttrib();
    glPopMatrix();
    glFinish();
    std::vector<unsigned char> picture(pictureSize * pictureSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, pictureSize, pictureSize, GL_RGB, GL_UNSIGNED_BYTE, picture.data());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(metrics);
    picture.insert(picture.end(), bytes, bytes + glyphCount * sizeof(GlyphMetricsFloat));
    return picture;
}

struct Round {
    bool opened = false;
    std::vector<StateValue> state;
    GLuint base = 0;
    unsigned long calledAhead = 0;
    std::vector<unsigned char> picture;
};

// A window and context as the scene opens them, its glyph lists built as the
// scene builds them, drawn once; everything closed again.
Round BuildAndDraw() {
    Round round;
    WindowHandle window = PlatformCreateWindow(windowClass, "Lists ahead", WindowStyleWindowed, 0, 0,
                                               pictureSize, pictureSize, PlatformGetInstance());
    DcHandle dc = window ? PlatformGetDc(window) : nullptr;
    PixelFormatRequest request{};
    request.drawToWindow = request.supportOpenGl = request.doubleBuffer = request.rgba = true;
    request.colorBits = 32;
    request.depthBits = 32;
    int format = dc ? PlatformChoosePixelFormat(dc, &request) : 0;
    GlContextHandle context =
        format && PlatformSetPixelFormat(dc, format, &request) ? PlatformCreateGlContext(dc) : nullptr;
    if (context && PlatformMakeCurrent(dc, context)) {
        round.opened = true;
        PlatformShowWindow(window);
        round.state = StartingState();
        round.base = glGenLists(glyphCount);
        FontHandle font = PlatformCreateFont("Arial");
        FontHandle previous = PlatformSelectFont(dc, font);
        GlyphMetricsFloat metrics[glyphCount] = {};
        const unsigned long calledBefore = GlyphListsCalledAhead();
        PlatformUseFontOutlines(dc, 0, glyphCount, round.base, 0.0f, 0.2f, GlyphFormatPolygons, metrics);
        round.calledAhead = GlyphListsCalledAhead() - calledBefore;
        round.picture = DrawGlyphs(round.base, metrics);
        glDeleteLists(round.base, glyphCount);
        PlatformSelectFont(dc, previous);
        PlatformDeleteFont(font);
        PlatformMakeCurrent(nullptr, nullptr);
    }
    if (context) PlatformDeleteGlContext(context);
    if (dc) PlatformReleaseDc(window, dc);
    if (window) PlatformDestroyWindow(window);
    return round;
}

bool WritePicture(const char* path, const std::vector<unsigned char>& picture) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", pictureSize, pictureSize);
    // GL's rows run bottom to top.
    for (int row = pictureSize - 1; row >= 0; --row)
        std::fwrite(picture.data() + row * pictureSize * 3, 1, pictureSize * 3, file);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lists_ahead_check PICTURE\n");
        return 2;
    }
    PlatformGetInstance();
    PlatformPrepareStartup();
    NoticeAnswer answer = PlatformShowNotice("Would You Like To Run In Fullscreen Mode?", "FullScreen?",
                                             NoticeIconQuestion, NoticeButtonsYesNo);
    if (answer != NoticeNo) {
        std::printf("FAIL: the question was answered %d, not No\n", answer);
        return 1;
    }
    if (!PlatformRegisterClass(windowClass, CheckWindowProc, PlatformGetInstance())) {
        std::printf("FAIL: no window class\n");
        return 1;
    }
    const Round prepared = BuildAndDraw();
    const Round fresh = BuildAndDraw();
    PlatformUnregisterClass(windowClass, PlatformGetInstance());
    if (!prepared.opened || !fresh.opened) {
        std::printf("FAIL: a window or context could not be opened\n");
        return 1;
    }
    int failures = 0;
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) ++failures;
        std::printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
    };
    std::printf("list names: %u in the prepared context, %u in the new one\n", prepared.base, fresh.base);
    check(prepared.calledAhead == glyphCount,
          "the prepared context's lists call the lists ahead (" + std::to_string(prepared.calledAhead) + ")");
    check(fresh.calledAhead == 0, "the new context's lists are recorded as always (" +
                                      std::to_string(fresh.calledAhead) + " called)");
    size_t sameState = 0;
    for (size_t i = 0; i < prepared.state.size() && i < fresh.state.size(); ++i) {
        if (prepared.state[i].value == fresh.state[i].value) {
            ++sameState;
            continue;
        }
        check(false, "starting " + prepared.state[i].name + ": " + std::to_string(prepared.state[i].value) +
                         " in the prepared context, " + std::to_string(fresh.state[i].value) +
                         " in a new one");
    }
    check(sameState == fresh.state.size() && sameState == prepared.state.size(),
          "both contexts start in the same state (" + std::to_string(sameState) + " values)");
    size_t lit = 0, differing = 0;
    const size_t pixelBytes = size_t(pictureSize) * pictureSize * 3;
    for (size_t i = 0; i < pixelBytes; ++i) lit += prepared.picture[i] > 32;
    for (size_t i = 0; i < prepared.picture.size(); ++i) differing += prepared.picture[i] != fresh.picture[i];
    check(lit > pixelBytes / 50, "the glyphs are drawn (" + std::to_string(lit) + " bright bytes)");
    check(prepared.picture.size() == fresh.picture.size() && differing == 0,
          "the same pixels and metrics both ways (" + std::to_string(differing) + " bytes differ)");
    if (!WritePicture(argv[1], prepared.picture)) check(false, std::string("writing ") + argv[1]);
    return failures == 0 ? 0 : 1;
}
