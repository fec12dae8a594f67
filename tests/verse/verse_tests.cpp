// Tests of the greeting verse: the built-in text, the per-frame layout and
// phase advance, and the lists and GL state in an OSMesa context. The window's
// device context and the two per-backend font calls are stood in for here:
// the stand-in remembers which font is selected and builds the lists from it.
#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "platform/linux/glyph_outlines.h"
#include "scene/verse.h"

namespace {
int dcObject;
FontHandle selectedFont = nullptr;

// The window's device context as the verse sees it: any handle but none.
struct SceneDcStandIn {
    SceneDcStandIn() { sceneDc = reinterpret_cast<DcHandle>(&dcObject); }
} sceneDcStandIn;
}  // namespace

FontHandle PlatformSelectFont(DcHandle dc, FontHandle font) {
    EXPECT_EQ(dc, sceneDc);
    FontHandle previous = selectedFont;
    selectedFont = font;
    return previous;
}

bool PlatformUseFontOutlines(DcHandle dc, unsigned first, unsigned count, unsigned listBase, float deviation,
                             float extrusion, GlyphFormat format, GlyphMetricsFloat* metrics) {
    EXPECT_EQ(dc, sceneDc);
    return BuildFontOutlineLists(selectedFont, first, count, listBase, deviation, extrusion, format, metrics);
}

namespace {

struct LineRule {
    size_t length;
    char last;  // 'L' for a letter
};

bool IsCyrillicLetter(unsigned char c) { return c >= 0xC0 || c == 0xA8 || c == 0xB8; }

TEST(VerseText, EightLinesWithTheirLengthsAndEndings) {
    const LineRule rules[8] = {{20, 'L'}, {17, ','}, {22, ','}, {21, ','},
                               {20, 'L'}, {22, ','}, {18, 'L'}, {26, '!'}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_NE(verseLines[i], nullptr);
        const unsigned char* line = reinterpret_cast<const unsigned char*>(verseLines[i]);
        size_t length = std::strlen(verseLines[i]);
        ASSERT_EQ(length, rules[i].length);
        unsigned char first = line[0], last = line[length - 1];
        EXPECT_TRUE((first >= 0xC0 && first <= 0xDF) || first == 0xA8) << int(first);
        if (rules[i].last == 'L') {
            EXPECT_TRUE(IsCyrillicLetter(last)) << int(last);
        } else {
            EXPECT_EQ(last, static_cast<unsigned char>(rules[i].last));
        }
        // Russian letters, single spaces and the odd punctuation mark, nothing else.
        for (size_t j = 0; j < length; ++j) {
            unsigned char c = line[j];
            EXPECT_TRUE(IsCyrillicLetter(c) || c == ' ' || c == ',' || c == '!') << j << ":" << int(c);
            if (c == ' ') {
                EXPECT_NE(line[j + 1], ' ');
            }
        }
    }
    EXPECT_STREQ(signatureLine, "Kvorin 27.12.2007");
}

float DistanceTo(const float* p, float x, float y, float z) {
    return std::sqrt((p[0] - x) * (p[0] - x) + (p[1] - y) * (p[1] - y) + (p[2] - z) * (p[2] - z));
}

TEST(VerseLayoutTest, FirstFrameColourAndPlaces) {
    VerseLayout layout;
    ComputeVerseLayout(0.0f, 0.0f, &layout);
    EXPECT_EQ(layout.red, 1.0f);
    EXPECT_EQ(layout.green, 0.0f);
    EXPECT_EQ(layout.blue, 0.5f);
    // Relative to the caller: DrawVerse first moves by (1, 4, -10).
    float line1[3] = {1 + layout.lineX[0], 4 + layout.lineY[0], -10 + layout.lineZ[0]};
    EXPECT_FLOAT_EQ(line1[0], 5.75f);
    EXPECT_FLOAT_EQ(line1[1], -3.0f);
    EXPECT_FLOAT_EQ(line1[2], -16.0f);
    float signature[3] = {1 + layout.lineX[8], 4 + layout.lineY[8], -10 + layout.lineZ[8]};
    EXPECT_LT(DistanceTo(signature, 8.37331f, -10.84282f, -16.16657f), 2e-5f);
    // Each line hangs one unit under the one before, give or take the sway.
    for (int k = 1; k < 8; ++k) {
        EXPECT_LT(layout.lineY[k], layout.lineY[k - 1] - 0.5f);
        EXPECT_GT(layout.lineY[k], layout.lineY[k - 1] - 1.5f);
    }
}

// The phases run as plain single-precision sums for the first minutes: the
// same float values the unwrapped arithmetic gives, bit for bit.
TEST(VersePhases, EarlyStepsAreExactFloatSums) {
    float a = 0.0f, b = 0.0f, sumA = 0.0f, sumB = 0.0f;
    for (int frame = 0; frame < 12000; ++frame) {
        AdvanceVersePhases(&a, &b);
        sumA += 0.01f;
        sumB += 0.0081f;
        ASSERT_EQ(a, sumA) << frame;
        ASSERT_EQ(b, sumB) << frame;
    }
}

// Over a long run each wrap leaves the picture where it was, the phases stay
// small, and the step does not decay.
TEST(VersePhases, WrapKeepsTheMotionAndTheStep) {
    float a = 0.0f, b = 0.0f;
    int wraps = 0;
    double worstJump = 0;
    for (long frame = 0; frame < 5000000; ++frame) {
        float plainA = a + 0.01f, plainB = b + 0.0081f;
        AdvanceVersePhases(&a, &b);
        if (a == plainA && b == plainB) continue;
        ++wraps;
        VerseLayout before, after;
        ComputeVerseLayout(plainA, plainB, &before);
        ComputeVerseLayout(a, b, &after);
        const float* p = &before.red;
        const float* q = &after.red;
        for (size_t i = 0; i < sizeof(VerseLayout) / sizeof(float); ++i)
            worstJump = std::max(worstJump, double(std::fabs(p[i] - q[i])));
        ASSERT_GE(a, 0.0f);
        ASSERT_GE(b, 0.0f);
    }
    EXPECT_GT(wraps, 100);
    EXPECT_LT(worstJump, 1e-4);
    EXPECT_LT(a, 200.0f);
    EXPECT_LT(b, 200.0f);
    float stepA = a, stepB = b;
    AdvanceVersePhases(&stepA, &stepB);
    EXPECT_NEAR(double(stepA) - a, 0.01, 2e-5);
    EXPECT_NEAR(double(stepB) - b, 0.0081, 2e-5);
}

// An off-screen GL context, 100 x 100 pixels.
class VerseGl : public ::testing::Test {
protected:
    static const int size = 100;
    OSMesaContext context = nullptr;
    std::vector<unsigned char> pixels = std::vector<unsigned char>(size * size * 4);

