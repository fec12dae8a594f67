// Our OpenGL 1.1 and GLU subset over WebGL 1: the gl* and glu* calls the
// greeting makes, defined here (extern "C", as <GL/gl.h> and <GL/glu.h>
// declare them) and drawn with WebGL through emscripten's emscripten_gl*
// functions. This file holds the context API, enables, the per-fragment
// state, the attribute stacks, queries and the pass-through calls; what the
// layer supports is listed in gl11_context.h.
#include <emscripten/html5_webgl.h>

#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

// The context that the gl* calls below act on. Gl11MakeCurrent sets it, and marking a context lost
// or deleting it clears it if it is the current one. While it is null, the calls return at once,
// with a neutral result where they have one. Other code reaches it through the CurrentContext
// functions, which decide whether held triangles must be drawn first.
Gl11Context* current = nullptr;

// Finds the field of ServerState behind a capability, so that glEnable, glDisable and glIsEnabled
// share one mapping. Null means the capability is not kept there. The pointer leads into s itself,
// so writing through it changes the state.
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
            // Lights are numbered consecutively from GL_LIGHT0, so GL_LIGHT0 + 1 gives light[1].
            // The upper bound keeps the index inside the array.
            if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + maxLights) return &s.light[cap - GL_LIGHT0];
            return nullptr;
    }
}

// The common body of glEnable and glDisable. The lambda repeats the call with its arguments
// captured by value, so that a display list can run it later; a null context ends the call with no
// state changed. Most of the other state setters below start the same way.
void SetEnabled(GLenum cap, bool on) {
    Gl11Context* c = ContextToRunIn([cap, on] { SetEnabled(cap, on); });
    if (!c) return;
    bool* flag = EnableFlag(c->state, cap);
    if (!flag) {
        // Hints and capabilities we ignore (GL_DITHER, GL_LINE_SMOOTH, ...).
        if (cap == GL_DITHER || cap == GL_SCISSOR_TEST || cap == GL_POLYGON_OFFSET_FILL) {
            // These go straight to WebGL, which has them itself; any other capability without a
            // flag is dropped with no GL error.
            WebGlCapability(c, cap, on);
        }
        return;
    }
    *flag = on;
    // Only these three of the flagged capabilities exist in WebGL 1. The others, such as lighting,
    // texture generation and the alpha test, are fixed-function features that WebGL lacks, so for
    // them the change ends in our state and the serials.
    if (cap == GL_DEPTH_TEST || cap == GL_BLEND || cap == GL_CULL_FACE) WebGlCapability(c, cap, on);
    if (cap == GL_COLOR_MATERIAL && on) {
        // Enabling colour material takes the current colour at once.
        glColor4f(c->state.color[0], c->state.color[1], c->state.color[2], c->state.color[3]);
    }
    // Both serials advance whichever flag was set, and even if it already had this value, so a
    // changed serial means the state may have changed, not that it did.
    c->lightingSerial++;
    c->miscSerial++;
}

}  // namespace

// Gives the current context after drawing any held triangles, so they are drawn with the state
// they were issued under, before the caller changes or reads anything. FlushBatch empties the
// batch before it draws, so a call back into here during that draw finds nothing to flush and does
// not recurse.
Gl11Context* CurrentContext() {
    if (current && !current->batch.empty()) FlushBatch(current);
    return current;
}

// For callers whose work does not affect triangles already held. A caller that changes state the
// held triangles are drawn with must use CurrentContext, or they would come out with the new
// state.
Gl11Context* CurrentContextKeepingBatch() { return current; }

// Held triangles are already in eye space, so a modelview change cannot move them and the batch
// may go on growing. The projection and texture matrices are applied when the batch is drawn, so
// before a change to those it has to be flushed.
Gl11Context* CurrentContextForMatrix() {
    if (current && current->state.matrixMode != GL_MODELVIEW) return CurrentContext();
    return current;
}

// Keeps the first error until glGetError reads it, as GL does; later ones are dropped meanwhile.
void SetError(Gl11Context* context, GLenum error) {
    if (context->error == GL_NO_ERROR) context->error = error;
}

// Appends a command to the list being compiled. Commands are kept in call order, and the function
// must own what it needs, since it runs after the recording call has returned.
void Record(Gl11Context* context, std::function<void()> command) {
    ListCommand recorded;
    recorded.run = std::move(command);
    context->compiling.commands.push_back(std::move(recorded));
}

// The stack that matrix calls work on. Any mode other than projection or texture selects the
// modelview stack, so there is always a stack to return.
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

