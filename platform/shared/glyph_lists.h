// Recording outline glyphs into display lists, the same on every backend that
// builds its own (Linux from the fonts it resolves, the browser from baked
// solids): per code the solid as vertex arrays, or its outline as line loops,
// then a move of the origin by the glyph's advance. GL 1.1 calls only.
#pragma once

#include <functional>

#include "platform/platform.h"
#include "platform/shared/glyph_solid.h"

// One code's resolved geometry and its metrics, as the lists are built from it.
struct ResolvedGlyph {
    GlyphShape shape;
    float advance = 0;
    GlyphMetricsFloat metrics{0, 0, 0, 0, 0, 0};
};

// Records list listBase + (c - first) for every code c in first..first+count-1
// from glyphOf(c) (asked once per code, in order); codes above 255 record only
// an empty list without advance. metrics, when not null, receives count
// records. Needs a current GL context; leaves the client state as it was.
void RecordGlyphLists(unsigned first, unsigned count, unsigned listBase, float extrusion, GlyphFormat format,
                      GlyphMetricsFloat* metrics,
                      const std::function<const ResolvedGlyph&(unsigned char code)>& glyphOf);
