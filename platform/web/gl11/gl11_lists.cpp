// Display lists: glNewList records the calls that follow as
// commands (draws keep their vertices in WebGL buffers), glCallList and
// glCallLists replay them against the state of the moment.
#include "platform/web/gl11/gl11_state.h"

namespace gl11 {
namespace {

void CallList(Gl11Context* c, GLuint list) {
    auto found = c->lists.find(list);
    if (found == c->lists.end() || c->callDepth >= maxListNesting) return;
    c->callDepth++;
    // Nested calls only add entries to the map, which keeps this reference valid.
    const std::vector<ListCommand>& commands = found->second;
    for (size_t i = 0; i < commands.size(); ++i) commands[i].run();
    c->callDepth--;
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

void FreeListCommands(Gl11Context* c, std::vector<ListCommand>& commands) {
    for (ListCommand& command : commands) {
        if (!command.buffer) continue;
        emscripten_glDeleteBuffers(1, &command.buffer);
        // A later buffer may get the same name: forget what pointed here.
        if (c->arrayBuffer == command.buffer) c->arrayBuffer = 0;
        for (GLuint& b : c->attributeBuffer) {
            if (b == command.buffer) b = 0;
        }
    }
    commands.clear();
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
        FreeListCommands(c, found->second);
        c->lists.erase(found);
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
    c->compiling.clear();
}

void glEndList() {
    Gl11Context* c = CurrentContext();
    if (!c) return;
    if (!Compiling(c)) return SetError(c, GL_INVALID_OPERATION);
    std::vector<ListCommand>& slot = c->lists[c->compilingList];
    FreeListCommands(c, slot);
    slot = std::move(c->compiling);
    c->compiling.clear();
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
    for (GLuint name : names) CallList(c, c->state.listBase + name);
}

void glListBase(GLuint base) {
    Gl11Context* c = ContextToRunIn([base] { glListBase(base); });
    if (!c) return;
    c->state.listBase = base;
}

}  // extern "C"
