// Our OpenGL 1.1 and GLU subset over WebGL 1: the gl* and glu* calls the
// greeting makes, defined here (extern "C", as <GL/gl.h> and <GL/glu.h>
// declare them) and drawn with WebGL through emscripten's emscripten_gl*
// functions. This file holds the context API, enables, the per-fragment
// state, the attribute stacks, queries and the pass-through calls.
//
// Supported:
//  - glBegin/glEnd with every primitive (GL_QUADS, strips, fans and polygons
//    become triangles; line loops and strips become lines), glVertex2/3,
//    glNormal3f, glTexCoord2f, glColor3f/3ub/4f/4ub; vertex arrays (float
//    vertices, normals, texture coordinates; float or unsigned byte colours)
//    with glDrawArrays and glDrawElements.
//  - Matrix stacks (modelview, projection, texture) with every 1.1 matrix
//    call; gluOrtho2D, gluPerspective, gluLookAt.
//  - Display lists: state changes, matrix calls, nested lists,
//    glCallLists with glListBase; glBegin/glEnd and glDrawArrays inside a list
//    become draws whose vertices live in a WebGL buffer.
//  - Per-vertex lighting as GL 1.1 defines it for 8 lights (directional and
//    positional with attenuation; no spot lights, no local viewer, no two-sided
//    lighting), glColorMaterial, GL_NORMALIZE; sphere-map texture generation;
//    the texture matrix.
//  - 2-D textures (RGB, RGBA, luminance data in unsigned bytes), GL_MODULATE,
//    GL_REPLACE and GL_DECAL, gluBuild2DMipmaps (scaling to powers of two as
//    GLU does); a texture without its levels draws untextured, as in GL.
//  - Depth test and mask, blending, alpha test, culling, colour mask, wide
//    lines (drawn as screen-space quads), point size, glPushAttrib/glPopAttrib
//    (enable, current, list, depth, colour, lighting, polygon, line, point,
//    texture, transform, viewport groups), glPushClientAttrib,
//    glReadPixels (GL_RGBA or GL_RGB, unsigned bytes), glGetIntegerv/
//    glGetFloatv of the matrices, viewport and limits.
// GL_COMPILE_AND_EXECUTE runs the list when glEndList closes it.
// Not supported: GL_FLAT shading (drawn smooth),
// fog, stencil, eye- and object-linear texture generation, glTexImage2D
// inside a list (it runs at once), texture borders, lit or texture-generated
// wide lines, selection and feedback, accumulation, glDrawPixels, evaluators.
#include <emscripten/html5_webgl.h>

#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace {

Gl11Context* current = nullptr;

void SetWebGlCapability(GLenum cap, bool on) {
    if (on) {
        emscripten_glEnable(cap);
    } else {
        emscripten_glDisable(cap);
    }
}

bool* EnableFlag(ServerState& s, GLenum cap) {
    switch (cap) {
        case GL_DEPTH_TEST:
            return &s.depthTest;
        case GL_BLEND:
            return &s.blend;
        case GL_TEXTURE_2D:
            return &s.texture2D;
        case GL_LIGHTING:
            return &s.lighting;
        case GL_COLOR_MATERIAL:
            return &s.colorMaterial;
        case GL_TEXTURE_GEN_S:
            return &s.texGenS;
        case GL_TEXTURE_GEN_T:
            return &s.texGenT;
        case GL_ALPHA_TEST:
            return &s.alphaTest;
        case GL_CULL_FACE:
            return &s.cullFace;
        case GL_NORMALIZE:
            return &s.normalize;
        default:
            if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + 8) return &s.light[cap - GL_LIGHT0];
            return nullptr;
    }
}