// Turns a WebGL capability on or off, skipping the call when the shadow copy in c->webgl shows
// that WebGL already has the value. A capability missing from the shadowed table runs off the end
// of the loop and is sent each time.
void WebGlCapability(Gl11Context* c, GLenum cap, bool on) {
    for (int i = 0; i < shadowedCapabilityCount; ++i) {
        if (shadowedCapabilities[i] != cap) continue;
        if (!c->webgl.capabilities[i].Changes(on)) return;
        break;
    }
    if (on) {
        emscripten_glEnable(cap);
    } else {
        emscripten_glDisable(cap);
    }
}

// Takes the name WebGL gave the texture, not the one the program uses; ApplyWebGlState shows the
// translation. Binding past this helper would leave the shadow wrong, and a later bind could then
// be skipped by mistake.
void WebGlBindTexture(Gl11Context* c, GLuint webglName) {
    if (c->webgl.texture.Changes(static_cast<float>(webglName)))
        emscripten_glBindTexture(GL_TEXTURE_2D, webglName);
}

void WebGlUseProgram(Gl11Context* c, GLuint program) {
    if (c->webgl.program == program) return;
    emscripten_glUseProgram(program);
    c->webgl.program = program;
}

namespace {

// This helper and those after it keep two copies apart: c->state is what the program asked for,
// c->webgl what WebGL was last told. They touch only the second, so the caller stores the first
// itself. A call is made only when the values differ, which saves the cost of crossing into WebGL.
void WebGlDepthFunc(Gl11Context* c, GLenum func) {
    if (c->webgl.depthFunc.Changes(static_cast<float>(func))) emscripten_glDepthFunc(func);
}

void WebGlDepthMask(Gl11Context* c, bool mask) {
    if (c->webgl.depthMask.Changes(mask)) emscripten_glDepthMask(mask);
}

void WebGlClearDepth(Gl11Context* c, float depth) {
    if (c->webgl.clearDepth.Changes(depth)) emscripten_glClearDepthf(depth);
}

// Both factors are compared together, since WebGL sets them in one call: a change of either one
// sends both.
void WebGlBlendFunc(Gl11Context* c, GLenum src, GLenum dst) {
    if (c->webgl.blendFunc.Changes(static_cast<float>(src), static_cast<float>(dst))) {
        emscripten_glBlendFunc(src, dst);
    }
}

void WebGlColorMask(Gl11Context* c, const bool mask[4]) {
    if (c->webgl.colorMask.Changes(mask[0], mask[1], mask[2], mask[3])) {
        emscripten_glColorMask(mask[0], mask[1], mask[2], mask[3]);
    }
}

void WebGlClearColor(Gl11Context* c, const float color[4]) {
    if (c->webgl.clearColor.Changes(color[0], color[1], color[2], color[3])) {
        emscripten_glClearColor(color[0], color[1], color[2], color[3]);
    }
}

void WebGlCullFace(Gl11Context* c, GLenum mode) {
    if (c->webgl.cullFace.Changes(static_cast<float>(mode))) emscripten_glCullFace(mode);
}

void WebGlFrontFace(Gl11Context* c, GLenum mode) {
    if (c->webgl.frontFace.Changes(static_cast<float>(mode))) emscripten_glFrontFace(mode);
}

void WebGlViewport(Gl11Context* c, const GLint v[4]) {
    if (c->webgl.viewport.Changes(static_cast<float>(v[0]), static_cast<float>(v[1]),
                                  static_cast<float>(v[2]), static_cast<float>(v[3]))) {
        emscripten_glViewport(v[0], v[1], v[2], v[3]);
    }
}

}  // namespace

// Brings WebGL into line with c->state after that was replaced as a whole, by glPopAttrib or for a
// new context. The helpers skip what WebGL already has, so after a small change few calls are
// really made.
void ApplyWebGlState(Gl11Context* c) {
    const ServerState& s = c->state;
    WebGlCapability(c, GL_DEPTH_TEST, s.depthTest);
    WebGlCapability(c, GL_BLEND, s.blend);
    WebGlCapability(c, GL_CULL_FACE, s.cullFace);
    WebGlDepthFunc(c, s.depthFunc);
    WebGlDepthMask(c, s.depthMask);
    WebGlClearDepth(c, static_cast<float>(s.clearDepth));
    WebGlBlendFunc(c, s.blendSrc, s.blendDst);
    WebGlColorMask(c, s.colorMask);
    WebGlClearColor(c, s.clearColor);
    WebGlCullFace(c, s.cullFaceMode);
    WebGlFrontFace(c, s.frontFace);
    WebGlViewport(c, s.viewport);
    // The state holds the program's texture name, which may no longer exist: if texture 7 was
    // bound at glPushAttrib and deleted before glPopAttrib, the lookup fails and WebGL gets 0, no
    // texture.
    auto texture = c->textures.find(s.boundTexture);
    WebGlBindTexture(c, texture == c->textures.end() ? 0 : texture->second.webglName);
    // Which fields changed is not known here, so all three serials advance and nothing worked out
    // from the earlier state is taken as current.
    c->matrixSerial++;
    c->lightingSerial++;
    c->miscSerial++;
}

}  // namespace gl11

