// The floating greeting verse: eight lines of Russian verse and a signature in
// extruded outline letters, each line drifting on its own sine path.
#pragma once

#include "core/program_state.h"
#include "platform/platform.h"

extern const char* const verseLines[8];  // Windows-1251 bytes
extern const char signatureLine[];

void BuildVerseFont();
unsigned BuildOutlineGlyphs(const char* faceName);
void PrintVerseLine(const char* text);
void DrawVerse();
void FreeVerseFont();

// Where one frame puts the verse: the shared colour and, for each of the
// eight verse lines and the signature (index 8), the translation applied
// inside the frame that DrawVerse first moves by (1, 4, -10).
struct VerseLayout {
    float red, green, blue;
    float lineX[9], lineY[9], lineZ[9];
};

void ComputeVerseLayout(float phaseA, float phaseB, VerseLayout* layout);
// One frame's advance of the two phases, wrapped by whole periods of the
// motion once they grow large enough to lose their small steps.
void AdvanceVersePhases(float* phaseA, float* phaseB);
