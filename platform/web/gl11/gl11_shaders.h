// The shader programs that stand in for the fixed-function pipeline: one per
// small state key (lighting, texturing, sphere-map texgen, alpha test),
// compiled on first use and cached in the context.
#pragma once

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {

enum ProgramKeyBits {
    ProgramKeyLighting = 1,
    ProgramKeyTexture = 2,
    ProgramKeySphereMap = 4,
    ProgramKeyAlphaTest = 8
};

// The attribute locations every program binds.
enum AttributeLocation { LocationPosition = 0, LocationNormal = 1, LocationTexCoord = 2, LocationColor = 3 };

// Every uniform of the shaders, once: its slot in ShaderProgram::uniforms and
// its name in the GLSL source.
#define GL11_UNIFORMS(X)                            \
    X(UniformModelView, "uModelView")               \
    X(UniformProjection, "uProjection")             \
    X(UniformNormalMatrix, "uNormalMatrix")         \
    X(UniformTextureMatrix, "uTextureMatrix")       \
    X(UniformNormalize, "uNormalize")               \
    X(UniformPointSize, "uPointSize")               \
    X(UniformLightAmbient, "uLightAmbient")         \
    X(UniformLightDiffuse, "uLightDiffuse")         \
    X(UniformLightSpecular, "uLightSpecular")       \
    X(UniformLightPosition, "uLightPosition")       \
    X(UniformLightAttenuation, "uLightAttenuation") \
    X(UniformLightOn, "uLightOn")                   \
    X(UniformModelAmbient, "uModelAmbient")         \
    X(UniformMaterialAmbient, "uMaterialAmbient")   \
    X(UniformMaterialDiffuse, "uMaterialDiffuse")   \
    X(UniformMaterialSpecular, "uMaterialSpecular") \
    X(UniformMaterialEmission, "uMaterialEmission") \
    X(UniformShininess, "uShininess")               \
    X(UniformColorMaterial, "uColorMaterial")       \
    X(UniformTexGen, "uTexGen")                     \
    X(UniformSampler, "uSampler")                   \
    X(UniformEnvMode, "uEnvMode")                   \
    X(UniformTextureHasAlpha, "uTextureHasAlpha")   \
    X(UniformAlphaFunc, "uAlphaFunc")               \
    X(UniformAlphaRef, "uAlphaRef")

#define GL11_UNIFORM_SLOT(slot, name) slot,
enum UniformSlot { GL11_UNIFORMS(GL11_UNIFORM_SLOT) UniformCount };
#undef GL11_UNIFORM_SLOT

struct ShaderProgram {
    GLuint program = 0;
    GLint uniforms[UniformCount];
    unsigned matrixSerial = 0, lightingSerial = 0, miscSerial = 0;
    // What each uniform was last given, so that only a change is uploaded.
    std::vector<float> uniformValues[UniformCount];
};

// The program for `key`, compiled now if it is new; null if it fails to build.
ShaderProgram* ProgramForKey(Gl11Context* context, unsigned key);

}  // namespace gl11
