// The matrix stacks (modelview, projection, texture) and the OpenGL 1.1
// calls that load, multiply, push and pop them.
#include <cmath>
#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {

// Builds 4x4 transforms and applies them to the top of whichever matrix stack the current mode
// selects. The translate, scale, rotate and projection calls each fill a local Mat4 and hand it to
// MultiplyCurrentMatrix, which either records the product in the list being compiled or multiplies
// it into the stack top. The loading, pushing and popping calls go through ContextToRunIn, which
// records a replay of the call instead while a list is compiled. A change to a stack top bumps
// matrixSerial, which tells later draws that their matrix uniforms are stale.
Mat4 IdentityMatrix() {
    Mat4 result{};
    result.m[0] = result.m[5] = result.m[10] = result.m[15] = 1;
    return result;
}

// Computes a * b for column vectors, so the result applies b to a point first and then a. The
// product is built in a local, so an argument may also be the target of the assignment.
Mat4 MultiplyMatrices(const Mat4& a, const Mat4& b) {
    Mat4 result{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            result.m[column * 4 + row] = sum;
        }
    }
    return result;
}

void TransformPoint(const Mat4& matrix, const float in[4], float out[4]) {
    float result[4];
    // Works into a local array because in and out may be the same storage; writing out directly
    // would change inputs that later rows still read.
    for (int row = 0; row < 4; ++row) {
        result[row] = matrix.m[row] * in[0] + matrix.m[4 + row] * in[1] + matrix.m[8 + row] * in[2] +
                      matrix.m[12 + row] * in[3];
    }
    std::memcpy(out, result, sizeof result);
}

void NormalMatrix(const Mat4& mv, float out[9]) {
    // a[row][column] of the upper 3x3.
    float a[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) a[row][column] = mv.m[column * 4 + row];
    }
    float cofactor[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Taking the next two rows and columns cyclically gives each cofactor its sign without
            // a separate factor. For row 0, column 1 the indices are r0=1, r1=2, c0=2, c1=0, which
            // already yields the negated minor.
            int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
            cofactor[row][column] = a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        }
    }
    float determinant = a[0][0] * cofactor[0][0] + a[0][1] * cofactor[0][1] + a[0][2] * cofactor[0][2];
    // A singular matrix gives an all-zero result instead of a division by zero. For a scale of (2,
    // 1, 1) the determinant is 2 and out[0] becomes 1/2, while out[4] stays 1.
    float scale = determinant != 0 ? 1 / determinant : 0;
    // inverse = adjugate / det = cofactor^T / det; its transpose is cofactor / det.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) out[column * 3 + row] = cofactor[row][column] * scale;
    }
}

void MultiplyCurrentMatrix(const Mat4& by) {
    Gl11Context* c = CurrentContextForMatrix();
    if (!c) return;
    if (Compiling(c)) {
        // Kept as a product rather than a call, so that runs of lists that
        // only move along can be drawn as one (gl11_lists.cpp).
        ListCommand command;
        command.kind = ListCommand::Multiply;
        command.matrix = by;
        c->compiling.commands.push_back(command);
        return;
    }
    Mat4& top = CurrentStack(c).back();
    // The new matrix goes on the right, so the most recent call acts on vertices first, as OpenGL
    // specifies.
    top = MultiplyMatrices(top, by);
    c->matrixSerial++;
}

namespace {

// The texture stack falls under default, since glMatrixMode lets no mode through but the three it
// names.
size_t StackLimit(GLenum mode) {
    switch (mode) {
        case GL_MODELVIEW:
            return maxModelViewStackDepth;
        case GL_PROJECTION:
            return maxProjectionStackDepth;
        default:
            return maxTextureStackDepth;
    }
}

}  // namespace
}  // namespace gl11

using namespace gl11;

extern "C" {

void glMatrixMode(GLenum mode) {
    // The held triangles are already in eye space, so a mode switch alone need not draw them. The
    // mode is checked after this, so a bad one met during compilation is recorded and raises its
    // error on replay.
    Gl11Context* c = ContextToRunIn([=] { glMatrixMode(mode); }, CurrentContextKeepingBatch);
    if (!c) return;
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE)
        return SetError(c, GL_INVALID_ENUM);
    c->state.matrixMode = mode;
}

void glLoadIdentity() {
    Gl11Context* c = ContextToRunIn([] { glLoadIdentity(); }, CurrentContextForMatrix);
    if (!c) return;
    CurrentStack(c).back() = IdentityMatrix();
    c->matrixSerial++;
}

void glLoadMatrixf(const GLfloat* values) {
    Mat4 matrix;
    // Copied before anything else because a recorded call runs later, when the caller's array may
    // have changed or gone. The lambda captures this copy by value.
    std::memcpy(matrix.m, values, sizeof matrix.m);
    Gl11Context* c = ContextToRunIn([matrix] { glLoadMatrixf(matrix.m); }, CurrentContextForMatrix);
    if (!c) return;
    CurrentStack(c).back() = matrix;
    c->matrixSerial++;
}

void glLoadMatrixd(const GLdouble* values) {
    GLfloat floats[16];
    for (int i = 0; i < 16; ++i) floats[i] = static_cast<float>(values[i]);
    glLoadMatrixf(floats);
}

void glMultMatrixf(const GLfloat* values) {
    Mat4 matrix;
    std::memcpy(matrix.m, values, sizeof matrix.m);
    // No ContextToRunIn here: MultiplyCurrentMatrix does its own recording, and wrapping it would
    // record a call instead of a mergeable product.
    MultiplyCurrentMatrix(matrix);
}

