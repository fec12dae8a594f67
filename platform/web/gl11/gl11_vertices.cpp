// Where vertices come from: the current colour, normal and texture
// coordinates, glBegin/glEnd, and the client vertex arrays with glDrawArrays
// and glDrawElements, drawn at once or compiled into the open list.
#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

// The context a current colour, normal or texture coordinate is given in:
// between glBegin and glEnd of a list being compiled it goes into the
// vertices, elsewhere in a list it is recorded.
template <typename Replay>
Gl11Context* CurrentValueContext(Replay&& replay) {
    // Inside a block the context is handed back at once and the value is written straight away.
    // Otherwise ContextToRunIn decides, and it is given the batch-keeping lookup so that a change
    // of colour does not end the batch of triangles being collected.
    Gl11Context* c = CurrentContextKeepingBatch();
    if (c && c->inBegin) return c;
    return ContextToRunIn(std::forward<Replay>(replay), CurrentContextKeepingBatch);
}

// A block being compiled has its own current values, so that compiling it leaves the real state
// alone. SetNormal and SetTexCoord make the same choice for theirs.
float* CurrentColor(Gl11Context* c) { return Compiling(c) ? c->compileColor : c->state.color; }

// Colour material makes the tracked material follow the current colour.
void TrackColorMaterial(Gl11Context* c) {
    // One bit for each material colour that follows the current colour. With none set, the
    // lighting serial is left as it is.
    unsigned tracked = TrackedMaterialColors(c->state);
    if (!tracked) return;
    for (int i = 0; i < MaterialColorCount; ++i) {
        // 16 bytes are the four floats of one colour.
        if (tracked & (1u << i)) std::memcpy(MaterialColor(c->state.material, i), c->state.color, 16);
    }
    c->lightingSerial++;
}

void SetColor(float r, float g, float b, float a) {
    Gl11Context* c = CurrentValueContext([=] { SetColor(r, g, b, a); });
    if (!c) return;
    float* color = CurrentColor(c);
    color[0] = r, color[1] = g, color[2] = b, color[3] = a;
    // Notes that the block gave a colour itself. glEnd reads these bits to decide what a compiled
    // draw carries and which values stay current after it.
    if (c->inBegin) c->beginSetBits |= AttributeColor;
    // While a list is compiled the material must not change yet. The SetColor that glEnd records
    // does this tracking when the list runs.
    if (!Compiling(c)) TrackColorMaterial(c);
}

void SetNormal(float x, float y, float z) {
    Gl11Context* c = CurrentValueContext([=] { SetNormal(x, y, z); });
    if (!c) return;
    float* normal = Compiling(c) ? c->compileNormal : c->state.normal;
    normal[0] = x, normal[1] = y, normal[2] = z;
    if (c->inBegin) c->beginSetBits |= AttributeNormal;
}

void SetTexCoord(float s, float t) {
    Gl11Context* c = CurrentValueContext([=] { SetTexCoord(s, t); });
    if (!c) return;
    float* texCoord = Compiling(c) ? c->compileTexCoord : c->state.texCoord;
    texCoord[0] = s, texCoord[1] = t;
    if (c->inBegin) c->beginSetBits |= AttributeTexCoord;
}

// Each vertex takes a copy of the values current at this moment, so a later glColor or glNormal
// affects only the vertices after it. A vertex given outside glBegin and glEnd is dropped without
// an error.
void AddVertex(float x, float y, float z, float w) {
    Gl11Context* c = CurrentContextKeepingBatch();
    if (!c || !c->inBegin) return;
    Vertex v;
    v.position[0] = x, v.position[1] = y, v.position[2] = z, v.position[3] = w;
    bool compiling = Compiling(c);
    std::memcpy(v.normal, compiling ? c->compileNormal : c->state.normal, sizeof v.normal);
    std::memcpy(v.texCoord, compiling ? c->compileTexCoord : c->state.texCoord, sizeof v.texCoord);
    std::memcpy(v.color, CurrentColor(c), sizeof v.color);
    c->beginVertices.push_back(v);
}

