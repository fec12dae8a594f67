// Display lists of outline glyphs from their resolved shapes: the caps as one
// triangle list and each outline's walls as one strip, read from a vertex
// array that serves every glyph in turn.
#include "platform/shared/glyph_lists.h"

#include <GL/gl.h>

void RecordGlyphLists(unsigned first, unsigned count, unsigned listBase, float extrusion, GlyphFormat format,
                      GlyphMetricsFloat* metrics,
                      const std::function<const ResolvedGlyph&(unsigned char code)>& glyphOf) {
    const ResolvedGlyph none;
    // Arrays are read when a list is compiled, so the lists keep no pointer to
    // them and one vertex array serves every glyph in turn; this records far
    // faster than one call per vertex and touches little fresh memory.
    GlyphDrawing drawing;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (unsigned i = 0; i < count; ++i) {
        unsigned code = first + i;
        const ResolvedGlyph& record = code <= 255 ? glyphOf(static_cast<unsigned char>(code)) : none;
        if (metrics) metrics[i] = record.metrics;

        glNewList(listBase + i, GL_COMPILE);
        if (format == GlyphFormatPolygons && !record.shape.capTriangles.empty()) {
            PrepareGlyphDrawing(record.shape, extrusion, &drawing);
            glEnableClientState(GL_NORMAL_ARRAY);
            glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), drawing.vertices.data());
            glNormalPointer(GL_FLOAT, 6 * sizeof(float), drawing.vertices.data() + 3);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(drawing.capVertexCount));
            for (const auto& strip : drawing.strips)
                glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(strip.first),
                             static_cast<GLsizei>(strip.second));
        } else if (format == GlyphFormatLines) {
            glDisableClientState(GL_NORMAL_ARRAY);
            for (const auto& contour : record.shape.contours) {
                glVertexPointer(2, GL_FLOAT, 0, contour.data());
                glDrawArrays(GL_LINE_LOOP, 0, static_cast<GLsizei>(contour.size() / 2));
            }
        }
        glTranslatef(record.advance, 0.0f, 0.0f);
        glEndList();
    }
    glPopClientAttrib();
}