void SetEnabled(GLenum cap, bool on) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) {
        Record(c, [cap, on] { SetEnabled(cap, on); });
        return;
    }
    bool* flag = EnableFlag(c->state, cap);
    if (!flag) {
        // Hints and capabilities we ignore (GL_DITHER, GL_LINE_SMOOTH, ...).
        if (cap == GL_DITHER || cap == GL_SCISSOR_TEST || cap == GL_POLYGON_OFFSET_FILL) {
            SetWebGlCapability(cap, on);
        }
        return;
    }
    *flag = on;
    if (cap == GL_DEPTH_TEST || cap == GL_BLEND || cap == GL_CULL_FACE) SetWebGlCapability(cap, on);
    if (cap == GL_COLOR_MATERIAL && on) {
        // Enabling colour material takes the current colour at once.
        glColor4f(c->state.color[0], c->state.color[1], c->state.color[2], c->state.color[3]);
    }
    c->lightingSerial++;
    c->miscSerial++;
}

}  // namespace

Gl11Context* CurrentContext() {
    if (current && !current->batch.empty()) FlushBatch(current);
    return current;
}

Gl11Context* CurrentContextKeepingBatch() { return current; }

Gl11Context* CurrentContextForMatrix() {
    if (current && current->state.matrixMode != GL_MODELVIEW) return CurrentContext();
    return current;
}

void Gl11Flush() { CurrentContext(); }

void SetError(Gl11Context* context, GLenum error) {
    if (context->error == GL_NO_ERROR) context->error = error;
}

void Record(Gl11Context* context, std::function<void()> command) {
    context->compiling.push_back(ListCommand{std::move(command), 0});
}

std::vector<Mat4>& CurrentStack(Gl11Context* context) {
    switch (context->state.matrixMode) {
        case GL_PROJECTION:
            return context->projection;
        case GL_TEXTURE:
            return context->texture;
        default:
            return context->modelView;
    }
}

void ApplyWebGlState(Gl11Context* c) {
    const ServerState& s = c->state;
    SetWebGlCapability(GL_DEPTH_TEST, s.depthTest);
    SetWebGlCapability(GL_BLEND, s.blend);
    SetWebGlCapability(GL_CULL_FACE, s.cullFace);
    emscripten_glDepthFunc(s.depthFunc);
    emscripten_glDepthMask(s.depthMask);
    emscripten_glClearDepthf(static_cast<float>(s.clearDepth));
    emscripten_glBlendFunc(s.blendSrc, s.blendDst);
    emscripten_glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    emscripten_glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    emscripten_glCullFace(s.cullFaceMode);
    emscripten_glFrontFace(s.frontFace);
    emscripten_glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    auto texture = c->textures.find(s.boundTexture);
    emscripten_glBindTexture(GL_TEXTURE_2D, texture == c->textures.end() ? 0 : texture->second.webglName);
    c->matrixSerial++;
    c->lightingSerial++;
    c->miscSerial++;
}

Gl11Context* Gl11CreateContext() {
    if (emscripten_webgl_get_current_context() == 0) return nullptr;
    Gl11Context* c = new Gl11Context();
    emscripten_glGetIntegerv(GL_VIEWPORT, c->state.viewport);
    emscripten_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c->maxTextureSize);
    emscripten_glGenBuffers(1, &c->streamBuffer);
    c->state.lights[0].diffuse[0] = c->state.lights[0].diffuse[1] = c->state.lights[0].diffuse[2] = 1;
    c->state.lights[0].specular[0] = c->state.lights[0].specular[1] = c->state.lights[0].specular[2] = 1;
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ApplyWebGlState(c);
    return c;
}

void Gl11MakeCurrent(Gl11Context* context) { current = context && !context->lost ? context : nullptr; }

void Gl11MarkContextLost(Gl11Context* context) {
    if (!context) return;
    context->lost = true;
    context->batch.clear();
    if (current == context) current = nullptr;
}

void Gl11DeleteContext(Gl11Context* context) {
    if (!context) return;
    if (!context->lost) {
        for (auto& list : context->lists) FreeListCommands(context, list.second);
        FreeListCommands(context, context->compiling);
        for (auto& texture : context->textures) emscripten_glDeleteTextures(1, &texture.second.webglName);
        emscripten_glDeleteBuffers(1, &context->streamBuffer);
    }
    DeletePrograms(context);
    if (current == context) current = nullptr;
    delete context;
}

