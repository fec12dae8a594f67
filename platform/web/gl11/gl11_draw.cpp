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
    // GL_ALWAYS passes every fragment, so such draws share the program without the test.
    if (s.alphaTest && s.alphaFunc != GL_ALWAYS) key |= ProgramKeyAlphaTest;
    return key;
}

// True when `values` differ from what the program's uniform has, which then
// takes them; false for a uniform the program does not have.
bool UniformChanges(ShaderProgram* p, UniformSlot slot, const float* values, size_t count) {
    if (p->uniforms[slot] < 0) return false;
    std::vector<float>& last = p->uniformValues[slot];
    // An empty list, as before a first upload, differs in size, so the value goes out. Afterwards
    // bytes are compared: 0 and -0 count as different, which costs one spare upload.
    if (last.size() == count && std::memcmp(last.data(), values, count * sizeof(float)) == 0) return false;
    last.assign(values, values + count);
    return true;
}

void SetUniform1f(ShaderProgram* p, UniformSlot slot, float value) {
    if (UniformChanges(p, slot, &value, 1)) emscripten_glUniform1f(p->uniforms[slot], value);
}

void SetUniform4fv(ShaderProgram* p, UniformSlot slot, int count, const float* values) {
    if (UniformChanges(p, slot, values, count * 4)) emscripten_glUniform4fv(p->uniforms[slot], count, values);
}

void SetUniformMatrix4(ShaderProgram* p, UniformSlot slot, const Mat4& matrix) {
    if (UniformChanges(p, slot, matrix.m, 16))
        emscripten_glUniformMatrix4fv(p->uniforms[slot], 1, GL_FALSE, matrix.m);
}

// Uploads the matrices that differ from the ones the program has (the snow
// changes only the modelview from one quad to the next).
void UploadMatrices(Gl11Context* c, ShaderProgram* p, bool clipSpace) {
    Mat4 identity = IdentityMatrix();
    const Mat4& modelView = clipSpace ? identity : c->modelView.back();
    const Mat4& projection = clipSpace ? identity : c->projection.back();
    if (UniformChanges(p, UniformModelView, modelView.m, 16)) {
        emscripten_glUniformMatrix4fv(p->uniforms[UniformModelView], 1, GL_FALSE, modelView.m);
        float normal[9];
        NormalMatrix(modelView, normal);
        // Only lighting and texgen read normals.
        if (UniformChanges(p, UniformNormalMatrix, normal, 9)) {
            emscripten_glUniformMatrix3fv(p->uniforms[UniformNormalMatrix], 1, GL_FALSE, normal);
        }
    }
    SetUniformMatrix4(p, UniformProjection, projection);
    SetUniformMatrix4(p, UniformTextureMatrix, c->texture.back());
    // A clip-space draw must not leave its matrices for the next draw.
    p->matrixSerial = clipSpace ? 0 : c->matrixSerial;
}

// Spreads the light structs over flat arrays: component k of light i lands at i * 4 + k, so the
// blue of light 2 is element 10. Lights that are off go along too, with 0 in `on`.
void UploadLighting(Gl11Context* c, ShaderProgram* p) {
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
    SetUniform4fv(p, UniformLightAmbient, maxLights, ambient);
    SetUniform4fv(p, UniformLightDiffuse, maxLights, diffuse);
    SetUniform4fv(p, UniformLightSpecular, maxLights, specular);
    SetUniform4fv(p, UniformLightPosition, maxLights, position);
    if (UniformChanges(p, UniformLightAttenuation, attenuation, maxLights * 3)) {
        emscripten_glUniform3fv(p->uniforms[UniformLightAttenuation], maxLights, attenuation);
    }
    if (UniformChanges(p, UniformLightOn, on, maxLights)) {
        emscripten_glUniform1fv(p->uniforms[UniformLightOn], maxLights, on);
    }
    SetUniform4fv(p, UniformModelAmbient, 1, s.modelAmbient);
    SetUniform4fv(p, UniformMaterialAmbient, 1, s.material.ambient);
    SetUniform4fv(p, UniformMaterialDiffuse, 1, s.material.diffuse);
    SetUniform4fv(p, UniformMaterialSpecular, 1, s.material.specular);
    SetUniform4fv(p, UniformMaterialEmission, 1, s.material.emission);
    SetUniform1f(p, UniformShininess, s.material.shininess);
    // One flag per material colour, in the index order of MaterialColor; with ambient and diffuse
    // tracked the uniform is (1, 1, 0, 0). SetUniform4fv reads four floats, so the array must not
    // be shorter.
    float tracks[MaterialColorCount];
    unsigned tracked = TrackedMaterialColors(s);
    for (int i = 0; i < MaterialColorCount; ++i) tracks[i] = tracked & (1u << i) ? 1.0f : 0.0f;
    SetUniform4fv(p, UniformColorMaterial, 1, tracks);
    p->lightingSerial = c->lightingSerial;
}

