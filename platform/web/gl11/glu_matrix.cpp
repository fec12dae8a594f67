// The GLU matrix helpers: gluOrtho2D, gluPerspective and gluLookAt, each a
// product onto the current matrix as GLU documents it.
#include <GL/glu.h>

#include <cmath>

#include "platform/web/gl11/gl11_state.h"

using namespace gl11;

extern "C" {

// Builds projection and viewing transforms and multiplies them onto whichever matrix is current,
// so the caller selects the matrix mode first. The arrays are column-major, with element m[column
// * 4 + row].
void gluOrtho2D(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top) {
    glOrtho(left, right, bottom, top, -1, 1);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    // fovy is the full vertical angle in degrees, so dividing by 360 both halves it and converts
    // it to radians: 90 gives tan(45 degrees) = 1 and f = 1.
    double f = 1 / std::tan(fovy * M_PI / 360.0);
    if (aspect == 0 || zNear == zFar) return;
    GLfloat m[16] = {};
    m[0] = static_cast<float>(f / aspect);
    m[5] = static_cast<float>(f);
    m[10] = static_cast<float>((zFar + zNear) / (zNear - zFar));
    // Puts -z into w for the perspective divide; with m[10] and m[14], z = -zNear lands on -1 and
    // z = -zFar on 1.
    m[11] = -1;
    m[14] = static_cast<float>(2 * zFar * zNear / (zNear - zFar));
    glMultMatrixf(m);
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY,
               GLdouble centerZ, GLdouble upX, GLdouble upY, GLdouble upZ) {
    double f[3] = {centerX - eyeX, centerY - eyeY, centerZ - eyeZ};
    double length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (length == 0) return;
    for (double& v : f) v /= length;
    double up[3] = {upX, upY, upZ};
    // s = f x up, normalised; u = s x f.
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    double sLength = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    // Zero when up is parallel to the view direction or is itself zero: no sideways axis exists,
    // and the current matrix stays untouched.
    if (sLength == 0) return;
    for (double& v : s) v /= sLength;
    double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    GLfloat m[16] = {};
    for (int i = 0; i < 3; ++i) {
        m[i * 4 + 0] = static_cast<float>(s[i]);
        m[i * 4 + 1] = static_cast<float>(u[i]);
        m[i * 4 + 2] = static_cast<float>(-f[i]);
    }
    m[15] = 1;
    glMultMatrixf(m);
    // Multiplied last, so it acts on vertices first: the eye moves to the origin before the
    // rotation turns the scene.
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

}  // extern "C"
