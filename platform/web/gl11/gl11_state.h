// The state behind our OpenGL 1.1 calls: what one Gl11Context holds, shared
// by the files of the layer (matrices, immediate mode, lists, lighting,
// textures). Only the layer includes it.
#pragma once

#include <GL/gl.h>
#include <webgl/webgl1.h>

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/web/gl11/gl11_context.h"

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

// Which vertex attributes a draw carries per vertex; the others come from the
// current values when it is drawn.
enum AttributeBits { kNormalBit = 1, kTexCoordBit = 2, kColorBit = 4 };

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

// The server state glPushAttrib saves and glPopAttrib restores (by group).
struct ServerState {
    // GL_ENABLE_BIT
    bool depthTest = false, blend = false, texture2D = false, lighting = false, colorMaterial = false;
    bool light[8] = {};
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
    LightState lights[8];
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

// A recorded command of a display list; a draw owns its WebGL buffer.
struct ListCommand {
    std::function<void()> run;
    GLuint buffer = 0;
};

struct ShaderProgram;

struct Gl11Context {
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

    std::map<GLuint, std::vector<ListCommand>> lists;
    GLuint compilingList = 0;      // 0: not compiling
    bool executeCompiled = false;  // GL_COMPILE_AND_EXECUTE
    std::vector<ListCommand> compiling;
    int callDepth = 0;

    // Between glBegin and glEnd.
    bool inBegin = false;
    GLenum beginMode = 0;
    std::vector<Vertex> beginVertices;
    unsigned beginSetBits = 0;  // attributes given inside this glBegin
    // Immediate-mode triangles in eye space not drawn yet (gl11_batch.cpp).
    std::vector<Vertex> batch;
    // The current values while compiling (the real ones do not change then).
    float compileColor[4], compileNormal[3], compileTexCoord[2];

    GLuint streamBuffer = 0;
    // The browser took the WebGL context away: no call goes to it again.
    bool lost = false;
    // What WebGL has now, so a draw leaves out calls that change nothing.
    GLuint usedProgram = 0, arrayBuffer = 0;
    int attributeArrayOn[4] = {-1, -1, -1, -1};
    GLuint attributeBuffer[4] = {};  // the buffer each attribute's pointer was set on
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
// Pushes every piece of our state that WebGL keeps (after glPopAttrib).
void ApplyWebGlState(Gl11Context* context);
// The matrix stack glMatrixMode selects.
std::vector<Mat4>& CurrentStack(Gl11Context* context);

// Draws vertices already converted to GL_TRIANGLES, GL_LINES or GL_POINTS,
// from `buffer` (0: upload `vertices` to the stream buffer first).
void DrawVertices(Gl11Context* context, GLenum primitive, const std::vector<Vertex>& vertices, GLuint buffer,
                  GLsizei count, unsigned attributeBits);
// Turns a glBegin mode's vertices into triangles, lines or points.
GLenum ConvertPrimitive(GLenum mode, const std::vector<Vertex>& in, std::vector<Vertex>& out);
// Releases the layer's shader programs.
void DeletePrograms(Gl11Context* context);
// Binds a WebGL array buffer (through the cache of what is bound).
void BindArrayBuffer(Gl11Context* context, GLuint buffer);
// Frees the WebGL buffers of a list's commands.
void FreeListCommands(Gl11Context* context, std::vector<ListCommand>& commands);
// True when the bound texture can be sampled as GL would (enabled, has its levels).
bool TexturingActive(Gl11Context* context);
// Bytes per pixel of unsigned-byte pixel data in this format; 0 for a format
// the layer does not read.
int PixelFormatChannels(GLenum format);