void UploadMisc(Gl11Context* c, ShaderProgram* p) {
    const ServerState& s = c->state;
    SetUniform1f(p, UniformNormalize, s.normalize ? 1.0f : 0.0f);
    SetUniform1f(p, UniformPointSize, s.pointSize);
    float texGen[2] = {s.texGenS && s.texGenModeS == GL_SPHERE_MAP ? 1.0f : 0.0f,
                       s.texGenT && s.texGenModeT == GL_SPHERE_MAP ? 1.0f : 0.0f};
    if (UniformChanges(p, UniformTexGen, texGen, 2))
        emscripten_glUniform2f(p->uniforms[UniformTexGen], texGen[0], texGen[1]);
    // The cache compares floats, but a sampler takes an integer call, hence the separate
    // glUniform1i for texture unit 0.
    float unit = 0;
    if (UniformChanges(p, UniformSampler, &unit, 1)) emscripten_glUniform1i(p->uniforms[UniformSampler], 0);
    float envMode = s.texEnvMode == GL_REPLACE ? 1.0f : (s.texEnvMode == GL_DECAL ? 2.0f : 0.0f);
    SetUniform1f(p, UniformEnvMode, envMode);
    // An unknown texture name counts as having no alpha. The flag is read here and not at each
    // draw, so a change of the bound texture or its format has to move miscSerial.
    auto texture = c->textures.find(s.boundTexture);
    bool hasAlpha = texture != c->textures.end() && texture->second.hasAlpha;
    SetUniform1f(p, UniformTextureHasAlpha, hasAlpha ? 1.0f : 0.0f);
    // The eight comparison names are consecutive from GL_NEVER, so the shader gets 0 to 7: GL_LESS
    // is 1, GL_GREATER 4.
    SetUniform1f(p, UniformAlphaFunc, static_cast<float>(s.alphaFunc - GL_NEVER));
    SetUniform1f(p, UniformAlphaRef, s.alphaRef);
    p->miscSerial = c->miscSerial;
}

void SetAttribute(Gl11Context* c, GLuint location, bool perVertex, GLint size, GLsizei stride, size_t offset,
                  const float* constant) {
    // Feeds one shader input either from the bound buffer or from a single current value. The
    // shadow is compared with 1 and with 0 separately, so an entry holding neither makes the WebGL
    // call in both cases.
    WebGlShadow& w = c->webgl;
    if (perVertex) {
        if (w.attributeArrayOn[location] != 1) {
            emscripten_glEnableVertexAttribArray(location);
            w.attributeArrayOn[location] = 1;
        }
        // glVertexAttribPointer ties the attribute to the buffer bound at that moment, so Draw
        // binds the vertex buffer before it comes here.
        if (w.attributeBuffer[location] != w.arrayBuffer) {
            emscripten_glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                                             reinterpret_cast<const void*>(offset));
            w.attributeBuffer[location] = w.arrayBuffer;
        }
    } else {
        if (w.attributeArrayOn[location] != 0) {
            emscripten_glDisableVertexAttribArray(location);
            w.attributeArrayOn[location] = 0;
        }
        float value[4] = {0, 0, 0, 1};
        for (GLint i = 0; i < size; ++i) value[i] = constant[i];
        if (w.attributeValue[location].Changes(value[0], value[1], value[2], value[3])) {
            emscripten_glVertexAttrib4fv(location, value);
        }
    }
}

