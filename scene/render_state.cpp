// The scene's fixed rendering state and light (see render_state.h).
#include "scene/render_state.h"

#include <GL/gl.h>

void SetFixedRenderingState() {
    static const GLfloat modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat lightPosition[4] = {-20.0f, 650.0f, -130.0f, 1.0f};
    static const GLfloat lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat lightDiffuse[4] = {1.5f, 1.5f, 1.5f, 1.0f};
    static const GLfloat lightSpecular[4] = {0.8f, 0.8f, 0.8f, 1.0f};

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    // Given while the modelview matrix is the identity: fixed in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
