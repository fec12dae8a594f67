// The floating greeting verse: builds one extruded glyph list per byte code from an outline
// face at start-up, lays the eight verse lines and the signature out on their
// drifting sine paths each frame, and releases the lists and the font.
#include "scene/verse.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "core/program_state.h"

namespace {

// 8π is a whole number of periods of every term the phases feed: cos 4a and
// sin 4b (π/2), cos((a + b)/4) (8π in each phase alone), and the colour's
// cos a, sin b and cos(a + b) (2π).
const double versePhasePeriod = 8.0 * 3.14159265358979323846;
// Below this a phase keeps every step exactly as a plain running sum would
// (for the first 12800 frames). It is kept low because the per-line phases are
// float sums too: near 128 their rounding moves a line by under 5e-5, near
// 1024 by 1e-3, and the 0.01 step itself starts to lose its low bits.
const float versePhaseBound = 128.0f;

// Each line drifts about its place by up to this much across and up and down.
const double lineDriftRadius = 0.75;
// How far each line's phases run ahead of the line above it, so that the
// lines drift out of step.
const float linePhaseLeadA = 0.08f;
const float linePhaseLeadB = 0.0648f;
// The signature's drop below the verse's first line: half a line below where
// a ninth line of verse would sit.
const float signatureDrop = 9.5f;
// One frame's advance of the two phases.
const float versePhaseStepA = 0.01f;
const float versePhaseStepB = 0.0081f;

float WrapVersePhase(float phase) {
    if (!(phase > versePhaseBound)) return phase;
    double periods = std::floor(static_cast<double>(phase) / versePhasePeriod);
    return static_cast<float>(static_cast<double>(phase) - periods * versePhasePeriod);
}

}  // namespace

void ComputeVerseLayout(float phaseA, float phaseB, VerseLayout* layout) {
    layout->red = static_cast<float>(std::cos(static_cast<double>(phaseA)));
    layout->green = static_cast<float>(std::sin(static_cast<double>(phaseB)));
    layout->blue =
        static_cast<float>(1.0 - 0.5 * std::cos(static_cast<double>(phaseA) + static_cast<double>(phaseB)));
    float a = phaseA;
    float b = phaseB;
    for (int k = 1; k <= 9; ++k) {
        float x = static_cast<float>(lineDriftRadius * std::cos(4.0 * a) + 4.0);
        float y = static_cast<float>(lineDriftRadius * std::sin(4.0 * b) - 6.0);
        float z = static_cast<float>(4.0 * std::cos((static_cast<double>(a) + b) / 4.0));
        a += linePhaseLeadA;
        b += linePhaseLeadB;
        if (k <= 8) {
            layout->lineX[k - 1] = x;
            layout->lineY[k - 1] = y - static_cast<float>(k);
        } else {
            // The signature sits further right and half a line lower.
            layout->lineX[k - 1] = x + 4.0f;
            layout->lineY[k - 1] = y - signatureDrop;
        }
        layout->lineZ[k - 1] = z - 10.0f;
    }
}

void AdvanceVersePhases(float* phaseA, float* phaseB) {
    // Each phase may drop its own whole number of periods: (a + b)/4 then
    // moves by whole turns as well, so the motion does not notice.
    *phaseA = WrapVersePhase(*phaseA + versePhaseStepA);
    *phaseB = WrapVersePhase(*phaseB + versePhaseStepB);
}

unsigned BuildOutlineGlyphs(const char* faceName) {
    unsigned first = glGenLists(verseGlyphCount);
    // Stands for a default-size, default-weight TrueType font of the face;
    // the platform's fonts always carry the Cyrillic code page in 128-255.
    verseFont = PlatformCreateFont(faceName);
    previousFont = PlatformSelectFont(sceneDc, verseFont);
    PlatformUseFontOutlines(sceneDc, 0, verseGlyphCount, first, 0.0f, 0.2f, GlyphFormatPolygons,
                            glyphMetrics);
    return first;
}

void BuildVerseFont() {
    glEnable(GL_DEPTH_TEST);
    fontListBase = BuildOutlineGlyphs("Arial");
    glEnable(GL_DEPTH_TEST);
}

void PrintVerseLine(const char* text) {
    if (!text) return;
    glPushAttrib(GL_LIST_BIT);
    glListBase(fontListBase);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    glPopAttrib();
}

void DrawVerse() {
    VerseLayout layout;
    ComputeVerseLayout(versePhaseA, versePhaseB, &layout);
    glColor3f(layout.red, layout.green, layout.blue);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glPushMatrix();
    AdvanceVersePhases(&versePhaseA, &versePhaseB);
    glTranslatef(1.0f, 4.0f, -10.0f);
    for (int line = 0; line < 9; ++line) {
        glPushMatrix();
        glTranslatef(layout.lineX[line], layout.lineY[line], layout.lineZ[line]);
        PrintVerseLine(line < 8 ? verseLines[line] : signatureLine);
        glPopMatrix();
    }
    glPopMatrix();
    glColor3ub(255, 255, 255);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
}

void FreeVerseFont() {
    glDeleteLists(fontListBase, verseGlyphCount);
    PlatformSelectFont(sceneDc, previousFont);
    PlatformDeleteFont(verseFont);
    verseFont = nullptr;
}
