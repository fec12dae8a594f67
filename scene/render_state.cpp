// The scene's projection, camera, fixed rendering state and light (see
// render_state.h).
#include "scene/render_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// Both planes are distances from the eye. The panel at 14 and the farthest flakes, at z = -63, lie
// well inside the far one.
const double nearPlane = static_cast<double>(0.1f);
const double farPlane = 150.0;

}  // namespace

void SetSceneProjection(int width, int height) {
    // A minimised window reports height 0, which would otherwise divide by zero in the aspect
    // ratio.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The vertical angle is fixed, so a wider window shows more at the sides. At distance 14 the
    // view is about 11.6 high, just inside the panel's 12.
    gluPerspective(sceneFieldOfViewDegrees, static_cast<double>(width) / static_cast<double>(height),
                   nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void PlaceSceneCamera() {
    // gluLookAt multiplies the current matrix, so without this reset the camera would move further
    // every frame.
    glLoadIdentity();
    gluLookAt(0.0, 0.0, sceneEyeDistance, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

void SetFixedRenderingState() {
    static const GLfloat modelAmbient[4] = {sceneModelAmbient, sceneModelAmbient, sceneModelAmbient, 1.0f};
    static const GLfloat lightAmbient[4] = {sceneLightAmbient, sceneLightAmbient, sceneLightAmbient, 1.0f};
    static const GLfloat lightDiffuse[4] = {sceneLightDiffuse, sceneLightDiffuse, sceneLightDiffuse, 1.0f};
    static const GLfloat lightSpecular[4] = {sceneLightSpecular, sceneLightSpecular, sceneLightSpecular,
                                             1.0f};

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    // Adds the source to what is already drawn, so black texels leave no trace and overlapping
    // flakes need no sorting.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_COLOR_MATERIAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    // Given while the modelview matrix is the identity: fixed in eye space.
    glLightfv(GL_LIGHT0, GL_POSITION, sceneLightPosition);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpecular);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
}
