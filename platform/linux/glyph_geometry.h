// The geometry of one outline glyph, without GL: the filled region resolved
// from the font's contours (overlaps united, self-crossings split, nesting
// decided by winding) and its cap triangles, the shape that the extruded solid
// is built from (platform/shared/glyph_solid.h). The resolved shape does not
// depend on the extrusion or on a GL context, so the service can keep it
// while its font file stays the same.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <vector>

#include "platform/shared/glyph_solid.h"

struct GLUtesselator;

// A tessellator set up for ResolveGlyphShape; null when GLU cannot make one.
GLUtesselator* NewCapTessellator();

// Resolves a FreeType outline in font units into its filled region and caps.
// unitsPerEm scales to em units; tolerance is the largest distance of the
// flattened outline from its curves, font units. The fill rule follows the
// outline's flags (non-zero winding unless it asks for even-odd), as FreeType
// rasterises it. An outline without area gives an empty shape.
void ResolveGlyphShape(GLUtesselator* tess, const FT_Outline& outline, double unitsPerEm, double tolerance,
                       GlyphShape* shape);

// Fills capPoints and capTriangles for the contours (and crossings) of a
// shape, as ResolveGlyphShape does: the contours in order, then any point the
// tessellator had to add; no triangles when it fails.
void CapGlyphShape(GLUtesselator* tess, GlyphShape* shape);