void glMultMatrixd(const GLdouble* values) {
    Mat4 matrix;
    for (int i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(values[i]);
    MultiplyCurrentMatrix(matrix);
}

void glPushMatrix() {
    Gl11Context* c = ContextToRunIn([] { glPushMatrix(); }, CurrentContextForMatrix);
    if (!c) return;
    std::vector<Mat4>& stack = CurrentStack(c);
    // The limit counts the bottom matrix too: with a modelview limit of 32, the push from 31 to 32
    // entries succeeds and the next one sets the error.
    if (stack.size() >= StackLimit(c->state.matrixMode)) return SetError(c, GL_STACK_OVERFLOW);
    // The top keeps its value, so matrixSerial stays as it is.
    stack.push_back(stack.back());
}

void glPopMatrix() {
    Gl11Context* c = ContextToRunIn([] { glPopMatrix(); }, CurrentContextForMatrix);
    if (!c) return;
    std::vector<Mat4>& stack = CurrentStack(c);
    // The bottom matrix is never popped, which keeps back() valid for the calls that use it
    // without checking for an empty stack.
    if (stack.size() <= 1) return SetError(c, GL_STACK_UNDERFLOW);
    stack.pop_back();
    c->matrixSerial++;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    Mat4 matrix = IdentityMatrix();
    // Elements 12 to 14 are the first three rows of the fourth column, which is multiplied by a
    // point's w; directions with w 0 are not moved.
    matrix.m[12] = x, matrix.m[13] = y, matrix.m[14] = z;
    MultiplyCurrentMatrix(matrix);
}

void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    glTranslatef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    Mat4 matrix = IdentityMatrix();
    matrix.m[0] = x, matrix.m[5] = y, matrix.m[10] = z;
    MultiplyCurrentMatrix(matrix);
}

void glScaled(GLdouble x, GLdouble y, GLdouble z) {
    glScalef(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    // An axis of zero length has no direction to normalise, so the call leaves the matrix alone,
    // records nothing and sets no error.
    if (length == 0) return;
    double ux = x / length, uy = y / length, uz = z / length;
    double radians = angle * M_PI / 180.0;
    double cosine = std::cos(radians), sine = std::sin(radians), t = 1 - cosine;
    // The axis-angle rotation matrix, written by rows. For 90 degrees about z, r[0][1] is -1 and
    // r[1][0] is 1, with the cosine about 0, so the x axis turns onto the y axis.
    double r[3][3] = {{ux * ux * t + cosine, ux * uy * t - uz * sine, ux * uz * t + uy * sine},
                      {uy * ux * t + uz * sine, uy * uy * t + cosine, uy * uz * t - ux * sine},
                      {ux * uz * t - uy * sine, uy * uz * t + ux * sine, uz * uz * t + cosine}};
    Mat4 matrix = IdentityMatrix();
    // Moves the row-by-row table into column-major order; swapping the indices would rotate the
    // opposite way.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            matrix.m[column * 4 + row] = static_cast<float>(r[row][column]);
    }
    MultiplyCurrentMatrix(matrix);
}

void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    glRotatef(static_cast<float>(angle), static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearValue,
             GLdouble farValue) {
    // Each of these pairs is subtracted to form a divisor below, so equal values are refused
    // before any matrix is built.
    if (left == right || bottom == top || nearValue == farValue) {
        if (Gl11Context* c = CurrentContext()) SetError(c, GL_INVALID_VALUE);
        return;
    }
    Mat4 matrix = IdentityMatrix();
    // Maps each range onto -1 to 1. With left 0 and right 640, m[0] is 0.003125 and m[12] is -1,
    // so x = 0 lands on -1 and x = 640 on 1.
    matrix.m[0] = static_cast<float>(2 / (right - left));
    matrix.m[5] = static_cast<float>(2 / (top - bottom));
    matrix.m[10] = static_cast<float>(-2 / (farValue - nearValue));
    matrix.m[12] = static_cast<float>(-(right + left) / (right - left));
    matrix.m[13] = static_cast<float>(-(top + bottom) / (top - bottom));
    matrix.m[14] = static_cast<float>(-(farValue + nearValue) / (farValue - nearValue));
    MultiplyCurrentMatrix(matrix);
}

void glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble nearValue,
               GLdouble farValue) {
    if (nearValue <= 0 || farValue <= 0 || left == right || bottom == top || nearValue == farValue) {
        if (Gl11Context* c = CurrentContext()) SetError(c, GL_INVALID_VALUE);
        return;
    }
    // Starts from zeros, not the identity, because m[15] has to be 0 for w to depend on depth
    // alone.
    Mat4 matrix{};
    matrix.m[0] = static_cast<float>(2 * nearValue / (right - left));
    matrix.m[5] = static_cast<float>(2 * nearValue / (top - bottom));
    matrix.m[8] = static_cast<float>((right + left) / (right - left));
    matrix.m[9] = static_cast<float>((top + bottom) / (top - bottom));
    matrix.m[10] = static_cast<float>(-(farValue + nearValue) / (farValue - nearValue));
    // Makes the resulting w equal to -z, which brings the perspective division. With near 1 and
    // far 3, m[10] is -2 and m[14] is -3: z = -1 gives -1/1 = -1, and z = -3 gives 3/3 = 1.
    matrix.m[11] = -1;
    matrix.m[14] = static_cast<float>(-2 * farValue * nearValue / (farValue - nearValue));
    MultiplyCurrentMatrix(matrix);
}

}  // extern "C"