// A buffer holding these immediate-mode vertices: one of the recent uploads
// if it holds the same ones, or else the one used longest ago, filled anew.
GLuint UploadedVertices(Gl11Context* c, const Vertex* vertices, GLsizei count) {
    c->uploadClock++;
    size_t bytes = static_cast<size_t>(count) * sizeof(Vertex);
    for (RecentUpload& upload : c->recentUploads) {
        // Equal sizes come first, so the byte comparison stays inside both arrays. Whole vertices
        // are compared, so a difference in an attribute the draw does not use also leads to a new
        // upload.
        if (upload.vertices.size() == static_cast<size_t>(count) &&
            std::memcmp(upload.vertices.data(), vertices, bytes) == 0) {
            upload.lastUse = c->uploadClock;
            return upload.buffer;
        }
    }
    RecentUpload* slot = nullptr;
    if (c->recentUploads.size() < recentUploadsKept) {
        c->recentUploads.emplace_back();
        slot = &c->recentUploads.back();
        emscripten_glGenBuffers(1, &slot->buffer);
    } else {
        slot = &c->recentUploads[0];
        for (RecentUpload& upload : c->recentUploads) {
            if (upload.lastUse < slot->lastUse) slot = &upload;
        }
    }
    slot->vertices.assign(vertices, vertices + count);
    slot->lastUse = c->uploadClock;
    BindArrayBuffer(c, slot->buffer);
    emscripten_glBufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STREAM_DRAW);
    return slot->buffer;
}

// A buffer's layout is its own for its life, so an attribute pointer set on
// it stays right for every draw from it.
void Draw(Gl11Context* c, GLenum primitive, const Vertex* vertices, GLuint buffer, GLint first, GLsizei count,
          unsigned bits, const VertexLayout& layout, bool clipSpace) {
    ShaderProgram* p = ProgramForKey(c, ProgramKey(c));
    if (!p) return;
    // Uniform calls act on the program in use, so this has to precede the uploads.
    WebGlUseProgram(c, p->program);
    // matrixSerial tracks the matrix stacks and says nothing of identities, so a clip-space draw
    // goes through the upload regardless.
    if (clipSpace || p->matrixSerial != c->matrixSerial) UploadMatrices(c, p, clipSpace);
    // While lighting is off the program's counter is left behind, so changes made meanwhile go up
    // with the first lit draw.
    if (p->lightingSerial != c->lightingSerial && c->state.lighting) UploadLighting(c, p);
    if (p->miscSerial != c->miscSerial) UploadMisc(c, p);
    // No buffer means the vertices are in client memory. They are uploaded to the start of a
    // buffer, so `first` becomes 0.
    if (!buffer) {
        buffer = UploadedVertices(c, vertices, count);
        first = 0;
    }
    BindArrayBuffer(c, buffer);
    const ServerState& s = c->state;
    SetAttribute(c, LocationPosition, true, layout.positionSize, layout.stride, 0, nullptr);
    SetAttribute(c, LocationNormal, bits & AttributeNormal, 3, layout.stride, layout.normalOffset, s.normal);
    // Offsets from Vertex suit the full layout. A packed list has neither texture coordinates nor
    // colours in its bits, so here and for the colour the constant is used and the offset is not.
    SetAttribute(c, LocationTexCoord, bits & AttributeTexCoord, 2, layout.stride, offsetof(Vertex, texCoord),
                 s.texCoord);
    SetAttribute(c, LocationColor, bits & AttributeColor, 4, layout.stride, offsetof(Vertex, color), s.color);
    emscripten_glDrawArrays(primitive, first, count);
}