// Adds converted vertices to the list being compiled; its draw takes the
// attributes `bits` does not carry from the state at replay. A draw that
// follows another with nothing between them extends it: both drew with the
// same state.
void RecordDraw(Gl11Context* c, GLenum primitive, const std::vector<Vertex>& vertices, unsigned bits) {
    if (vertices.empty()) return;
    DisplayList& list = c->compiling;
    // Read before the insert, so it is the index of the first vertex added here.
    GLint first = static_cast<GLint>(list.vertices.size());
    list.vertices.insert(list.vertices.end(), vertices.begin(), vertices.end());
    GLsizei count = static_cast<GLsizei>(vertices.size());
    if (!list.commands.empty()) {
        ListCommand& last = list.commands.back();
        // The new vertices must start exactly where the last draw ends. After a draw with first 0
        // and count 6, three more vertices start at 6 and the count grows to 9. Different bits
        // prevent this, since the two draws would take different attributes from the state at
        // replay.
        if (last.kind == ListCommand::Draw && last.primitive == primitive && last.bits == bits &&
            last.first + last.count == first) {
            last.count += count;
            return;
        }
    }
    ListCommand command;
    command.kind = ListCommand::Draw;
    command.primitive = primitive;
    command.first = first;
    command.count = count;
    command.bits = bits;
    list.commands.push_back(std::move(command));
}

// Reads component `index` of the element at `p` as a float. The byte types are scaled to
// fractions, so an unsigned 255 and a signed 127 both become 1. The wider types keep their numeric
// value: a short of 300 is read as 300.
float ReadComponent(const unsigned char* p, GLenum type, int index) {
    switch (type) {
        case GL_FLOAT:
            return reinterpret_cast<const float*>(p)[index];
        case GL_DOUBLE:
            return static_cast<float>(reinterpret_cast<const double*>(p)[index]);
        case GL_INT:
            return static_cast<float>(reinterpret_cast<const int*>(p)[index]);
        case GL_SHORT:
            return reinterpret_cast<const short*>(p)[index];
        case GL_UNSIGNED_BYTE:
            return p[index] / 255.0f;  // colours only
        case GL_BYTE:
            return reinterpret_cast<const signed char*>(p)[index] / 127.0f;
        default:
            return 0;
    }
}

// Size in bytes of one component, used to work out the stride of tightly packed arrays. The
// default covers the two byte types.
int TypeSize(GLenum type) {
    switch (type) {
        case GL_DOUBLE:
            return 8;
        case GL_FLOAT:
        case GL_INT:
        case GL_UNSIGNED_INT:
            return 4;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
            return 2;
        default:
            return 1;
    }
}

const unsigned char* Element(const ArrayPointer& array, GLint size, GLint index) {
    // A stride of 0 means that the elements follow each other without gaps. Three floats make it
    // 12 bytes, so element 5 starts at byte 60. Any other stride is the distance between the
    // starts of two elements, which allows interleaved arrays.
    GLsizei stride = array.stride ? array.stride : size * TypeSize(array.type);
    return static_cast<const unsigned char*>(array.pointer) + static_cast<size_t>(stride) * index;
}

// Builds one complete vertex from the client arrays. An attribute whose array is disabled is
// filled from the current state; when the draw is compiled, ArrayBits leaves that attribute out,
// so replay uses the state of that time instead.
Vertex ArrayVertex(Gl11Context* c, GLint index) {
    const ClientState& a = c->client;
    const ServerState& s = c->state;
    Vertex v;
    // Components the array does not supply keep these defaults, so a vertex of size 2 gets z 0 and
    // w 1.
    float position[4] = {0, 0, 0, 1};
    const unsigned char* p = Element(a.vertex, a.vertex.size, index);
    for (GLint k = 0; k < a.vertex.size; ++k) position[k] = ReadComponent(p, a.vertex.type, k);
    std::memcpy(v.position, position, sizeof position);
    std::memcpy(v.normal, s.normal, sizeof v.normal);
    std::memcpy(v.texCoord, s.texCoord, sizeof v.texCoord);
    std::memcpy(v.color, s.color, sizeof v.color);
    if (a.normal.enabled) {
        p = Element(a.normal, 3, index);
        for (int k = 0; k < 3; ++k) v.normal[k] = ReadComponent(p, a.normal.type, k);
    }
    if (a.texCoord.enabled) {
        p = Element(a.texCoord, a.texCoord.size, index);
        // A vertex holds only s and t, so further components are skipped. An array of size 1
        // leaves t at its current value.
        for (GLint k = 0; k < a.texCoord.size && k < 2; ++k)
            v.texCoord[k] = ReadComponent(p, a.texCoord.type, k);
    }
    if (a.color.enabled) {
        p = Element(a.color, a.color.size, index);
        // A colour array of size 3 means opaque, so the alpha of the current colour must not show
        // through.
        v.color[3] = 1;
        for (GLint k = 0; k < a.color.size; ++k) v.color[k] = ReadComponent(p, a.color.type, k);
    }
    return v;
}