extern "C" {

void glEnable(GLenum cap) { SetEnabled(cap, true); }
void glDisable(GLenum cap) { SetEnabled(cap, false); }

GLboolean glIsEnabled(GLenum cap) {
    Gl11Context* c = CurrentContext();
    if (!c) return GL_FALSE;
    bool* flag = EnableFlag(c->state, cap);
    return flag && *flag ? GL_TRUE : GL_FALSE;
}

void glDepthFunc(GLenum func) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glDepthFunc(func); });
    c->state.depthFunc = func;
    emscripten_glDepthFunc(func);
}

void glDepthMask(GLboolean flag) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glDepthMask(flag); });
    c->state.depthMask = flag;
    emscripten_glDepthMask(flag);
}

void glDepthRange(GLclampd nearValue, GLclampd farValue) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glDepthRange(nearValue, farValue); });
    emscripten_glDepthRangef(static_cast<float>(nearValue), static_cast<float>(farValue));
}

void glBlendFunc(GLenum src, GLenum dst) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glBlendFunc(src, dst); });
    c->state.blendSrc = src;
    c->state.blendDst = dst;
    emscripten_glBlendFunc(src, dst);
}

void glAlphaFunc(GLenum func, GLclampf ref) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glAlphaFunc(func, ref); });
    c->state.alphaFunc = func;
    c->state.alphaRef = ref < 0 ? 0 : (ref > 1 ? 1 : ref);
    c->miscSerial++;
}

void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glColorMask(r, g, b, a); });
    bool mask[4] = {r != 0, g != 0, b != 0, a != 0};
    std::memcpy(c->state.colorMask, mask, sizeof mask);
    emscripten_glColorMask(r, g, b, a);
}

void glCullFace(GLenum mode) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glCullFace(mode); });
    c->state.cullFaceMode = mode;
    emscripten_glCullFace(mode);
}

void glFrontFace(GLenum mode) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glFrontFace(mode); });
    c->state.frontFace = mode;
    emscripten_glFrontFace(mode);
}

void glShadeModel(GLenum mode) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glShadeModel(mode); });
    c->state.shadeModel = mode;
}

void glHint(GLenum, GLenum) {}

void glLineWidth(GLfloat width) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glLineWidth(width); });
    if (width <= 0) return SetError(c, GL_INVALID_VALUE);
    c->state.lineWidth = width;
}

void glPointSize(GLfloat size) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glPointSize(size); });
    if (size <= 0) return SetError(c, GL_INVALID_VALUE);
    c->state.pointSize = size;
    c->miscSerial++;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glViewport(x, y, width, height); });
    GLint viewport[4] = {x, y, width, height};
    std::memcpy(c->state.viewport, viewport, sizeof viewport);
    emscripten_glViewport(x, y, width, height);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glScissor(x, y, width, height); });
    emscripten_glScissor(x, y, width, height);
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glClearColor(r, g, b, a); });
    float color[4] = {r, g, b, a};
    std::memcpy(c->state.clearColor, color, sizeof color);
    emscripten_glClearColor(r, g, b, a);
}

void glClearDepth(GLclampd depth) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glClearDepth(depth); });
    c->state.clearDepth = depth;
    emscripten_glClearDepthf(static_cast<float>(depth));
}

void glClear(GLbitfield mask) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glClear(mask); });
    emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void glFinish() {
    if (CurrentContext()) emscripten_glFinish();
}

void glFlush() {
    if (CurrentContext()) emscripten_glFlush();
}

GLenum glGetError() {
    Gl11Context* c = CurrentContext();
    if (!c) return GL_NO_ERROR;
    GLenum error = c->error;
    c->error = GL_NO_ERROR;
    return error != GL_NO_ERROR ? error : emscripten_glGetError();
}

const GLubyte* glGetString(GLenum name) {
    if (!CurrentContext()) return nullptr;
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("1.1 Solvinter WebGL");
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("");
    return emscripten_glGetString(name);
}

