// Bakes the verse's glyph solids of one face file: every Windows-1251 code
// resolved exactly as the Linux service resolves it for its lists, written
// in the baked-solids format (platform/shared/baked_glyphs.h).
#pragma once

#include <string>
#include <vector>

#include "platform/shared/baked_glyphs.h"

// The face the browser build ships, as Debian's fonts-liberation2 installs it.
extern const char shippedVerseFontPath[];
// The deviation the verse asks its outlines for (scene/verse.cpp): one design unit.
const float verseGlyphDeviation = 0.0f;

// Reads the font file whole; false when it cannot.
bool ReadFontFileBytes(const std::string& path, std::vector<unsigned char>* bytes);

// Resolves the face's 256 codes into face, with the file's size and hash;
// false with a reason in error when the file cannot be read or is no usable face.
bool BakeVerseFont(const std::string& path, long faceIndex, float deviation, BakedFace* face,
                   std::string* error);
