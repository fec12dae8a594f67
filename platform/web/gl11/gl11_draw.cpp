// Drawing: a primitive's vertices into triangles, lines or points, the
// program its state key chooses with the uniforms that changed, wide lines as
// screen-space quads, and the WebGL draw itself.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/web/gl11/gl11_shaders.h"

namespace gl11 {
namespace {

void Push(std::vector<Vertex>& out, const std::vector<Vertex>& in, size_t a, size_t b, size_t c) {
    out.push_back(in[a]);
    out.push_back(in[b]);
    out.push_back(in[c]);
}

unsigned ProgramKey(Gl11Context* c) {
    const ServerState& s = c->state;
    unsigned key = 0;
    if (s.lighting) key |= ProgramKeyLighting;
    if (TexturingActive(c)) {
        key |= ProgramKeyTexture;
        if ((s.texGenS && s.texGenModeS == GL_SPHERE_MAP) || (s.texGenT && s.texGenModeT == GL_SPHERE_MAP)) {
            key |= ProgramKeySphereMap;
        }
    }
    if (s.alphaTest && s.alphaFunc != GL_ALWAYS) key |= ProgramKeyAlphaTest;
    return key;
}

bool SameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Uploads the matrices that differ from the ones the program has (the snow
// changes only the modelview from one quad to the next).
void UploadMatrices(Gl11Context* c, ShaderProgram* p, bool clipSpace) {
    const GLint* u = p->uniforms;
    Mat4 identity = IdentityMatrix();
    const Mat4& modelView = clipSpace ? identity : c->modelView.back();
    const Mat4& projection = clipSpace ? identity : c->projection.back();
    const Mat4& texture = c->texture.back();
    if (!p->haveMatrices || !SameMatrix(modelView, p->modelView)) {
        emscripten_glUniformMatrix4fv(u[UniformModelView], 1, GL_FALSE, modelView.m);
        if (u[UniformNormalMatrix] >= 0) {  // only lighting and texgen read normals
            float normal[9];
            NormalMatrix(modelView, normal);
            emscripten_glUniformMatrix3fv(u[UniformNormalMatrix], 1, GL_FALSE, normal);
        }
        p->modelView = modelView;
    }
    if (!p->haveMatrices || !SameMatrix(projection, p->projection)) {
        emscripten_glUniformMatrix4fv(u[UniformProjection], 1, GL_FALSE, projection.m);
        p->projection = projection;
    }
    if (!p->haveMatrices || !SameMatrix(texture, p->texture)) {
        emscripten_glUniformMatrix4fv(u[UniformTextureMatrix], 1, GL_FALSE, texture.m);
        p->texture = texture;
    }
    p->haveMatrices = true;
    // A clip-space draw must not leave its matrices for the next draw.
    p->matrixSerial = clipSpace ? 0 : c->matrixSerial;
}

void UploadLighting(Gl11Context* c, ShaderProgram* p) {
    const GLint* u = p->uniforms;
    const ServerState& s = c->state;
    float ambient[maxLights * 4], diffuse[maxLights * 4], specular[maxLights * 4], position[maxLights * 4];
    float attenuation[maxLights * 3], on[maxLights];
    for (int i = 0; i < maxLights; ++i) {
        for (int k = 0; k < 4; ++k) {
            ambient[i * 4 + k] = s.lights[i].ambient[k];
            diffuse[i * 4 + k] = s.lights[i].diffuse[k];
            specular[i * 4 + k] = s.lights[i].specular[k];
            position[i * 4 + k] = s.lights[i].position[k];
        }
        for (int k = 0; k < 3; ++k) attenuation[i * 3 + k] = s.lights[i].attenuation[k];
        on[i] = s.light[i] ? 1.0f : 0.0f;
    }
    emscripten_glUniform4fv(u[UniformLightAmbient], maxLights, ambient);
    emscripten_glUniform4fv(u[UniformLightDiffuse], maxLights, diffuse);
    emscripten_glUniform4fv(u[UniformLightSpecular], maxLights, specular);
    emscripten_glUniform4fv(u[UniformLightPosition], maxLights, position);
    emscripten_glUniform3fv(u[UniformLightAttenuation], maxLights, attenuation);
    emscripten_glUniform1fv(u[UniformLightOn], maxLights, on);
    emscripten_glUniform4fv(u[UniformModelAmbient], 1, s.modelAmbient);
    emscripten_glUniform4fv(u[UniformMaterialAmbient], 1, s.material.ambient);
    emscripten_glUniform4fv(u[UniformMaterialDiffuse], 1, s.material.diffuse);
    emscripten_glUniform4fv(u[UniformMaterialSpecular], 1, s.material.specular);
    emscripten_glUniform4fv(u[UniformMaterialEmission], 1, s.material.emission);
    emscripten_glUniform1f(u[UniformShininess], s.material.shininess);
    float tracks[MaterialColorCount];
    unsigned tracked = TrackedMaterialColors(s);
    for (int i = 0; i < MaterialColorCount; ++i) tracks[i] = tracked & (1u << i) ? 1.0f : 0.0f;
    emscripten_glUniform4fv(u[UniformColorMaterial], 1, tracks);
    p->lightingSerial = c->lightingSerial;
}

void UploadMisc(Gl11Context* c, ShaderProgram* p) {
    const GLint* u = p->uniforms;
    const ServerState& s = c->state;
    emscripten_glUniform1f(u[UniformNormalize], s.normalize ? 1.0f : 0.0f);
    emscripten_glUniform1f(u[UniformPointSize], s.pointSize);
    emscripten_glUniform2f(u[UniformTexGen], s.texGenS && s.texGenModeS == GL_SPHERE_MAP ? 1.0f : 0.0f,
                           s.texGenT && s.texGenModeT == GL_SPHERE_MAP ? 1.0f : 0.0f);
    emscripten_glUniform1i(u[UniformSampler], 0);
    float envMode = s.texEnvMode == GL_REPLACE ? 1.0f : (s.texEnvMode == GL_DECAL ? 2.0f : 0.0f);
    emscripten_glUniform1f(u[UniformEnvMode], envMode);
    auto texture = c->textures.find(s.boundTexture);
    bool hasAlpha = texture != c->textures.end() && texture->second.hasAlpha;
    emscripten_glUniform1f(u[UniformTextureHasAlpha], hasAlpha ? 1.0f : 0.0f);
    emscripten_glUniform1f(u[UniformAlphaFunc], static_cast<float>(s.alphaFunc - GL_NEVER));
    emscripten_glUniform1f(u[UniformAlphaRef], s.alphaRef);
    p->miscSerial = c->miscSerial;
}

void SetAttribute(Gl11Context* c, GLuint location, bool perVertex, GLint size, size_t offset,
                  const float* constant) {
    if (perVertex) {
        if (c->attributeArrayOn[location] != 1) {
            emscripten_glEnableVertexAttribArray(location);
            c->attributeArrayOn[location] = 1;
        }
        if (c->attributeBuffer[location] != c->arrayBuffer) {
            emscripten_glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                             reinterpret_cast<const void*>(offset));
            c->attributeBuffer[location] = c->arrayBuffer;
        }
    } else {
        if (c->attributeArrayOn[location] != 0) {
            emscripten_glDisableVertexAttribArray(location);
            c->attributeArrayOn[location] = 0;
        }
        float value[4] = {0, 0, 0, 1};
        for (GLint i = 0; i < size; ++i) value[i] = constant[i];
        emscripten_glVertexAttrib4fv(location, value);
    }
}

void Draw(Gl11Context* c, GLenum primitive, const std::vector<Vertex>& vertices, GLuint buffer, GLsizei count,
          unsigned bits, bool clipSpace) {
    ShaderProgram* p = ProgramForKey(c, ProgramKey(c));
    if (!p) return;
    if (c->usedProgram != p->program) {
        emscripten_glUseProgram(p->program);
        c->usedProgram = p->program;
    }
    if (clipSpace || p->matrixSerial != c->matrixSerial) UploadMatrices(c, p, clipSpace);
    if (p->lightingSerial != c->lightingSerial && c->state.lighting) UploadLighting(c, p);
    if (p->miscSerial != c->miscSerial) UploadMisc(c, p);
    if (buffer) {
        BindArrayBuffer(c, buffer);
    } else {
        BindArrayBuffer(c, c->streamBuffer);
        emscripten_glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(),
                                GL_STREAM_DRAW);
    }
    const ServerState& s = c->state;
    SetAttribute(c, LocationPosition, true, 4, offsetof(Vertex, position), nullptr);
    SetAttribute(c, LocationNormal, bits & AttributeNormal, 3, offsetof(Vertex, normal), s.normal);
    SetAttribute(c, LocationTexCoord, bits & AttributeTexCoord, 2, offsetof(Vertex, texCoord), s.texCoord);
    SetAttribute(c, LocationColor, bits & AttributeColor, 4, offsetof(Vertex, color), s.color);
    emscripten_glDrawArrays(primitive, 0, count);
}

// GL draws a wide line as a parallelogram: the segment moved by half the
// width each way along the window axis its minor direction runs on.
void DrawWideLines(Gl11Context* c, const std::vector<Vertex>& lines, unsigned bits) {
    const ServerState& s = c->state;
    Mat4 toClip = MultiplyMatrices(c->projection.back(), c->modelView.back());
    std::vector<Vertex> quads;
    quads.reserve(lines.size() * 3);
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        Vertex a = lines[i], b = lines[i + 1];
        if (!(bits & AttributeColor)) {
            for (int k = 0; k < 4; ++k) a.color[k] = b.color[k] = s.color[k];
        }
        if (!(bits & AttributeTexCoord)) {
            for (int k = 0; k < 2; ++k) a.texCoord[k] = b.texCoord[k] = s.texCoord[k];
        }
        TransformPoint(toClip, a.position, a.position);
        TransformPoint(toClip, b.position, b.position);
        if (a.position[3] <= 0 || b.position[3] <= 0) continue;  // no clipping of wide lines behind the eye
        float dx = (b.position[0] / b.position[3] - a.position[0] / a.position[3]) * s.viewport[2];
        float dy = (b.position[1] / b.position[3] - a.position[1] / a.position[3]) * s.viewport[3];
        bool xMajor = std::fabs(dx) >= std::fabs(dy);
        // Half the width in normalised device units along the minor axis.
        float half = s.lineWidth / (xMajor ? s.viewport[3] : s.viewport[2]);
        int axis = xMajor ? 1 : 0;
        Vertex corners[4] = {a, a, b, b};
        corners[0].position[axis] -= half * a.position[3];
        corners[1].position[axis] += half * a.position[3];
        corners[2].position[axis] += half * b.position[3];
        corners[3].position[axis] -= half * b.position[3];
        std::vector<Vertex> quad(corners, corners + 4);
        Push(quads, quad, 0, 1, 2);
        Push(quads, quad, 0, 2, 3);
    }
    if (quads.empty()) return;
    // Culling must not drop the quads of a line.
    if (s.cullFace) emscripten_glDisable(GL_CULL_FACE);
    Draw(c, GL_TRIANGLES, quads, 0, static_cast<GLsizei>(quads.size()),
         bits | AttributeColor | AttributeTexCoord, true);
    if (s.cullFace) emscripten_glEnable(GL_CULL_FACE);
}

}  // namespace