using namespace gl11;

// Needs a current WebGL context and returns null without one. The new context is not made current:
// the caller does that with Gl11MakeCurrent and later releases it with Gl11DeleteContext.
Gl11Context* Gl11CreateContext() {
    if (emscripten_webgl_get_current_context() == 0) return nullptr;
    Gl11Context* c = new Gl11Context();
    // Read before ApplyWebGlState, which would otherwise send our own starting viewport over the
    // one WebGL set from the size of the canvas.
    emscripten_glGetIntegerv(GL_VIEWPORT, c->state.viewport);
    emscripten_glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c->maxTextureSize);
    // GL starts light 0 with white diffuse and specular colours, unlike the other lights, which
    // start black.
    c->state.lights[0].diffuse[0] = c->state.lights[0].diffuse[1] = c->state.lights[0].diffuse[2] = 1;
    c->state.lights[0].specular[0] = c->state.lights[0].specular[1] = c->state.lights[0].specular[2] = 1;
    // With WebGL's default alignment of 4, a tightly packed RGB row of 3 pixels, 9 bytes, would be
    // taken as 12 and the rows after it would shift.
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ApplyWebGlState(c);
    return c;
}

// A lost context is treated like null, so the gl* calls do nothing instead of reaching a dead
// WebGL context. Held triangles of the previous context stay in its batch and are not drawn here.
void Gl11MakeCurrent(Gl11Context* context) { current = context && !context->lost ? context : nullptr; }

// Stops all drawing to a context whose WebGL side is gone, dropping its held triangles because
// they can no longer be drawn. The object itself stays allocated until Gl11DeleteContext.
void Gl11MarkContextLost(Gl11Context* context) {
    if (!context) return;
    context->lost = true;
    context->batch.clear();
    if (current == context) current = nullptr;
}

// Called for the side effect of CurrentContext, which draws the held triangles. Needed at the end
// of a frame, where no further gl* call might come to push them out. It does not call WebGL's own
// flush.
void Gl11Flush() { CurrentContext(); }

// Frees the WebGL objects, then our state. The deletions go to whichever WebGL context is current,
// so unless the context is lost, its own must be current here. Triangles still held are discarded,
// not drawn.
void Gl11DeleteContext(Gl11Context* context) {
    if (!context) return;
    // A lost context took its WebGL objects with it: only our state is left.
    if (!context->lost) {
        for (auto& list : context->lists) FreeList(context, list.second);
        // A list whose compilation was never ended is not in context->lists, so it is freed
        // separately.
        FreeList(context, context->compiling);
        for (auto& merged : context->mergedCalls) DeleteWebGlBuffer(context, merged.second.buffer);
        for (RecentUpload& upload : context->recentUploads) DeleteWebGlBuffer(context, upload.buffer);
        for (auto& texture : context->textures) emscripten_glDeleteTextures(1, &texture.second.webglName);
    }
    DeletePrograms(context);
    // Without this, the next gl* call would use freed memory.
    if (current == context) current = nullptr;
    delete context;
}