// GL draws a wide line as a parallelogram: the segment moved by half the
// width each way along the window axis its minor direction runs on.
void DrawWideLines(Gl11Context* c, const Vertex* lines, GLsizei count, unsigned bits) {
    const ServerState& s = c->state;
    // The width is given in pixels, so the corners are worked out on the CPU in clip space and
    // drawn with identity matrices.
    Mat4 toClip = MultiplyMatrices(c->projection.back(), c->modelView.back());
    std::vector<Vertex> quads;
    quads.reserve(static_cast<size_t>(count) * 3);
    for (GLsizei i = 0; i + 1 < count; i += 2) {
        Vertex a = lines[i], b = lines[i + 1];
        // The quads go to Draw with colour and texture coordinate marked per vertex, so the
        // current value must be copied in where the line has none.
        if (!(bits & AttributeColor)) {
            for (int k = 0; k < 4; ++k) a.color[k] = b.color[k] = s.color[k];
        }
        if (!(bits & AttributeTexCoord)) {
            for (int k = 0; k < 2; ++k) a.texCoord[k] = b.texCoord[k] = s.texCoord[k];
        }
        TransformPoint(toClip, a.position, a.position);
        TransformPoint(toClip, b.position, b.position);
        if (a.position[3] <= 0 || b.position[3] <= 0) continue;  // no clipping of wide lines behind the eye
        // Scaling by the viewport compares directions in window proportions: at 640 by 480,
        // differences of 0.5 and 0.6 become 320 and 288, so the line is x-major although its y
        // difference is larger.
        float dx = (b.position[0] / b.position[3] - a.position[0] / a.position[3]) * s.viewport[2];
        float dy = (b.position[1] / b.position[3] - a.position[1] / a.position[3]) * s.viewport[3];
        bool xMajor = std::fabs(dx) >= std::fabs(dy);
        // Half the width in normalised device units along the minor axis.
        float half = s.lineWidth / (xMajor ? s.viewport[3] : s.viewport[2]);
        // The viewport spans 2 device units, so width divided by pixels is already half the width:
        // 4 pixels in a height of 400 give 0.01, which is 2 pixels to each side.
        int axis = xMajor ? 1 : 0;
        Vertex corners[4] = {a, a, b, b};
        // The GPU divides by w later, so the offset is multiplied by it first: with half 0.01 and
        // w 5 it is 0.05. Without this the farther end would come out thinner in perspective.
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
    if (s.cullFace) WebGlCapability(c, GL_CULL_FACE, false);
    Draw(c, GL_TRIANGLES, quads.data(), 0, 0, static_cast<GLsizei>(quads.size()),
         bits | AttributeColor | AttributeTexCoord, fullLayout, true);
    if (s.cullFace) WebGlCapability(c, GL_CULL_FACE, true);
}

}  // namespace

// The shadow spares repeated binds and tells SetAttribute which buffer a pointer belongs to, so a
// bind that bypasses this function would make both wrong.
void BindArrayBuffer(Gl11Context* c, GLuint buffer) {
    if (c->webgl.arrayBuffer == buffer) return;
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, buffer);
    c->webgl.arrayBuffer = buffer;
}

void DeleteWebGlBuffer(Gl11Context* c, GLuint buffer) {
    if (!buffer) return;
    emscripten_glDeleteBuffers(1, &buffer);
    // A later buffer may get the same name: forget what pointed here.
    if (c->webgl.arrayBuffer == buffer) c->webgl.arrayBuffer = 0;
    // An attribute cleared here gets its pointer set again at its next per-vertex draw, even if
    // the new buffer has the old name.
    for (GLuint& b : c->webgl.attributeBuffer) {
        if (b == buffer) b = 0;
    }
}

// Rewrites a primitive as separate points, lines or triangles, keeping the winding and dropping
// incomplete ones. `out` is cleared first, so it must not be the same vector as `in`.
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
            // With two vertices the closing segment would repeat the first one.
            if (mode == GL_LINE_LOOP && n > 2) out.push_back(in[n - 1]), out.push_back(in[0]);
            return GL_LINES;
        case GL_TRIANGLES:
            out.assign(in.begin(), in.begin() + n / 3 * 3);
            return GL_TRIANGLES;
        case GL_TRIANGLE_STRIP:
            for (size_t i = 2; i < n; ++i) {
                // The winding of a strip alternates, so odd triangles swap their first two
                // vertices: 0 to 3 give (0, 1, 2) and (2, 1, 3).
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
            // Testing `i + 3 < n` avoids the unsigned wrap that n - 3 would have for short input;
            // 7 vertices give one quad.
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
            // 0 is also the value of GL_POINTS, so it is the empty `out` that means there is
            // nothing to draw.
            return 0;
    }
}

void DrawVertices(Gl11Context* c, GLenum primitive, const Vertex* vertices, GLuint buffer, GLint first,
                  GLsizei count, unsigned attributeBits, const VertexLayout& layout) {
    if (count <= 0) return;
    // Wide lines need the vertices in client memory; with just a buffer they go out as plain WebGL
    // lines. `vertices` already points at the first one, so `first` is not passed on.
    if (primitive == GL_LINES && c->state.lineWidth > 1 && vertices) {
        DrawWideLines(c, vertices, count, attributeBits);
        return;
    }
    Draw(c, primitive, vertices, buffer, first, count, attributeBits, layout, false);
}

}  // namespace gl11