void glGetFloatv(GLenum name, GLfloat* values) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    switch (name) {
        case GL_MODELVIEW_MATRIX:
            std::memcpy(values, c->modelView.back().m, 64);
            return;
        case GL_PROJECTION_MATRIX:
            std::memcpy(values, c->projection.back().m, 64);
            return;
        case GL_TEXTURE_MATRIX:
            std::memcpy(values, c->texture.back().m, 64);
            return;
        case GL_CURRENT_COLOR:
            std::memcpy(values, c->state.color, 16);
            return;
        case GL_LINE_WIDTH:
            values[0] = c->state.lineWidth;
            return;
        default: {
            GLint ints[4] = {};
            glGetIntegerv(name, ints);
            for (int i = 0; i < 4; ++i) values[i] = static_cast<float>(ints[i]);
        }
    }
}

void glGetDoublev(GLenum name, GLdouble* values) {
    GLfloat floats[16] = {};
    glGetFloatv(name, floats);
    int count =
        (name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX || name == GL_TEXTURE_MATRIX) ? 16 : 4;
    for (int i = 0; i < count; ++i) values[i] = floats[i];
}

void glGetIntegerv(GLenum name, GLint* values) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    switch (name) {
        case GL_VIEWPORT:
            std::memcpy(values, c->state.viewport, sizeof c->state.viewport);
            return;
        case GL_MAX_TEXTURE_SIZE:
            values[0] = c->maxTextureSize;
            return;
        case GL_MATRIX_MODE:
            values[0] = static_cast<GLint>(c->state.matrixMode);
            return;
        case GL_LIST_BASE:
            values[0] = static_cast<GLint>(c->state.listBase);
            return;
        case GL_LIST_INDEX:
            values[0] = static_cast<GLint>(c->compilingList);
            return;
        case GL_TEXTURE_BINDING_2D:
            values[0] = static_cast<GLint>(c->state.boundTexture);
            return;
        case GL_MAX_LIGHTS:
            values[0] = 8;
            return;
        case GL_MAX_MODELVIEW_STACK_DEPTH:
            values[0] = 32;
            return;
        case GL_MAX_PROJECTION_STACK_DEPTH:
        case GL_MAX_TEXTURE_STACK_DEPTH:
            values[0] = 4;
            return;
        case GL_MAX_LIST_NESTING:
            values[0] = 64;
            return;
        case GL_MAX_ATTRIB_STACK_DEPTH:
        case GL_MAX_CLIENT_ATTRIB_STACK_DEPTH:
            values[0] = 16;
            return;
        case GL_UNPACK_ALIGNMENT:
            values[0] = c->client.unpackAlignment;
            return;
        case GL_PACK_ALIGNMENT:
            values[0] = c->client.packAlignment;
            return;
        default:
            emscripten_glGetIntegerv(name, values);
    }
}

void glPixelStorei(GLenum name, GLint value) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    // Our uploads and read-backs repack rows themselves; WebGL keeps 1.
    if (name == GL_UNPACK_ALIGNMENT) c->client.unpackAlignment = value;
    if (name == GL_PACK_ALIGNMENT) c->client.packAlignment = value;
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                  GLvoid* pixels) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (type != GL_UNSIGNED_BYTE || (format != GL_RGBA && format != GL_RGB) || width < 0 || height < 0) {
        return SetError(c, GL_INVALID_ENUM);
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    emscripten_glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int channels = format == GL_RGBA ? 4 : 3;
    size_t rowBytes = static_cast<size_t>(width) * channels;
    size_t align = static_cast<size_t>(c->client.packAlignment);
    size_t stride = (rowBytes + align - 1) / align * align;
    unsigned char* out = static_cast<unsigned char*>(pixels);
    for (GLsizei row = 0; row < height; ++row) {
        for (GLsizei column = 0; column < width; ++column) {
            const unsigned char* from = &rgba[(static_cast<size_t>(row) * width + column) * 4];
            std::memcpy(out + row * stride + column * channels, from, channels);
        }
    }
}

void glPushAttrib(GLbitfield mask) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [=] { glPushAttrib(mask); });
    if (c->attribStack.size() >= 16) return SetError(c, GL_STACK_OVERFLOW);
    c->attribStack.push_back(c->state);
    c->attribMasks.push_back(mask);
}