extern "C" {

void glEnable(GLenum cap) { SetEnabled(cap, true); }
void glDisable(GLenum cap) { SetEnabled(cap, false); }

// Answers from our state, not WebGL, which knows nothing of lighting or texture generation. Like
// the other queries it runs at once and is never recorded in a list.
GLboolean glIsEnabled(GLenum cap) {
    Gl11Context* c = CurrentContext();
    if (!c) return GL_FALSE;
    bool* flag = EnableFlag(c->state, cap);
    return flag && *flag ? GL_TRUE : GL_FALSE;
}

void glDepthFunc(GLenum func) {
    Gl11Context* c = ContextToRunIn([=] { glDepthFunc(func); });
    if (!c) return;
    c->state.depthFunc = func;
    WebGlDepthFunc(c, func);
}

void glDepthMask(GLboolean flag) {
    Gl11Context* c = ContextToRunIn([=] { glDepthMask(flag); });
    if (!c) return;
    c->state.depthMask = flag;
    WebGlDepthMask(c, flag);
}

// The range is remembered only in the WebGL shadow; ServerState has no field for it here. The
// values are narrowed to float before the comparison, since WebGL takes floats.
void glDepthRange(GLclampd nearValue, GLclampd farValue) {
    Gl11Context* c = ContextToRunIn([=] { glDepthRange(nearValue, farValue); });
    if (!c) return;
    float nearDepth = static_cast<float>(nearValue), farDepth = static_cast<float>(farValue);
    if (c->webgl.depthRange.Changes(nearDepth, farDepth)) emscripten_glDepthRangef(nearDepth, farDepth);
}

void glBlendFunc(GLenum src, GLenum dst) {
    Gl11Context* c = ContextToRunIn([=] { glBlendFunc(src, dst); });
    if (!c) return;
    c->state.blendSrc = src;
    c->state.blendDst = dst;
    WebGlBlendFunc(c, src, dst);
}

// WebGL has no alpha test, so nothing is sent: the values wait in the state and the serial marks
// the change. The reference is clamped to 0..1 as GL requires, so 1.5 is stored as 1 and -0.2 as
// 0.
void glAlphaFunc(GLenum func, GLclampf ref) {
    Gl11Context* c = ContextToRunIn([=] { glAlphaFunc(func, ref); });
    if (!c) return;
    c->state.alphaFunc = func;
    c->state.alphaRef = ref < 0 ? 0 : (ref > 1 ? 1 : ref);
    c->miscSerial++;
}

void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
    Gl11Context* c = ContextToRunIn([=] { glColorMask(r, g, b, a); });
    if (!c) return;
    // A GLboolean may hold any nonzero value for true. Reducing it to bool first makes 1 and 255
    // compare equal in the shadow.
    bool mask[4] = {r != 0, g != 0, b != 0, a != 0};
    std::memcpy(c->state.colorMask, mask, sizeof mask);
    WebGlColorMask(c, mask);
}

void glCullFace(GLenum mode) {
    Gl11Context* c = ContextToRunIn([=] { glCullFace(mode); });
    if (!c) return;
    c->state.cullFaceMode = mode;
    WebGlCullFace(c, mode);
}

void glFrontFace(GLenum mode) {
    Gl11Context* c = ContextToRunIn([=] { glFrontFace(mode); });
    if (!c) return;
    c->state.frontFace = mode;
    WebGlFrontFace(c, mode);
}

void glShadeModel(GLenum mode) {
    Gl11Context* c = ContextToRunIn([=] { glShadeModel(mode); });
    if (!c) return;
    c->state.shadeModel = mode;
}

// Hints are optional in GL, so ignoring them is allowed. As this does not ask for the context, it
// does not flush the batch either.
void glHint(GLenum, GLenum) {}

void glLineWidth(GLfloat width) {
    Gl11Context* c = ContextToRunIn([=] { glLineWidth(width); });
    if (!c) return;
    // The old width stays in force, as GL requires for a call that fails. The check follows
    // ContextToRunIn, so a call that was only recorded is checked when the list runs.
    if (width <= 0) return SetError(c, GL_INVALID_VALUE);
    c->state.lineWidth = width;
}

void glPointSize(GLfloat size) {
    Gl11Context* c = ContextToRunIn([=] { glPointSize(size); });
    if (!c) return;
    if (size <= 0) return SetError(c, GL_INVALID_VALUE);
    c->state.pointSize = size;
    // In WebGL the shader sets the point size, so the change is announced through the serial
    // instead of a WebGL call.
    c->miscSerial++;
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    Gl11Context* c = ContextToRunIn([=] { glViewport(x, y, width, height); });
    if (!c) return;
    GLint viewport[4] = {x, y, width, height};
    std::memcpy(c->state.viewport, viewport, sizeof viewport);
    WebGlViewport(c, viewport);
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    Gl11Context* c = ContextToRunIn([=] { glScissor(x, y, width, height); });
    if (!c) return;
    emscripten_glScissor(x, y, width, height);
}

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
    Gl11Context* c = ContextToRunIn([=] { glClearColor(r, g, b, a); });
    if (!c) return;
    float color[4] = {r, g, b, a};
    std::memcpy(c->state.clearColor, color, sizeof color);
    WebGlClearColor(c, color);
}