// Names the attributes the arrays supply. Positions have no bit, since no draw gets this far
// without the vertex array.
unsigned ArrayBits(Gl11Context* c) {
    return (c->client.normal.enabled ? AttributeNormal : 0) |
           (c->client.texCoord.enabled ? AttributeTexCoord : 0) |
           (c->client.color.enabled ? AttributeColor : 0);
}

// Draws (or compiles) vertices gathered from the arrays.
void DrawGathered(Gl11Context* c, GLenum mode, const std::vector<Vertex>& gathered) {
    std::vector<Vertex> converted;
    // The mode is checked here, by the conversion, and not in the two draw calls. A result of 0
    // means that it was not a mode that can be drawn.
    GLenum primitive = ConvertPrimitive(mode, gathered, converted);
    if (!primitive) return SetError(c, GL_INVALID_ENUM);
    if (Compiling(c)) return RecordDraw(c, primitive, converted, ArrayBits(c));
    DrawVertices(c, primitive, converted.data(), 0, 0, static_cast<GLsizei>(converted.size()), ArrayBits(c));
}

// Null stands for an array kind that is not kept here. The enable and disable calls then do
// nothing.
ArrayPointer* ClientArray(Gl11Context* c, GLenum array) {
    switch (array) {
        case GL_VERTEX_ARRAY:
            return &c->client.vertex;
        case GL_NORMAL_ARRAY:
            return &c->client.normal;
        case GL_TEXTURE_COORD_ARRAY:
            return &c->client.texCoord;
        case GL_COLOR_ARRAY:
            return &c->client.color;
        default:
            return nullptr;
    }
}

// The member pointer picks which of the four arrays to describe, and the enabled flag is left
// untouched. Only the address is stored; the memory is read during glDrawArrays or glDrawElements,
// so the caller must keep it alive until then.
void SetPointer(ArrayPointer ClientState::*array, GLint size, GLenum type, GLsizei stride,
                const GLvoid* pointer) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    ArrayPointer& target = c->client.*array;
    target.size = size, target.type = type, target.stride = stride, target.pointer = pointer;
}

}  // namespace
}  // namespace gl11

using namespace gl11;

extern "C" {

void glColor3f(GLfloat r, GLfloat g, GLfloat b) { SetColor(r, g, b, 1); }
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { SetColor(r, g, b, a); }
// Maps 0 to 255 onto 0 to 1, so 51 becomes 0.2. The float divisor matters, because an integer
// division would give 0 for everything below 255.
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { SetColor(r / 255.0f, g / 255.0f, b / 255.0f, 1); }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
    SetColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}
void glColor3fv(const GLfloat* v) { SetColor(v[0], v[1], v[2], 1); }
void glColor4fv(const GLfloat* v) { SetColor(v[0], v[1], v[2], v[3]); }
void glColor3d(GLdouble r, GLdouble g, GLdouble b) {
    SetColor(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1);
}
void glNormal3f(GLfloat x, GLfloat y, GLfloat z) { SetNormal(x, y, z); }
void glNormal3fv(const GLfloat* v) { SetNormal(v[0], v[1], v[2]); }
void glTexCoord2f(GLfloat s, GLfloat t) { SetTexCoord(s, t); }
void glTexCoord2fv(const GLfloat* v) { SetTexCoord(v[0], v[1]); }
void glVertex2i(GLint x, GLint y) { AddVertex(static_cast<float>(x), static_cast<float>(y), 0, 1); }
void glVertex2f(GLfloat x, GLfloat y) { AddVertex(x, y, 0, 1); }
void glVertex2d(GLdouble x, GLdouble y) { AddVertex(static_cast<float>(x), static_cast<float>(y), 0, 1); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { AddVertex(x, y, z, 1); }
void glVertex3fv(const GLfloat* v) { AddVertex(v[0], v[1], v[2], 1); }
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    AddVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1);
}
void glVertex3i(GLint x, GLint y, GLint z) {
    AddVertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1);
}
void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) { AddVertex(x, y, z, w); }

void glBegin(GLenum mode) {
    Gl11Context* c = CurrentContextKeepingBatch();
    if (!c) return;
    // A nested glBegin is refused before anything is reset, so the block already open keeps its
    // vertices.
    if (c->inBegin) return SetError(c, GL_INVALID_OPERATION);
    // The primitive modes run without gaps from GL_POINTS (0) to GL_POLYGON (9), so one comparison
    // covers them.
    if (mode > GL_POLYGON) return SetError(c, GL_INVALID_ENUM);
    c->inBegin = true;
    c->beginMode = mode;
    c->beginVertices.clear();
    c->beginSetBits = 0;
    if (Compiling(c)) {
        // Gives the block defined starting values for the attributes it may never set. For those
        // the bit stays clear, and replay uses the state of that time instead of these copies.
        std::memcpy(c->compileColor, c->state.color, sizeof c->compileColor);
        std::memcpy(c->compileNormal, c->state.normal, sizeof c->compileNormal);
        std::memcpy(c->compileTexCoord, c->state.texCoord, sizeof c->compileTexCoord);
    }
}

