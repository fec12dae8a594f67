// Draws every outline-glyph list of a face into an off-screen picture: the
// solids lit and turned so walls and caps both show, a line of text drawn
// with glCallLists so the advances move it, and the outlines of the line
// format. Two builds of the lists that draw the same picture record the same.
#pragma once

#include <vector>

#include <GL/osmesa.h>

#include "platform/platform.h"

// An OSMesa context with a depth buffer, current while it lives.
class OffscreenGl {
public:
    OffscreenGl();
    ~OffscreenGl();
    bool Ready() const { return ready; }

private:
    OSMesaContext context = nullptr;
    std::vector<unsigned char> buffer;
    bool ready = false;
};

// The lists: polygon lists at polygonBase, line lists at lineBase, 256 codes
// each. The picture's pixels, then the metrics of both builds.
std::vector<unsigned char> DrawGlyphLists(unsigned polygonBase, unsigned lineBase,
                                          const GlyphMetricsFloat* polygonMetrics,
                                          const GlyphMetricsFloat* lineMetrics);