    void SetUp() override {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ASSERT_TRUE(context);
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, size, size));
        versePhaseA = 0.0f;
        versePhaseB = 0.0f;
        selectedFont = nullptr;
    }
    void TearDown() override {
        if (context) OSMesaDestroyContext(context);
    }
    std::vector<float> Modelview() {
        std::vector<float> m(16);
        glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
        return m;
    }
    int LitPixels() {
        glFinish();
        int lit = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] | pixels[i + 1] | pixels[i + 2];
        return lit;
    }
};

TEST_F(VerseGl, BuildAndFreeTheFont) {
    glDisable(GL_DEPTH_TEST);
    int sentinel;
    FontHandle before = reinterpret_cast<FontHandle>(&sentinel);
    selectedFont = before;
    BuildVerseFont();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    ASSERT_NE(fontListBase, 0u);
    ASSERT_NE(verseFont, nullptr);
    EXPECT_EQ(previousFont, before);
    EXPECT_EQ(selectedFont, verseFont);
    for (unsigned code = 0; code < 256; ++code) EXPECT_TRUE(glIsList(fontListBase + code)) << code;
    EXPECT_GT(glyphMetrics[static_cast<unsigned char>('\xdf')].cellIncX, 0.3f);  // Я
    EXPECT_GT(glyphMetrics['A'].blackBoxY, 0.5f);

    FreeVerseFont();
    EXPECT_EQ(selectedFont, before);
    EXPECT_EQ(verseFont, nullptr);
    for (unsigned code = 0; code < 256; ++code) EXPECT_FALSE(glIsList(fontListBase + code)) << code;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VerseGl, NullAndEmptyLinesDrawNothingAndKeepTheMatrix) {
    BuildVerseFont();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 12, -6, 7, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0.5f, 0.25f, 0.0f);
    glListBase(7);
    std::vector<float> matrix = Modelview();
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        PrintVerseLine(text);
        EXPECT_EQ(LitPixels(), 0);
        EXPECT_EQ(Modelview(), matrix);
    }
    // A real line draws, moves the origin by its advance and keeps the list base.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    PrintVerseLine(verseLines[7]);
    EXPECT_GT(LitPixels(), 500);
    EXPECT_GT(Modelview()[12], matrix[12] + 10.0f);
    GLint listBase = 0;
    glGetIntegerv(GL_LIST_BASE, &listBase);
    EXPECT_EQ(listBase, 7);
    FreeVerseFont();
}

