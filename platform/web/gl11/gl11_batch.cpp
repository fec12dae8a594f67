// Immediate-mode triangles held back and drawn together: the snow draws 512
// quads a frame, each its own glBegin/glEnd under its own modelview, and one
// WebGL draw each costs most of a frame. Consecutive ones are kept in eye
// space (normals by the inverse transpose, unnormalised, as GL transforms
// them) and drawn in one go under an identity modelview, which gives the
// same lighting and sphere-map coordinates since both are worked out in eye
// space. Every call but the vertex, current-attribute and modelview ones
// draws the held triangles first (CurrentContext does it), so nothing is
// reordered or held past the frame.
#include "platform/web/gl11/gl11_state.h"

namespace gl11 {

void AddToBatch(Gl11Context* c, const std::vector<Vertex>& triangles) {
    const Mat4& modelView = c->modelView.back();
    float normalMatrix[9];
    NormalMatrix(modelView, normalMatrix);
    for (Vertex v : triangles) {
        TransformPoint(modelView, v.position, v.position);
        float n[3] = {v.normal[0], v.normal[1], v.normal[2]};
        for (int row = 0; row < 3; ++row) {
            v.normal[row] =
                normalMatrix[row] * n[0] + normalMatrix[3 + row] * n[1] + normalMatrix[6 + row] * n[2];
        }
        c->batch.push_back(v);
    }
}

void FlushBatch(Gl11Context* c) {
    if (c->batch.empty()) return;
    std::vector<Vertex> triangles;
    triangles.swap(c->batch);
    Mat4 modelView = c->modelView.back();
    c->modelView.back() = IdentityMatrix();
    c->matrixSerial++;
    DrawVertices(c, GL_TRIANGLES, triangles.data(), 0, 0, static_cast<GLsizei>(triangles.size()),
                 AttributeNormal | AttributeTexCoord | AttributeColor);
    c->modelView.back() = modelView;
    c->matrixSerial++;
    triangles.clear();
    c->batch.swap(triangles);  // keeps its storage for the next frame
}

}  // namespace gl11