// The state keeps the full double, while WebGL gets the nearest float.
void glClearDepth(GLclampd depth) {
    Gl11Context* c = ContextToRunIn([=] { glClearDepth(depth); });
    if (!c) return;
    c->state.clearDepth = depth;
    WebGlClearDepth(c, static_cast<float>(depth));
}

void glClear(GLbitfield mask) {
    Gl11Context* c = ContextToRunIn([=] { glClear(mask); });
    if (!c) return;
    // Bits that WebGL does not know, such as GL_ACCUM_BUFFER_BIT, are masked out: with one of them
    // set, WebGL would report an error and clear nothing at all.
    emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void glFinish() {
    // CurrentContext has drawn the held triangles by the time WebGL is asked to finish, so they
    // are part of what is waited for.
    if (CurrentContext()) emscripten_glFinish();
}

void glFlush() {
    if (CurrentContext()) emscripten_glFlush();
}

// Our own error comes first and is cleared by reading it. If WebGL has one as well, it stays there
// for the next call, so a caller draining errors should loop until GL_NO_ERROR.
GLenum glGetError() {
    Gl11Context* c = CurrentContext();
    if (!c) return GL_NO_ERROR;
    GLenum error = c->error;
    c->error = GL_NO_ERROR;
    return error != GL_NO_ERROR ? error : emscripten_glGetError();
}

const GLubyte* glGetString(GLenum name) {
    if (!CurrentContext()) return nullptr;
    // GL version strings start with the version number, so a program that parses this one sees 1.1
    // and not WebGL's version. Names not handled here are answered by WebGL.
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("1.1 Solvinter WebGL");
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("");
    return emscripten_glGetString(name);
}

// Matrices, colour and line width come straight from our state, a matrix being 16 floats, 64
// bytes. With no context, values is left untouched.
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
            // Four values are written whatever the name, so the caller's array needs room for four
            // even when the answer is a single number.
            for (int i = 0; i < 4; ++i) values[i] = static_cast<float>(ints[i]);
        }
    }
}

// Fetches through glGetFloatv and widens. The local array fits the largest answer, a matrix, and
// starts at zero, so with no context the caller gets zeros, where glGetFloatv would write nothing.
void glGetDoublev(GLenum name, GLdouble* values) {
    GLfloat floats[16] = {};
    glGetFloatv(name, floats);
    // As in glGetFloatv, a name that is not a matrix fills four values, so the caller needs room
    // for them.
    int count =
        (name == GL_MODELVIEW_MATRIX || name == GL_PROJECTION_MATRIX || name == GL_TEXTURE_MATRIX) ? 16 : 4;
    for (int i = 0; i < count; ++i) values[i] = floats[i];
}

// Answers from our state for what WebGL 1 lacks, such as matrix stacks and lists, and where its
// answer would differ from the program's view. The remaining names are passed on to WebGL.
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
            // The program's own texture name. WebGL would return its own name for the texture,
            // which means nothing to the caller.
            values[0] = static_cast<GLint>(c->state.boundTexture);
            return;
        case GL_MAX_LIGHTS:
            values[0] = maxLights;
            return;
        case GL_MAX_MODELVIEW_STACK_DEPTH:
            values[0] = static_cast<GLint>(maxModelViewStackDepth);
            return;
        case GL_MAX_PROJECTION_STACK_DEPTH:
            values[0] = static_cast<GLint>(maxProjectionStackDepth);
            return;
        case GL_MAX_TEXTURE_STACK_DEPTH:
            values[0] = static_cast<GLint>(maxTextureStackDepth);
            return;
        case GL_MAX_LIST_NESTING:
            values[0] = maxListNesting;
            return;
        case GL_MAX_ATTRIB_STACK_DEPTH:
        case GL_MAX_CLIENT_ATTRIB_STACK_DEPTH:
            values[0] = static_cast<GLint>(maxAttribStackDepth);
            return;
        case GL_UNPACK_ALIGNMENT:
            // The alignment the program set; WebGL itself would answer 1, which is what it is kept
            // at.
            values[0] = c->client.unpackAlignment;
            return;
        case GL_PACK_ALIGNMENT:
            values[0] = c->client.packAlignment;
            return;
        default:
            emscripten_glGetIntegerv(name, values);
    }
}

// Pixel storage is client state, which GL never compiles into display lists, so this acts at once
// even while a list is being built.
void glPixelStorei(GLenum name, GLint value) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    // Our uploads and read-backs repack rows themselves; WebGL keeps 1.
    if (name == GL_UNPACK_ALIGNMENT) c->client.unpackAlignment = value;
    if (name == GL_PACK_ALIGNMENT) c->client.packAlignment = value;
}