void BindArrayBuffer(Gl11Context* c, GLuint buffer) {
    if (c->arrayBuffer == buffer) return;
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    c->arrayBuffer = buffer;
}

GLenum ConvertPrimitive(GLenum mode, const std::vector<Vertex>& in, std::vector<Vertex>& out) {
    out.clear();
    size_t n = in.size();
    switch (mode) {
        case GL_POINTS:
            out = in;
            return GL_POINTS;
        case GL_LINES:
            out.assign(in.begin(), in.begin() + (n & ~size_t(1)));
            return GL_LINES;
        case GL_LINE_STRIP:
        case GL_LINE_LOOP:
            for (size_t i = 1; i < n; ++i) out.push_back(in[i - 1]), out.push_back(in[i]);
            if (mode == GL_LINE_LOOP && n > 2) out.push_back(in[n - 1]), out.push_back(in[0]);
            return GL_LINES;
        case GL_TRIANGLES:
            out.assign(in.begin(), in.begin() + n / 3 * 3);
            return GL_TRIANGLES;
        case GL_TRIANGLE_STRIP:
            for (size_t i = 2; i < n; ++i) {
                if (i % 2 == 0) {
                    Push(out, in, i - 2, i - 1, i);
                } else {
                    Push(out, in, i - 1, i - 2, i);
                }
            }
            return GL_TRIANGLES;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            for (size_t i = 2; i < n; ++i) Push(out, in, 0, i - 1, i);
            return GL_TRIANGLES;
        case GL_QUADS:
            for (size_t i = 0; i + 3 < n; i += 4) {
                Push(out, in, i, i + 1, i + 2);
                Push(out, in, i, i + 2, i + 3);
            }
            return GL_TRIANGLES;
        case GL_QUAD_STRIP:
            for (size_t i = 0; i + 3 < n; i += 2) {
                Push(out, in, i, i + 1, i + 3);
                Push(out, in, i, i + 3, i + 2);
            }
            return GL_TRIANGLES;
        default:
            return 0;
    }
}

void DrawVertices(Gl11Context* c, GLenum primitive, const std::vector<Vertex>& vertices, GLuint buffer,
                  GLsizei count, unsigned attributeBits) {
    if (count <= 0) return;
    if (primitive == GL_LINES && c->state.lineWidth > 1 && !vertices.empty()) {
        DrawWideLines(c, vertices, attributeBits);
        return;
    }
    Draw(c, primitive, vertices, buffer, count, attributeBits, false);
}

}  // namespace gl11
