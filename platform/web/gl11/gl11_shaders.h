// The shader programs that stand in for the fixed-function pipeline: one per
// small state key (lighting, texturing, sphere-map texgen, alpha test),
// compiled on first use and cached in the context.
#pragma once

#include "platform/web/gl11/gl11_state.h"

enum ProgramKeyBits { kKeyLighting = 1, kKeyTexture = 2, kKeySphereMap = 4, kKeyAlphaTest = 8 };

// The attribute locations every program binds.
enum AttributeLocation {
    kPositionLocation = 0,
    kNormalLocation = 1,
    kTexCoordLocation = 2,
    kColorLocation = 3
};

enum UniformSlot {
    kModelView,
    kProjection,
    kNormalMatrixSlot,
    kTextureMatrix,
    kNormalize,
    kPointSize,
    kLightAmbient,
    kLightDiffuse,
    kLightSpecular,
    kLightPosition,
    kLightAttenuation,
    kLightOn,
    kModelAmbient,
    kMaterialAmbient,
    kMaterialDiffuse,
    kMaterialSpecular,
    kMaterialEmission,
    kShininess,
    kColorMaterial,
    kTexGen,
    kSampler,
    kEnvMode,
    kTextureHasAlpha,
    kAlphaFunc,
    kAlphaRef,
    kUniformCount
};

struct ShaderProgram {
    GLuint program = 0;
    GLint uniforms[kUniformCount];
    unsigned matrixSerial = 0, lightingSerial = 0, miscSerial = 0;
    // The matrices last uploaded (valid once haveMatrices).
    bool haveMatrices = false;
    Mat4 modelView, projection, texture;
};

// The program for `key`, compiled now if it is new; null if it fails to build.
ShaderProgram* ProgramForKey(Gl11Context* context, unsigned key);