void glPopAttrib() {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (Compiling(c)) return Record(c, [] { glPopAttrib(); });
    if (c->attribStack.empty()) return SetError(c, GL_STACK_UNDERFLOW);
    const ServerState saved = c->attribStack.back();
    GLbitfield mask = c->attribMasks.back();
    c->attribStack.pop_back();
    c->attribMasks.pop_back();
    ServerState& s = c->state;
    if (mask & GL_ENABLE_BIT) {
        s.depthTest = saved.depthTest, s.blend = saved.blend, s.texture2D = saved.texture2D;
        s.lighting = saved.lighting, s.colorMaterial = saved.colorMaterial;
        std::memcpy(s.light, saved.light, sizeof s.light);
        s.texGenS = saved.texGenS, s.texGenT = saved.texGenT, s.alphaTest = saved.alphaTest;
        s.cullFace = saved.cullFace, s.normalize = saved.normalize;
    }
    if (mask & GL_CURRENT_BIT) {
        std::memcpy(s.color, saved.color, sizeof s.color);
        std::memcpy(s.normal, saved.normal, sizeof s.normal);
        std::memcpy(s.texCoord, saved.texCoord, sizeof s.texCoord);
    }
    if (mask & GL_LIST_BIT) s.listBase = saved.listBase;
    if (mask & GL_DEPTH_BUFFER_BIT) {
        s.depthFunc = saved.depthFunc, s.depthMask = saved.depthMask, s.clearDepth = saved.clearDepth;
        s.depthTest = (mask & GL_ENABLE_BIT) ? s.depthTest : saved.depthTest;
    }
    if (mask & GL_COLOR_BUFFER_BIT) {
        s.blendSrc = saved.blendSrc, s.blendDst = saved.blendDst;
        s.alphaFunc = saved.alphaFunc, s.alphaRef = saved.alphaRef;
        std::memcpy(s.colorMask, saved.colorMask, sizeof s.colorMask);
        std::memcpy(s.clearColor, saved.clearColor, sizeof s.clearColor);
        s.blend = saved.blend, s.alphaTest = saved.alphaTest;
    }
    if (mask & GL_LIGHTING_BIT) {
        std::memcpy(s.lights, saved.lights, sizeof s.lights);
        s.material = saved.material;
        std::memcpy(s.modelAmbient, saved.modelAmbient, sizeof s.modelAmbient);
        s.colorMaterialMode = saved.colorMaterialMode, s.shadeModel = saved.shadeModel;
        s.lighting = saved.lighting, s.colorMaterial = saved.colorMaterial;
        std::memcpy(s.light, saved.light, sizeof s.light);
    }
    if (mask & GL_POLYGON_BIT) {
        s.cullFaceMode = saved.cullFaceMode, s.frontFace = saved.frontFace, s.cullFace = saved.cullFace;
    }
    if (mask & GL_LINE_BIT) s.lineWidth = saved.lineWidth;
    if (mask & GL_POINT_BIT) s.pointSize = saved.pointSize;
    if (mask & GL_TEXTURE_BIT) {
        s.boundTexture = saved.boundTexture, s.texEnvMode = saved.texEnvMode;
        s.texGenModeS = saved.texGenModeS, s.texGenModeT = saved.texGenModeT;
        s.texGenS = saved.texGenS, s.texGenT = saved.texGenT;
    }
    if (mask & GL_TRANSFORM_BIT) s.matrixMode = saved.matrixMode, s.normalize = saved.normalize;
    if (mask & GL_VIEWPORT_BIT) std::memcpy(s.viewport, saved.viewport, sizeof s.viewport);
    ApplyWebGlState(c);
}

void glPushClientAttrib(GLbitfield) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (c->clientStack.size() >= 16) return SetError(c, GL_STACK_OVERFLOW);
    c->clientStack.push_back(c->client);
}

void glPopClientAttrib() {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (c->clientStack.empty()) return SetError(c, GL_STACK_UNDERFLOW);
    c->client = c->clientStack.back();
    c->clientStack.pop_back();
}

}  // extern "C"
