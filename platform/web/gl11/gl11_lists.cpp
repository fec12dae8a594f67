// Display lists: glNewList records the calls that follow as commands (the
// vertices of all its draws go into one WebGL buffer, consecutive draws in
// one), glCallList and glCallLists replay them against the state of the
// moment. glCallLists draws a run of lists that hold only triangles and
// translations (a line of glyphs, each moving the next one along) as one
// draw from a buffer made for that run the first time it is called: under
// the modelview the run starts with, the translations added to the
// positions, which for translations gives the same eye-space positions and
// normals as drawing each list under its own modelview.
#include <cstring>

#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

// How many runs of lists are kept drawn as one; past that they are made anew.
const size_t mergedCallsKept = 64;

void CallList(Gl11Context* c, GLuint name) {
    auto found = c->lists.find(name);
    if (found == c->lists.end() || c->callDepth >= maxListNesting) return;
    c->callDepth++;
    // Nested calls only add entries to the map, which keeps this reference valid.
    const DisplayList& list = found->second;
    for (const ListCommand& command : list.commands) {
        switch (command.kind) {
            case ListCommand::Draw: {
                const Vertex* kept = list.vertices.empty() ? nullptr : &list.vertices[command.first];
                DrawVertices(c, command.primitive, kept, list.buffer, command.first, command.count,
                             command.bits, list.packed ? packedLayout : fullLayout);
                break;
            }
            case ListCommand::Multiply:
                MultiplyCurrentMatrix(command.matrix);
                break;
            default:
                command.run();
        }
    }
    c->callDepth--;
}

bool IsTranslation(const Mat4& matrix) {
    Mat4 translation = IdentityMatrix();
    std::memcpy(&translation.m[12], &matrix.m[12], 3 * sizeof(float));
    return std::memcmp(translation.m, matrix.m, sizeof matrix.m) == 0;
}

// True when a list holds only triangles with normals alone, all with w 1,
// and translations: it is then kept packed, and a run of such lists can be
// drawn as one.
bool PackableList(const DisplayList& list) {
    for (const ListCommand& command : list.commands) {
        bool translation = command.kind == ListCommand::Multiply && IsTranslation(command.matrix);
        bool triangles = command.kind == ListCommand::Draw && command.primitive == GL_TRIANGLES &&
                         (command.bits & ~AttributeNormal) == 0;
        if (!translation && !triangles) return false;
    }
    for (const Vertex& v : list.vertices) {
        if (v.position[3] != 1) return false;
    }
    return true;
}

// A new WebGL buffer holding `bytes` of `data` for good.
GLuint StaticBuffer(Gl11Context* c, const void* data, size_t bytes) {
    GLuint buffer = 0;
    emscripten_glGenBuffers(1, &buffer);
    BindArrayBuffer(c, buffer);
    emscripten_glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
    return buffer;
}

// Moves a list's vertices to its WebGL buffer, packed where the list allows.
void StoreListVertices(Gl11Context* c, DisplayList& list) {
    if (list.vertices.empty()) return;
    list.packed = PackableList(list);
    if (list.packed) {
        for (const Vertex& v : list.vertices) {
            list.packedVertices.insert(list.packedVertices.end(), v.position, v.position + 3);
            list.packedVertices.insert(list.packedVertices.end(), v.normal, v.normal + 3);
        }
        list.buffer = StaticBuffer(c, list.packedVertices.data(), list.packedVertices.size() * sizeof(float));
    } else {
        list.buffer = StaticBuffer(c, list.vertices.data(), list.vertices.size() * sizeof(Vertex));
    }
    // Wide lines are made from the vertices at each replay.
    bool linesDrawn = false;
    for (const ListCommand& command : list.commands) linesDrawn |= command.primitive == GL_LINES;
    if (list.packed || !linesDrawn) std::vector<Vertex>().swap(list.vertices);
}

// The run of lists as one draw: each list's vertices moved by the
// translations before it, in the order the lists would draw them. False
// when the run holds a list that is not packed, or draws whose attributes
// differ.
bool MergeCalls(Gl11Context* c, const std::vector<GLuint>& names, MergedCalls& merged) {
    std::vector<float> vertices;
    float offset[3] = {0, 0, 0};
    bool haveBits = false;
    for (GLuint name : names) {
        auto found = c->lists.find(name);
        if (found == c->lists.end()) continue;
        const DisplayList& list = found->second;
        if (!list.packed && !list.commands.empty()) {
            for (const ListCommand& command : list.commands) {
                if (command.kind != ListCommand::Multiply || !IsTranslation(command.matrix)) return false;
            }
        }
        for (const ListCommand& command : list.commands) {
            if (command.kind == ListCommand::Multiply) {
                merged.products.push_back(command.matrix);
                for (int k = 0; k < 3; ++k) offset[k] += command.matrix.m[12 + k];
                continue;
            }
            if (haveBits && command.bits != merged.bits) return false;
            merged.bits = command.bits, haveBits = true;
            const float* from = &list.packedVertices[static_cast<size_t>(command.first) * packedFloats];
            for (GLsizei i = 0; i < command.count; ++i, from += packedFloats) {
                for (int k = 0; k < 3; ++k) vertices.push_back(from[k] + offset[k]);
                vertices.insert(vertices.end(), from + 3, from + packedFloats);
            }
        }
    }
    merged.count = static_cast<GLsizei>(vertices.size() / packedFloats);
    if (!vertices.empty()) merged.buffer = StaticBuffer(c, vertices.data(), vertices.size() * sizeof(float));
    return true;
}

