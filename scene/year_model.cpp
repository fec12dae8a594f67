// The year model's display list. The mesh carries no texture coordinates:
// sphere mapping derives them from the normals, so the numerals reflect the
// background picture and the reflection slides as they swing.
#include "scene/year_model.h"

#include <GL/gl.h>

#include "assets/picture_texture.h"
#include "scene/year_mesh.h"

void DrawYearModel() {
    glBindTexture(GL_TEXTURE_2D, backdropTexture);
    glTexGenf(GL_S, GL_TEXTURE_GEN_MODE, static_cast<float>(GL_SPHERE_MAP));
    glTexGenf(GL_T, GL_TEXTURE_GEN_MODE, static_cast<float>(GL_SPHERE_MAP));
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glBegin(GL_TRIANGLES);
    for (int face = 0; face < yearFaceCount; ++face) {
        for (int corner = 0; corner < 3; ++corner) {
            const float* normal = yearNormals[yearFaces[face][3 + corner]];
            const float* vertex = yearVertices[yearFaces[face][corner]];
            glNormal3f(normal[0], normal[1], normal[2]);
            glVertex3f(vertex[0], vertex[1], vertex[2]);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

void CompileYearModel() {
    yearModelList = glGenLists(1);
    glNewList(yearModelList, GL_COMPILE);
    DrawYearModel();
    glEndList();
}