// Stand-in glyphs: each byte's list draws a point at the origin and moves one
// unit on, so feedback mode shows where every line starts and what it ran.
class VerseFeedback : public VerseGl {
protected:
    void SetUp() override {
        VerseGl::SetUp();
        fontListBase = glGenLists(256);
        for (unsigned code = 0; code < 256; ++code) {
            glNewList(fontListBase + code, GL_COMPILE);
            glBegin(GL_POINTS);
            glVertex3f(0, 0, 0);
            glEnd();
            glTranslatef(1, 0, 0);
            glEndList();
        }
        // Eye space maps straight to window space: x + 50, y + 50, (1 - z/50)/2.
        glMatrixMode(GL_PROJECTION);
        glOrtho(-50, 50, -50, 50, -50, 50);
        glMatrixMode(GL_MODELVIEW);
    }
    void TearDown() override {
        glDeleteLists(fontListBase, 256);
        VerseGl::TearDown();
    }
    // Points drawn by one DrawVerse: x, y, z in eye space and r, g, b each.
    std::vector<std::array<float, 6>> DrawAndCollect() {
        std::vector<GLfloat> buffer(8192);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        DrawVerse();
        int used = glRenderMode(GL_RENDER);
        std::vector<std::array<float, 6>> points;
        for (int i = 0; i + 8 <= used;) {
            EXPECT_EQ(buffer[i], GLfloat(GL_POINT_TOKEN));
            if (buffer[i] != GLfloat(GL_POINT_TOKEN)) break;
            const GLfloat* v = &buffer[i + 1];
            points.push_back({v[0] - 50, v[1] - 50, 50 * (1 - 2 * v[2]), v[3], v[4], v[5]});
            i += 8;
        }
        return points;
    }
};

TEST_F(VerseFeedback, FirstFramePlacesEveryLineAndAdvancesThePhases) {
    glTranslatef(-2, 3, 1);  // the caller's own matrix
    std::vector<float> callerMatrix = Modelview();
    std::vector<std::array<float, 6>> points = DrawAndCollect();

    size_t expected = std::strlen(signatureLine);
    for (const char* line : verseLines) expected += std::strlen(line);
    ASSERT_EQ(points.size(), expected);

    VerseLayout layout;
    ComputeVerseLayout(0.0f, 0.0f, &layout);
    size_t start = 0;
    for (int line = 0; line < 9; ++line) {
        SCOPED_TRACE(line + 1);
        const std::array<float, 6>& p = points[start];
        EXPECT_NEAR(p[0], -2 + 1 + layout.lineX[line], 1e-3);
        EXPECT_NEAR(p[1], 3 + 4 + layout.lineY[line], 1e-3);
        EXPECT_NEAR(p[2], 1 - 10 + layout.lineZ[line], 1e-3);
        start += std::strlen(line < 8 ? verseLines[line] : signatureLine);
    }
    EXPECT_NEAR(points[0][0], -2 + 5.75f, 1e-3);
    EXPECT_NEAR(points[0][1], 3 - 3.0f, 1e-3);
    EXPECT_NEAR(points[0][2], 1 - 16.0f, 1e-3);
    for (const auto& p : points) {
        EXPECT_FLOAT_EQ(p[3], 1.0f);
        EXPECT_FLOAT_EQ(p[4], 0.0f);
        EXPECT_FLOAT_EQ(p[5], 0.5f);
    }

    EXPECT_EQ(versePhaseA, 0.01f);
    EXPECT_EQ(versePhaseB, 0.0081f);
    DrawAndCollect();
    EXPECT_EQ(versePhaseA, 0.01f + 0.01f);
    EXPECT_EQ(versePhaseB, 0.0081f + 0.0081f);

    EXPECT_EQ(Modelview(), callerMatrix);
}

TEST_F(VerseFeedback, LeavesTheStateTheFrameGoesOnFrom) {
    for (bool depthTest : {false, true}) {
        SCOPED_TRACE(depthTest);
        if (depthTest)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glListBase(3);
        glColor3f(0.2f, 0.3f, 0.4f);
        GLint stackDepth = 0, stackDepthAfter = 0, listBase = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepth);
        std::vector<float> matrix = Modelview();

        std::vector<std::array<float, 6>> points = DrawAndCollect();
        EXPECT_FALSE(points.empty());

        EXPECT_TRUE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), depthTest);
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0], 1.0f);
        EXPECT_EQ(colour[1], 1.0f);
        EXPECT_EQ(colour[2], 1.0f);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &stackDepthAfter);
        EXPECT_EQ(stackDepthAfter, stackDepth);
        EXPECT_EQ(Modelview(), matrix);
        glGetIntegerv(GL_LIST_BASE, &listBase);
        EXPECT_EQ(listBase, 3);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

}  // namespace