// The lists a list change may have made stale, forgotten.
void ForgetMergedCalls(Gl11Context* c) {
    for (auto& merged : c->mergedCalls) DeleteWebGlBuffer(c, merged.second.buffer);
    c->mergedCalls.clear();
}

// Replays the lists named as glCallLists does, as one draw where they can be.
void CallLists(Gl11Context* c, const std::vector<GLuint>& names) {
    if (c->state.matrixMode != GL_MODELVIEW || names.size() < 2 || c->callDepth >= maxListNesting) {
        for (GLuint name : names) CallList(c, name);
        return;
    }
    auto found = c->mergedCalls.find(names);
    if (found == c->mergedCalls.end()) {
        if (c->mergedCalls.size() >= mergedCallsKept) ForgetMergedCalls(c);
        MergedCalls merged;
        merged.mergeable = MergeCalls(c, names, merged);
        found = c->mergedCalls.emplace(names, std::move(merged)).first;
    }
    const MergedCalls& merged = found->second;
    if (!merged.mergeable) {
        for (GLuint name : names) CallList(c, name);
        return;
    }
    // Drawn under the modelview the run starts with, which then moves on as
    // the lists' translations would have moved it, one after another.
    if (merged.count) {
        DrawVertices(c, GL_TRIANGLES, nullptr, merged.buffer, 0, merged.count, merged.bits, packedLayout);
    }
    for (const Mat4& product : merged.products) MultiplyCurrentMatrix(product);
}

GLuint ListName(GLenum type, const GLvoid* lists, GLsizei i) {
    switch (type) {
        case GL_UNSIGNED_BYTE:
            return static_cast<const GLubyte*>(lists)[i];
        case GL_BYTE:
            return static_cast<GLuint>(static_cast<const GLbyte*>(lists)[i]);
        case GL_UNSIGNED_SHORT:
            return static_cast<const GLushort*>(lists)[i];
        case GL_SHORT:
            return static_cast<GLuint>(static_cast<const GLshort*>(lists)[i]);
        case GL_UNSIGNED_INT:
        case GL_INT:
            return static_cast<const GLuint*>(lists)[i];
        default:
            return 0;
    }
}

}  // namespace

void FreeList(Gl11Context* c, DisplayList& list) {
    DeleteWebGlBuffer(c, list.buffer);
    list = DisplayList();
}

}  // namespace gl11

using namespace gl11;

extern "C" {

GLuint glGenLists(GLsizei range) {
    Gl11Context* c = CurrentContext();
    if (!c || range <= 0) return 0;
    // The first run of `range` unused names.
    GLuint first = 1;
    for (;;) {
        auto it = c->lists.lower_bound(first);
        if (it == c->lists.end() || it->first >= first + static_cast<GLuint>(range)) break;
        first = it->first + 1;
    }
    for (GLsizei i = 0; i < range; ++i) c->lists[first + i];  // reserved, empty
    return first;
}

GLboolean glIsList(GLuint list) {
    Gl11Context* c = CurrentContext();
    return c && c->lists.count(list) ? GL_TRUE : GL_FALSE;
}

void glDeleteLists(GLuint list, GLsizei range) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    for (GLsizei i = 0; i < range; ++i) {
        auto found = c->lists.find(list + i);
        if (found == c->lists.end()) continue;
        FreeList(c, found->second);
        c->lists.erase(found);
        ForgetMergedCalls(c);
    }
}

void glNewList(GLuint list, GLenum mode) {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (list == 0) return SetError(c, GL_INVALID_VALUE);
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return SetError(c, GL_INVALID_ENUM);
    if (Compiling(c) || c->inBegin) return SetError(c, GL_INVALID_OPERATION);
    c->compilingList = list;
    c->executeCompiled = mode == GL_COMPILE_AND_EXECUTE;
    FreeList(c, c->compiling);
}

void glEndList() {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (!Compiling(c)) return SetError(c, GL_INVALID_OPERATION);
    DisplayList& slot = c->lists[c->compilingList];
    FreeList(c, slot);
    slot = std::move(c->compiling);
    c->compiling = DisplayList();
    ForgetMergedCalls(c);
    StoreListVertices(c, slot);
    GLuint list = c->compilingList;
    c->compilingList = 0;
    // GL_COMPILE_AND_EXECUTE: the calls run once the list is whole (queries
    // made between them see the state before the list).
    if (c->executeCompiled) CallList(c, list);
}

void glCallList(GLuint list) {
    Gl11Context* c = ContextToRunIn([list] { glCallList(list); });
    if (!c) return;
    CallList(c, list);
}

void glCallLists(GLsizei n, GLenum type, const GLvoid* lists) {
    if (n <= 0) return;
    std::vector<GLuint> names;
    for (GLsizei i = 0; i < n; ++i) names.push_back(ListName(type, lists, i));
    Gl11Context* c = ContextToRunIn(
        [names] { glCallLists(static_cast<GLsizei>(names.size()), GL_UNSIGNED_INT, names.data()); });
    if (!c) return;
    for (GLuint& name : names) name += c->state.listBase;
    CallLists(c, names);
}

void glListBase(GLuint base) {
    Gl11Context* c = ContextToRunIn([base] { glListBase(base); });
    if (!c) return;
    c->state.listBase = base;
}

}  // extern "C"
