// The state behind our OpenGL 1.1 calls: what one Gl11Context holds, shared
// by the files of the layer (matrices, immediate mode, lists, lighting,
// textures), and the layer's internal helpers, in namespace gl11 so that
// none of them is linked beside the program's own names. Only the layer
// includes it.
#pragma once

#include <GL/gl.h>
#include <webgl/webgl1.h>

#include <cstddef>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/web/gl11/gl11_context.h"

namespace gl11 {

// The implementation limits, as glGet reports them; each is enforced where
// its stack or array grows, and the shaders are built for maxLights.
const int maxLights = 8;
const size_t maxAttribStackDepth = 16;  // server and client attribute stacks
const size_t maxModelViewStackDepth = 32;
const size_t maxProjectionStackDepth = 4;
const size_t maxTextureStackDepth = 4;
const int maxListNesting = 64;

struct Mat4 {
    float m[16];  // column-major, as GL keeps it
};
Mat4 IdentityMatrix();
Mat4 MultiplyMatrices(const Mat4& a, const Mat4& b);
void TransformPoint(const Mat4& matrix, const float in[4], float out[4]);
// The inverse transpose of the upper 3x3 (normals to eye space), column-major.
void NormalMatrix(const Mat4& modelView, float out[9]);

// One vertex as the shaders read it.
struct Vertex {
    float position[4];
    float normal[3];
    float texCoord[2];
    float color[4];
};

// Where a buffer's vertices keep their attributes. Lists of triangles with
// normals alone (glyphs) keep position and normal only, a third of the
// memory; the position's w is then 1.
struct VertexLayout {
    GLsizei stride;
    GLint positionSize;
    size_t normalOffset;
};
const VertexLayout fullLayout = {sizeof(Vertex), 4, offsetof(Vertex, normal)};
const int packedFloats = 6;
const VertexLayout packedLayout = {packedFloats * sizeof(float), 3, 3 * sizeof(float)};

// Which vertex attributes a draw carries per vertex; the others come from the
// current values when it is drawn.
enum AttributeBits { AttributeNormal = 1, AttributeTexCoord = 2, AttributeColor = 4 };

struct LightState {
    float ambient[4] = {0, 0, 0, 1};
    float diffuse[4] = {0, 0, 0, 1};
    float specular[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 1, 0};  // eye space
    float attenuation[3] = {1, 0, 0};
};

struct MaterialState {
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    float specular[4] = {0, 0, 0, 1};
    float emission[4] = {0, 0, 0, 1};
    float shininess = 0;
};

// The material colours a glMaterial name or a glColorMaterial mode stands
// for, a bit each in the order the shaders' colour-material vector has them.
enum MaterialColorBits {
    MaterialAmbient = 1,
    MaterialDiffuse = 2,
    MaterialSpecular = 4,
    MaterialEmission = 8,
    MaterialColorCount = 4
};
// 0 for a name that is no material colour.
unsigned MaterialColorsNamed(GLenum name);
// The colour of `material` that bit `index` (0 to 3) of MaterialColorBits stands for.
float* MaterialColor(MaterialState& material, int index);

// The server state glPushAttrib saves and glPopAttrib restores (by group).
struct ServerState {
    // GL_ENABLE_BIT
    bool depthTest = false, blend = false, texture2D = false, lighting = false, colorMaterial = false;
    bool light[maxLights] = {};
    bool texGenS = false, texGenT = false, alphaTest = false, cullFace = false, normalize = false;
    // GL_CURRENT_BIT
    float color[4] = {1, 1, 1, 1};
    float normal[3] = {0, 0, 1};
    float texCoord[2] = {0, 0};
    // GL_LIST_BIT
    GLuint listBase = 0;
    // GL_DEPTH_BUFFER_BIT
    GLenum depthFunc = GL_LESS;
    bool depthMask = true;
    double clearDepth = 1;
    // GL_COLOR_BUFFER_BIT
    GLenum blendSrc = GL_ONE, blendDst = GL_ZERO;
    GLenum alphaFunc = GL_ALWAYS;
    float alphaRef = 0;
    bool colorMask[4] = {true, true, true, true};
    float clearColor[4] = {0, 0, 0, 0};
    // GL_LIGHTING_BIT
    LightState lights[maxLights];
    MaterialState material;
    float modelAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    GLenum colorMaterialMode = GL_AMBIENT_AND_DIFFUSE;
    GLenum shadeModel = GL_SMOOTH;
    // GL_POLYGON_BIT
    GLenum cullFaceMode = GL_BACK, frontFace = GL_CCW;
    // GL_LINE_BIT, GL_POINT_BIT
    float lineWidth = 1, pointSize = 1;
    // GL_TEXTURE_BIT
    GLuint boundTexture = 0;
    GLenum texGenModeS = GL_EYE_LINEAR, texGenModeT = GL_EYE_LINEAR;
    GLenum texEnvMode = GL_MODULATE;
    // GL_TRANSFORM_BIT
    GLenum matrixMode = GL_MODELVIEW;
    // GL_VIEWPORT_BIT
    GLint viewport[4] = {0, 0, 0, 0};
};

// The colours colour material makes follow the current colour (none while it is off).
unsigned TrackedMaterialColors(const ServerState& state);

struct ArrayPointer {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
};

// The client state glPushClientAttrib saves.
struct ClientState {
    ArrayPointer vertex, normal, texCoord, color;
    GLint unpackAlignment = 4, packAlignment = 4;
};

struct TextureObject {
    GLuint webglName = 0;
    GLsizei width = 0, height = 0;
    bool hasAlpha = false;
    unsigned levelsPresent = 0;  // bit per mipmap level
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum wrapS = GL_REPEAT, wrapT = GL_REPEAT;
};

// A recorded command of a display list: a draw of a run of the list's
// vertices, a product onto the current matrix, or any other call.
struct ListCommand {
    enum Kind { Call, Draw, Multiply } kind = Call;
    std::function<void()> run;  // Call
    GLenum primitive = 0;       // Draw: converted to triangles, lines or points
    GLint first = 0;
    GLsizei count = 0;
    unsigned bits = 0;  // the attributes the vertices carry
    Mat4 matrix{};      // Multiply
};

struct DisplayList {
    std::vector<ListCommand> commands;
    // Every draw's vertices one after another, in one WebGL buffer; kept here
    // too where a replay reads them: for wide lines, and packed (position and
    // normal) for lists of triangles and translations alone, which glCallLists
    // merges (gl11_lists.cpp).
    GLuint buffer = 0;
    std::vector<Vertex> vertices;
    bool packed = false;
    std::vector<float> packedVertices;  // packedFloats a vertex
};

// A run of lists that glCallLists draws as one draw (gl11_lists.cpp), or
// not mergeable.
struct MergedCalls {
    bool mergeable = false;
    GLuint buffer = 0;
    GLsizei count = 0;
    unsigned bits = 0;
    std::vector<Mat4> products;  // the matrix products of the lists, in order
};

// The last value given to a piece of WebGL state (up to four numbers), so a
// call that would not change it is left out.
struct ShadowValue {
    bool known = false;
    float value[4] = {};
    // True (and the value taken) when these numbers differ from what WebGL has.
    bool Changes(float a, float b = 0, float c = 0, float d = 0) {
        if (known && value[0] == a && value[1] == b && value[2] == c && value[3] == d) return false;
        known = true;
        value[0] = a, value[1] = b, value[2] = c, value[3] = d;
        return true;
    }
};

// The WebGL capabilities the layer turns on and off.
const GLenum shadowedCapabilities[] = {GL_DEPTH_TEST, GL_BLEND,        GL_CULL_FACE,
                                       GL_DITHER,     GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL};
const int shadowedCapabilityCount = sizeof shadowedCapabilities / sizeof shadowedCapabilities[0];

// What WebGL has now, as far as the layer set it.
struct WebGlShadow {
    ShadowValue capabilities[shadowedCapabilityCount];
    ShadowValue depthFunc, depthMask, depthRange, clearDepth, blendFunc, colorMask, clearColor;
    ShadowValue cullFace, frontFace, viewport, texture;
    GLuint program = 0, arrayBuffer = 0;
    int attributeArrayOn[4] = {-1, -1, -1, -1};
    GLuint attributeBuffer[4] = {};  // the buffer each attribute's pointer was set on
    ShadowValue attributeValue[4];   // the value of an attribute without its array
};

// A recent upload of immediate-mode vertices, kept so that the same vertices
// drawn again (a frame's backdrop) are drawn from it without another upload.
struct RecentUpload {
    GLuint buffer = 0;
    std::vector<Vertex> vertices;
    unsigned lastUse = 0;
};
const size_t recentUploadsKept = 4;

struct ShaderProgram;

struct Context {
    ServerState state;
    ClientState client;
    std::vector<ServerState> attribStack;
    std::vector<GLbitfield> attribMasks;
    std::vector<ClientState> clientStack;

