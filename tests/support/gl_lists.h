// Deletes, at the end of a scope, every display list made inside it, so that
// loads which keep their lists for the life of the context leave no memory
// behind in a test program.
#pragma once

#include <GL/gl.h>

class ScopedDisplayLists {
public:
    ScopedDisplayLists() : first_(glGenLists(1)) { glDeleteLists(first_, 1); }
    ~ScopedDisplayLists() {
        // The GL hands out names above the highest in use, so the next free
        // name ends the range this scope made.
        const GLuint end = glGenLists(1);
        if (end > first_) glDeleteLists(first_, static_cast<GLsizei>(end - first_ + 1));
        glFinish();
    }
    ScopedDisplayLists(const ScopedDisplayLists&) = delete;
    ScopedDisplayLists& operator=(const ScopedDisplayLists&) = delete;

private:
    GLuint first_;
};
