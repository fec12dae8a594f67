// TEMPORARY STAND-INS, deleted when the real pieces are merged: the GL 1.1
// layer (platform/web/gl11/) and the outline glyphs (glyph_lists_web.cpp).
// Just enough to link the page and see its clear colour: the glyph
// functions fail, the GL context API keeps nothing, and the GL calls the
// scene makes do nothing but clear, set the viewport and a few states.
#include <GL/gl.h>
#include <GL/glu.h>

#include "platform/platform.h"

// Splits the GL entry points into two groups: six forward to Emscripten's prefixed functions, and
// the rest drop their arguments or answer with values that read as success. The font functions
// answer null or false instead, so callers see a failure. No state is kept between calls: a
// context is only a heap object to be handed back for deletion, and making it current selects
// nothing. The forwarded calls act on whichever WebGL context Emscripten has current.
struct Gl11Context {
    int unused;
};

Gl11Context* Gl11CreateContext() { return new Gl11Context{0}; }
void Gl11MakeCurrent(Gl11Context*) {}
void Gl11DeleteContext(Gl11Context* context) { delete context; }

FontHandle PlatformCreateFont(const char*) { return nullptr; }
FontHandle PlatformSelectFont(DcHandle, FontHandle) { return nullptr; }
void PlatformDeleteFont(FontHandle) {}
// The metrics array is left unwritten, so its contents mean nothing after this false.
bool PlatformUseFontOutlines(DcHandle, unsigned, unsigned, unsigned, float, float, GlyphFormat,
                             GlyphMetricsFloat*) {
    return false;
}

extern "C" {

// Declared by hand under their prefixed names, because the plain names are defined below: a
// forwarder calling the plain name would call itself.
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glClearDepthf(GLclampf depth);
void emscripten_glDepthFunc(GLenum func);
void emscripten_glBlendFunc(GLenum source, GLenum destination);

void glClear(GLbitfield mask) { emscripten_glClear(mask); }
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha) {
    emscripten_glClearColor(red, green, blue, alpha);
}
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    emscripten_glViewport(x, y, width, height);
}
// Desktop GL passes the depth as a double, while the GL ES call underneath takes a float, hence
// the narrowing.
void glClearDepth(GLclampd depth) { emscripten_glClearDepthf(static_cast<GLclampf>(depth)); }
void glDepthFunc(GLenum func) { emscripten_glDepthFunc(func); }
void glBlendFunc(GLenum source, GLenum destination) { emscripten_glBlendFunc(source, destination); }

void glBegin(GLenum) {}
void glEnd() {}
void glBindTexture(GLenum, GLuint) {}
void glCallList(GLuint) {}
void glCallLists(GLsizei, GLenum, const GLvoid*) {}
void glColor3f(GLfloat, GLfloat, GLfloat) {}
void glColor3ub(GLubyte, GLubyte, GLubyte) {}
void glDeleteLists(GLuint, GLsizei) {}
void glDeleteTextures(GLsizei, const GLuint*) {}
void glDisable(GLenum) {}
// Depth testing and blending are not switched on through here, even though their functions are
// forwarded above.
void glEnable(GLenum) {}
void glEndList() {}
// Not 0, which in GL means that no lists could be reserved.
GLuint glGenLists(GLsizei) { return 1; }
// Writes 1 to count, so a count of 3 gives 1, 2, 3. A second call repeats the same names, which is
// harmless only while glBindTexture and glDeleteTextures ignore them.
void glGenTextures(GLsizei count, GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) names[i] = static_cast<GLuint>(i + 1);
}
void glHint(GLenum, GLenum) {}
void glLightModelfv(GLenum, const GLfloat*) {}
void glLightfv(GLenum, GLenum, const GLfloat*) {}
void glLineWidth(GLfloat) {}
void glListBase(GLuint) {}
void glLoadIdentity() {}
void glMatrixMode(GLenum) {}
void glNewList(GLuint, GLenum) {}
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glPopAttrib() {}
void glPopMatrix() {}
void glPushAttrib(GLbitfield) {}
void glPushMatrix() {}
void glRotatef(GLfloat, GLfloat, GLfloat, GLfloat) {}
void glScalef(GLfloat, GLfloat, GLfloat) {}
void glShadeModel(GLenum) {}
void glTexCoord2f(GLfloat, GLfloat) {}
void glTexGenf(GLenum, GLenum, GLfloat) {}
void glTexParameteri(GLenum, GLenum, GLint) {}
void glTranslatef(GLfloat, GLfloat, GLfloat) {}
void glVertex2i(GLint, GLint) {}
void glVertex3f(GLfloat, GLfloat, GLfloat) {}
// In GLU, 0 means success; other values are error codes.
GLint gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { return 0; }
void gluLookAt(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble) {}
void gluOrtho2D(GLdouble, GLdouble, GLdouble, GLdouble) {}
void gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {}

}  // extern "C"
