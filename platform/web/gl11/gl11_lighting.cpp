// The lighting and texture-generation state: lights (positions to eye space
// by the modelview of the moment), the light model, materials, colour
// material and the sphere-map texgen mode.
#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

// How many floats are read from the caller's array for this name; a count too large would read
// past its end, so unlisted names, such as GL_SHININESS, count as one.
int ValueCount(GLenum name) {
    switch (name) {
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_POSITION:
        case GL_EMISSION:
        case GL_AMBIENT_AND_DIFFUSE:
        case GL_LIGHT_MODEL_AMBIENT:
            return 4;
        case GL_SPOT_DIRECTION:
            return 3;
        default:
            return 1;
    }
}

// Held by value, so a call recorded for a display list does not depend on the caller's array,
// which may be gone at replay.
struct Values {
    float v[4];
};

Values Copy(GLenum name, const GLfloat* params) {
    Values values{};
    std::memcpy(values.v, params, ValueCount(name) * sizeof(float));
    return values;
}

void SetLight(GLenum light, GLenum name, Values values) {
    // If a list records the call, it comes through here again at replay, so a light position then
    // meets the modelview of that moment.
    Gl11Context* c = ContextToRunIn([=] { SetLight(light, name, values); });
    if (!c) return;
    // Accepts GL_LIGHT0 to GL_LIGHT7; the check must precede the array index below.
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + maxLights) return SetError(c, GL_INVALID_ENUM);
    LightState& l = c->state.lights[light - GL_LIGHT0];
    const float* v = values.v;
    switch (name) {
        case GL_AMBIENT:
            std::memcpy(l.ambient, v, 16);
            break;
        case GL_DIFFUSE:
            std::memcpy(l.diffuse, v, 16);
            break;
        case GL_SPECULAR:
            std::memcpy(l.specular, v, 16);
            break;
        case GL_POSITION:
            // The position is stored in eye space, so later modelview changes do not move the
            // light; one with w 0 is a direction and ignores the translation.
            TransformPoint(c->modelView.back(), v, l.position);
            break;
        case GL_CONSTANT_ATTENUATION:
            l.attenuation[0] = v[0];
            break;
        case GL_LINEAR_ATTENUATION:
            l.attenuation[1] = v[0];
            break;
        case GL_QUADRATIC_ATTENUATION:
            l.attenuation[2] = v[0];
            break;
        default:
            // Leaving here skips the counter, so an ignored name causes no upload.
            return;  // spot lights are not drawn
    }
    // Draw uploads lighting when this counter differs from the program's, so a change that did not
    // move it would stay unseen.
    c->lightingSerial++;
}

void SetMaterial(GLenum name, Values values) {
    Gl11Context* c = ContextToRunIn([=] { SetMaterial(name, values); });
    if (!c) return;
    MaterialState& m = c->state.material;
    if (unsigned colors = MaterialColorsNamed(name)) {
        for (int i = 0; i < MaterialColorCount; ++i) {
            // GL_AMBIENT_AND_DIFFUSE has two bits set, so the same four floats land in both
            // colours.
            if (colors & (1u << i)) std::memcpy(MaterialColor(m, i), values.v, 16);
        }
    } else if (name == GL_SHININESS) {
        m.shininess = values.v[0];
    } else {
        return SetError(c, GL_INVALID_ENUM);
    }
    c->lightingSerial++;
}

void SetLightModel(GLenum name, Values values) {
    Gl11Context* c = ContextToRunIn([=] { SetLightModel(name, values); });
    if (!c) return;
    // Local viewer and two-sided lighting stay off.
    if (name == GL_LIGHT_MODEL_AMBIENT) std::memcpy(c->state.modelAmbient, values.v, 16);
    c->lightingSerial++;
}

void SetTexGen(GLenum coord, GLenum mode) {
    Gl11Context* c = ContextToRunIn([=] { SetTexGen(coord, mode); });
    if (!c) return;
    if (coord == GL_S) c->state.texGenModeS = mode;
    if (coord == GL_T) c->state.texGenModeT = mode;
    // UploadMisc sends the texture-generation flags, hence this counter and not the lighting one.
    c->miscSerial++;
}

}  // namespace

unsigned MaterialColorsNamed(GLenum name) {
    switch (name) {
        case GL_AMBIENT:
            return MaterialAmbient;
        case GL_DIFFUSE:
            return MaterialDiffuse;
        case GL_SPECULAR:
            return MaterialSpecular;
        case GL_EMISSION:
            return MaterialEmission;
        case GL_AMBIENT_AND_DIFFUSE:
            return MaterialAmbient | MaterialDiffuse;
        default:
            // 0 tells callers the name is no colour: SetMaterial goes on to shininess,
            // TrackedMaterialColors to its default.
            return 0;
    }
}

float* MaterialColor(MaterialState& material, int index) {
    // The order must match the material bits, since bit i stands for index i in SetMaterial and
    // UploadLighting.
    float* colors[MaterialColorCount] = {material.ambient, material.diffuse, material.specular,
                                         material.emission};
    return colors[index];
}

// The result reaches the shader through UploadLighting, so a change to either field read here has
// to move lightingSerial.
unsigned TrackedMaterialColors(const ServerState& state) {
    if (!state.colorMaterial) return 0;
    // A mode that names no colour tracks what GL starts with.
    unsigned colors = MaterialColorsNamed(state.colorMaterialMode);
    return colors ? colors : MaterialAmbient | MaterialDiffuse;
}

}  // namespace gl11

using namespace gl11;

extern "C" {

void glLightfv(GLenum light, GLenum name, const GLfloat* params) {
    SetLight(light, name, Copy(name, params));
}
void glLightf(GLenum light, GLenum name, GLfloat param) { SetLight(light, name, Values{{param, 0, 0, 0}}); }
void glLightModelfv(GLenum name, const GLfloat* params) { SetLightModel(name, Copy(name, params)); }
void glLightModeli(GLenum name, GLint param) {
    SetLightModel(name, Values{{static_cast<float>(param), 0, 0, 0}});
}
// The face is ignored: front and back share one material.
void glMaterialfv(GLenum, GLenum name, const GLfloat* params) { SetMaterial(name, Copy(name, params)); }
void glMaterialf(GLenum, GLenum name, GLfloat param) { SetMaterial(name, Values{{param, 0, 0, 0}}); }

void glColorMaterial(GLenum, GLenum mode) {
    Gl11Context* c = ContextToRunIn([=] { glColorMaterial(GL_FRONT_AND_BACK, mode); });
    if (!c) return;
    c->state.colorMaterialMode = mode;
    c->lightingSerial++;
}

void glTexGeni(GLenum coord, GLenum name, GLint param) {
    if (name == GL_TEXTURE_GEN_MODE) SetTexGen(coord, static_cast<GLenum>(param));
}
// A float holds GL's enum values exactly, so the cast gives the mode back.
void glTexGenf(GLenum coord, GLenum name, GLfloat param) {
    if (name == GL_TEXTURE_GEN_MODE) SetTexGen(coord, static_cast<GLenum>(param));
}

}  // extern "C"
