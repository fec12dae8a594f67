// The context API of our OpenGL 1.1 layer over WebGL 1: the web backend
// creates one state per WebGL context and makes it current. The gl* and glu*
// calls themselves are declared by <GL/gl.h> and <GL/glu.h>.
//
// Supported:
//  - glBegin/glEnd with every primitive (GL_QUADS, strips, fans and polygons
//    become triangles; line loops and strips become lines), glVertex2/3,
//    glNormal3f, glTexCoord2f, glColor3f/3ub/4f/4ub; vertex arrays (float
//    vertices, normals, texture coordinates; float or unsigned byte colours)
//    with glDrawArrays and glDrawElements.
//  - Matrix stacks (modelview, projection, texture) with every 1.1 matrix
//    call; gluOrtho2D, gluPerspective, gluLookAt.
//  - Display lists: state changes, matrix calls, nested lists,
//    glCallLists with glListBase; glBegin/glEnd and glDrawArrays inside a list
//    become draws whose vertices live in one WebGL buffer for the list, and
//    consecutive draws in a list are one; a run of lists called together that
//    hold only triangles and translations (glyphs) is drawn as one.
//  - Few WebGL calls: WebGL state, uniforms and attribute values are set only
//    when they change, consecutive immediate-mode triangles are drawn as one,
//    and immediate-mode vertices drawn again as they were are not uploaded
//    again.
//  - Per-vertex lighting as GL 1.1 defines it for 8 lights (gl11::maxLights:
//    directional and positional with attenuation; no spot lights, no local
//    viewer, no two-sided lighting), glColorMaterial, GL_NORMALIZE; sphere-map
//    texture generation; the texture matrix.
//  - 2-D textures (RGB, RGBA, luminance data in unsigned bytes), GL_MODULATE,
//    GL_REPLACE and GL_DECAL, gluBuild2DMipmaps (scaling to powers of two as
//    GLU does); a texture without its levels draws untextured, as in GL.
//  - Depth test and mask, blending, alpha test, culling, colour mask, wide
//    lines (drawn as screen-space quads), point size, glPushAttrib/glPopAttrib
//    (enable, current, list, depth, colour, lighting, polygon, line, point,
//    texture, transform, viewport groups), glPushClientAttrib,
//    glReadPixels (GL_RGBA or GL_RGB, unsigned bytes), glGetIntegerv/
//    glGetFloatv of the matrices, viewport and limits.
// GL_COMPILE_AND_EXECUTE runs the list when glEndList closes it.
// Not supported: GL_FLAT shading (drawn smooth),
// fog, stencil, eye- and object-linear texture generation, glTexImage2D
// inside a list (it runs at once), texture borders, lit or texture-generated
// wide lines, selection and feedback, accumulation, glDrawPixels, evaluators.
#pragma once

namespace gl11 {
struct Context;
}
using Gl11Context = gl11::Context;
// Our GL state over the WebGL 1 context that is current now (made current with
// emscripten_webgl_make_context_current). Null on failure.
Gl11Context* Gl11CreateContext();
// The state the gl* calls use from now on; null, or a lost context: none
// (calls are then ignored).
void Gl11MakeCurrent(Gl11Context* context);
// The browser has taken the context's WebGL context away: from now on every
// call made with it is ignored, and what it held back is dropped.
void Gl11MarkContextLost(Gl11Context* context);
// Frees the state and its WebGL objects; its WebGL context must be current
// (a lost one: only the state, the objects went with the context).
void Gl11DeleteContext(Gl11Context* context);
// Draws what the layer still holds back; the frame must not be shown before.
void Gl11Flush();