    std::vector<Mat4> modelView{IdentityMatrix()}, projection{IdentityMatrix()}, texture{IdentityMatrix()};
    // Bumped whenever the uniforms of that group change, so a draw uploads
    // only what changed since the program last drew.
    unsigned matrixSerial = 1, lightingSerial = 1, miscSerial = 1;

    std::unordered_map<GLuint, TextureObject> textures;
    GLuint nextTextureName = 1;

    std::map<GLuint, DisplayList> lists;
    GLuint compilingList = 0;      // 0: not compiling
    bool executeCompiled = false;  // GL_COMPILE_AND_EXECUTE
    DisplayList compiling;
    int callDepth = 0;
    std::map<std::vector<GLuint>, MergedCalls> mergedCalls;  // by the lists' names

    // Between glBegin and glEnd.
    bool inBegin = false;
    GLenum beginMode = 0;
    std::vector<Vertex> beginVertices;
    unsigned beginSetBits = 0;  // attributes given inside this glBegin
    // Immediate-mode triangles in eye space not drawn yet (gl11_batch.cpp).
    std::vector<Vertex> batch;
    // The current values while compiling (the real ones do not change then).
    float compileColor[4], compileNormal[3], compileTexCoord[2];

    std::vector<RecentUpload> recentUploads;
    unsigned uploadClock = 0;
    WebGlShadow webgl;
    // The browser took the WebGL context away: no call goes to it again.
    bool lost = false;
    std::unordered_map<unsigned, ShaderProgram*> programs;
    GLint maxTextureSize = 2048;
    GLenum error = GL_NO_ERROR;
};

// The current context, or null (every call is then ignored), with the held
// immediate-mode triangles drawn: every call that may change or read what
// has been drawn, or how, gets its context here.
Gl11Context* CurrentContext();
// The current context with the held triangles left held: for the calls that
// only give vertices, current attributes or the modelview.
Gl11Context* CurrentContextKeepingBatch();
// The same, drawing the held triangles unless the modelview is the stack the
// matrix calls change.
Gl11Context* CurrentContextForMatrix();
// Holds immediate-mode triangles in eye space to draw with the next ones.
void AddToBatch(Gl11Context* context, const std::vector<Vertex>& triangles);
// Draws the held triangles in one WebGL draw.
void FlushBatch(Gl11Context* context);
void SetError(Gl11Context* context, GLenum error);
// True when calls go into the list being compiled; Record adds one.
inline bool Compiling(Gl11Context* context) { return context->compilingList != 0; }
void Record(Gl11Context* context, std::function<void()> command);
// The context a call takes effect in now, from `current` (CurrentContext or
// one of its kin): null when there is none, or when a list is being compiled
// and `replay` (the same call with its arguments) went into the list instead.
template <typename Replay>
Gl11Context* ContextToRunIn(Replay&& replay, Gl11Context* (*current)() = CurrentContext) {
    Gl11Context* context = current();
    if (!context || !Compiling(context)) return context;
    Record(context, std::forward<Replay>(replay));
    return nullptr;
}
// Gives WebGL every piece of our state that it keeps (after glPopAttrib);
// like each of the WebGl* calls below, it sends only what changes.
void ApplyWebGlState(Gl11Context* context);
void WebGlCapability(Gl11Context* context, GLenum cap, bool on);
// The WebGL texture bound now, from our texture name.
void WebGlBindTexture(Gl11Context* context, GLuint webglName);
void WebGlUseProgram(Gl11Context* context, GLuint program);
// The matrix stack glMatrixMode selects.
std::vector<Mat4>& CurrentStack(Gl11Context* context);

// Draws `count` vertices already converted to GL_TRIANGLES, GL_LINES or
// GL_POINTS from `first` on in `buffer`, or (buffer 0) uploaded from
// `vertices`; `vertices` may be null for triangles and points in a buffer.
void DrawVertices(Gl11Context* context, GLenum primitive, const Vertex* vertices, GLuint buffer, GLint first,
                  GLsizei count, unsigned attributeBits, const VertexLayout& layout = fullLayout);
// Turns a glBegin mode's vertices into triangles, lines or points.
GLenum ConvertPrimitive(GLenum mode, const std::vector<Vertex>& in, std::vector<Vertex>& out);
// Releases the layer's shader programs.
void DeletePrograms(Gl11Context* context);
// Binds a WebGL array buffer (through the cache of what is bound).
void BindArrayBuffer(Gl11Context* context, GLuint buffer);
// Frees a WebGL buffer of ours and forgets that anything pointed at it.
void DeleteWebGlBuffer(Gl11Context* context, GLuint buffer);
// Frees a list's commands and buffer.
void FreeList(Gl11Context* context, DisplayList& list);
// Replays a product onto the current matrix (a list's Multiply command).
void MultiplyCurrentMatrix(const Mat4& by);
// True when the bound texture can be sampled as GL would (enabled, has its levels).
bool TexturingActive(Gl11Context* context);
// Bytes per pixel of unsigned-byte pixel data in this format; 0 for a format
// the layer does not read.
int PixelFormatChannels(GLenum format);

}  // namespace gl11