void glEnd() {
    Gl11Context* c = CurrentContextKeepingBatch();
    if (!c) return;
    if (!c->inBegin) return SetError(c, GL_INVALID_OPERATION);
    c->inBegin = false;
    std::vector<Vertex> converted;
    GLenum primitive = ConvertPrimitive(c->beginMode, c->beginVertices, converted);
    if (!Compiling(c)) {
        // Triangles join the batch and are drawn later, together with those of other blocks.
        if (primitive == GL_TRIANGLES) return AddToBatch(c, converted);
        // Other primitives are drawn at once, so the triangles still waiting have to go first to
        // keep the order of drawing.
        FlushBatch(c);
        // All three bits are passed because AddVertex has stored every attribute in each vertex.
        DrawVertices(c, primitive, converted.data(), 0, 0, static_cast<GLsizei>(converted.size()),
                     AttributeNormal | AttributeTexCoord | AttributeColor);
        return;
    }
    unsigned bits = c->beginSetBits;
    // The draw is recorded before the values below, so that at replay they change the state only
    // after the block has been drawn.
    RecordDraw(c, primitive, converted, bits);
    // What the block set stays current after it, as when it runs.
    if (bits & AttributeColor) {
        // Copied into locals so that the lambda holds the numbers themselves. The next glBegin in
        // the list overwrites compileColor.
        float r = c->compileColor[0], g = c->compileColor[1], b = c->compileColor[2], a = c->compileColor[3];
        Record(c, [=] { SetColor(r, g, b, a); });
    }
    if (bits & AttributeNormal) {
        float x = c->compileNormal[0], y = c->compileNormal[1], z = c->compileNormal[2];
        Record(c, [=] { SetNormal(x, y, z); });
    }
    if (bits & AttributeTexCoord) {
        float s = c->compileTexCoord[0], t = c->compileTexCoord[1];
        Record(c, [=] { SetTexCoord(s, t); });
    }
}

void glEnableClientState(GLenum array) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (ArrayPointer* target = ClientArray(c, array)) target->enabled = true;
}

void glDisableClientState(GLenum array) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (ArrayPointer* target = ClientArray(c, array)) target->enabled = false;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer(&ClientState::vertex, size, type, stride, pointer);
}

void glNormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer) {
    // Normals have no size argument; they are always three components.
    SetPointer(&ClientState::normal, 3, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer(&ClientState::texCoord, size, type, stride, pointer);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetPointer(&ClientState::color, size, type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    // Has to precede the reserve below, where a negative count would turn into a huge unsigned
    // size.
    if (count < 0) return SetError(c, GL_INVALID_VALUE);
    // Without positions there is nothing to draw, and this is no error.
    if (!c->client.vertex.enabled || !c->client.vertex.pointer) return;
    std::vector<Vertex> gathered;
    gathered.reserve(count);
    // The arrays are read in full now, so a compiled list holds its own copy and later changes to
    // the client's memory do not reach it.
    for (GLsizei i = 0; i < count; ++i) gathered.push_back(ArrayVertex(c, first + i));
    DrawGathered(c, mode, gathered);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (count < 0) return SetError(c, GL_INVALID_VALUE);
    if (!c->client.vertex.enabled || !c->client.vertex.pointer) return;
    std::vector<Vertex> gathered;
    gathered.reserve(count);
    for (GLsizei i = 0; i < count; ++i) {
        GLint index = 0;
        if (type == GL_UNSIGNED_BYTE) index = static_cast<const GLubyte*>(indices)[i];
        if (type == GL_UNSIGNED_SHORT) index = static_cast<const GLushort*>(indices)[i];
        if (type == GL_UNSIGNED_INT) index = static_cast<GLint>(static_cast<const GLuint*>(indices)[i]);
        // Each index yields a vertex of its own, and sharing is not kept. The indices 0, 1, 2, 2,
        // 1, 3 of a quad give six vertices, from which the draw continues just as in glDrawArrays.
        gathered.push_back(ArrayVertex(c, index));
    }
    DrawGathered(c, mode, gathered);
}

}  // extern "C"