// Reads the area as RGBA bytes, the combination WebGL always supports, then copies it row by row
// into the layout the caller asked for. The caller's buffer must hold height rows of stride bytes,
// though the padding at the end of each row is not written.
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
    // Rounds a row up to the pack alignment: 3 RGB pixels are 9 bytes, and with an alignment of 4
    // that gives (9 + 3) / 4 * 4 = 12 bytes from one row to the next.
    size_t stride = (rowBytes + align - 1) / align * align;
    unsigned char* out = static_cast<unsigned char*>(pixels);
    for (GLsizei row = 0; row < height; ++row) {
        for (GLsizei column = 0; column < width; ++column) {
            const unsigned char* from = &rgba[(static_cast<size_t>(row) * width + column) * 4];
            // For GL_RGB this copies the first three bytes of the pixel and so leaves out the
            // alpha.
            std::memcpy(out + row * stride + column * channels, from, channels);
        }
    }
}

// Saves the whole state whatever the mask says; the mask is kept beside it and applied by
// glPopAttrib. The two stacks must grow and shrink together, or a state would be restored under
// another push's mask.
void glPushAttrib(GLbitfield mask) {
    Gl11Context* c = ContextToRunIn([=] { glPushAttrib(mask); });
    if (!c) return;
    if (c->attribStack.size() >= maxAttribStackDepth) return SetError(c, GL_STACK_OVERFLOW);
    c->attribStack.push_back(c->state);
    c->attribMasks.push_back(mask);
}

void glPopAttrib() {
    Gl11Context* c = ContextToRunIn([] { glPopAttrib(); });
    if (!c) return;
    if (c->attribStack.empty()) return SetError(c, GL_STACK_UNDERFLOW);
    // A copy, not a reference, because the entry is removed before its fields are used.
    const ServerState saved = c->attribStack.back();
    GLbitfield mask = c->attribMasks.back();
    c->attribStack.pop_back();
    c->attribMasks.pop_back();
    ServerState& s = c->state;
    // Some fields belong to several GL groups, here and below, and are restored by any one of
    // them. All read the same saved state, so restoring a field twice does no harm.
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
    // From here on, groups missing from the mask keep what was set since the push: with only
    // GL_LIST_BIT, the list base goes back and all else stays.
    if (mask & GL_LIST_BIT) s.listBase = saved.listBase;
    if (mask & GL_DEPTH_BUFFER_BIT) {
        s.depthFunc = saved.depthFunc, s.depthMask = saved.depthMask, s.clearDepth = saved.clearDepth;
        // The depth test belongs to the enable group as well. If that group was restored above,
        // the field already holds the saved value; otherwise it is taken here.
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
        // Only the program's texture name is put back; ApplyWebGlState below finds the WebGL
        // texture for it and binds that.
        s.boundTexture = saved.boundTexture, s.texEnvMode = saved.texEnvMode;
        s.texGenModeS = saved.texGenModeS, s.texGenModeT = saved.texGenModeT;
        s.texGenS = saved.texGenS, s.texGenT = saved.texGenT;
    }
    // The comma joins both assignments into one statement, so both depend on the if. A semicolon
    // in its place would restore normalize on each pop.
    if (mask & GL_TRANSFORM_BIT) s.matrixMode = saved.matrixMode, s.normalize = saved.normalize;
    if (mask & GL_VIEWPORT_BIT) std::memcpy(s.viewport, saved.viewport, sizeof s.viewport);
    // Sent once after all groups are restored, so WebGL gets only the final values.
    ApplyWebGlState(c);
}

// The mask is ignored: all client state is saved, and glPopClientAttrib restores all of it. The
// depth limit is the one used for glPushAttrib, and glGetIntegerv reports the same number for both
// stacks.
void glPushClientAttrib(GLbitfield) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (c->clientStack.size() >= maxAttribStackDepth) return SetError(c, GL_STACK_OVERFLOW);
    c->clientStack.push_back(c->client);
}

void glPopClientAttrib() {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (c->clientStack.empty()) return SetError(c, GL_STACK_UNDERFLOW);
    // Nothing has to be sent to WebGL afterwards, unlike in glPopAttrib: the pixel alignments, for
    // one, are applied by our own code.
    c->client = c->clientStack.back();
    c->clientStack.pop_back();
}

}  // extern "C"
