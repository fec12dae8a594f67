// The pictures of glyph_list_pixels.h, drawn by fixed-function GL 1.1.
#include "tests/baked_glyphs/glyph_list_pixels.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// Sizes the buffer, the viewport and the read-back alike, so the three cannot drift apart.
const int pictureSize = 512;

}  // namespace

// Four bytes a pixel, 1048576 in all. OSMesa draws straight into this memory, so the buffer must
// not be resized while the context is in use.
OffscreenGl::OffscreenGl() : buffer(pictureSize * pictureSize * 4) {
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    // Stays false when either the context or making it current fails; callers must check Ready()
    // before any GL call.
    ready = context && OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, pictureSize, pictureSize);
}

OffscreenGl::~OffscreenGl() {
    if (context) OSMesaDestroyContext(context);
}

std::vector<unsigned char> DrawGlyphLists(unsigned polygonBase, unsigned lineBase,
                                          const GlyphMetricsFloat* polygonMetrics,
                                          const GlyphMetricsFloat* lineMetrics) {
    glViewport(0, 0, pictureSize, pictureSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half a unit at distance 1 becomes 10 units at distance 20, where everything is drawn, so the
    // view there runs from -10 to 10 both ways.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 40);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    // The last 0 makes this a direction, not a place. It is set while the modelview matrix is the
    // identity, so turning the glyphs does not turn the light.
    const float light[4] = {-1, 2, 3, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    // Sixteen rows of sixteen codes, each turned about y so its walls show.
    for (unsigned code = 0; code < 256; ++code) {
        glPushMatrix();
        // Code 37, for example, is column 5 of row 2 and lands at x -3, y 6.8.
        glTranslatef(-8.0f + (code % 16), 8.8f - (code / 16), -20.0f);
        glRotatef(35, 0, 1, 0);
        glRotatef(-20, 1, 0, 0);
        glCallList(polygonBase + code);
        glPopMatrix();
    }
    // With lighting on, glColor3f would not set the colour of the text.
    glDisable(GL_LIGHTING);
    // A line of text in each format: each list moves the origin on by its advance.
    const unsigned char text[] = "Solvinter \xc5\xeb\xee\xf7\xea\xe0 2027!";
    const struct {
        unsigned base;
        float y, green;
    } lines[] = {{polygonBase, -9.7f, 0.9f}, {lineBase, -8.6f, 0.6f}};
    for (const auto& line : lines) {
        glPushMatrix();
        glTranslatef(-9.5f, line.y, -20.0f);
        glColor3f(1.0f, line.green, 0.2f);
        glListBase(line.base);
        // Each byte is added to the list base to find its list; the - 1 leaves out the closing
        // zero of the string.
        glCallLists(sizeof text - 1, GL_UNSIGNED_BYTE, text);
        glPopMatrix();
    }
    glFinish();

    std::vector<unsigned char> picture(pictureSize * pictureSize * 4);
    glReadPixels(0, 0, pictureSize, pictureSize, GL_RGBA, GL_UNSIGNED_BYTE, picture.data());
    // The metrics follow the pixels as raw bytes, so one comparison covers both. Each pointer must
    // lead to 256 entries.
    for (const GlyphMetricsFloat* metrics : {polygonMetrics, lineMetrics}) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(metrics);
        picture.insert(picture.end(), bytes, bytes + 256 * sizeof(GlyphMetricsFloat));
    }
    return picture;
}
