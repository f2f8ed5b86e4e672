// The GL state a drawing routine can leave behind, read back value by value
// with glGet, so that two ways of drawing the same thing can be shown to
// leave the same state.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Named values in the order they were added; two states are compared index by index, so both must
// be built by the same sequence of calls, as every gl_state() call is.
struct GlState {
    std::vector<std::pair<std::string, double>> values;

    void add(const std::string& name, double v) { values.emplace_back(name, v); }
    void floats(const std::string& name, GLenum what, int n) {
        // The buffer holds exactly n values, so n must be the count the GL writes for `what` (16
        // for a matrix, 4 for a colour); a smaller n lets glGetFloatv write past its end.
        std::vector<GLfloat> f(static_cast<size_t>(n));
        glGetFloatv(what, f.data());
        for (int k = 0; k < n; ++k) add(name + "[" + std::to_string(k) + "]", f[static_cast<size_t>(k)]);
    }
    void ints(const std::string& name, GLenum what, int n = 1) {
        std::vector<GLint> v(static_cast<size_t>(n));
        glGetIntegerv(what, v.data());
        // A single value keeps the bare name, while several get an index, as in "viewport[0]" to
        // "viewport[3]"; floats() indexes even one value, giving "fog start[0]".
        for (int k = 0; k < n; ++k) add(n == 1 ? name : name + "[" + std::to_string(k) + "]", v[static_cast<size_t>(k)]);
    }
    // glIsEnabled gives GL_TRUE or GL_FALSE, stored as 1 or 0.
    void enabled(const std::string& name, GLenum what) { add(name, glIsEnabled(what)); }
    void pointer(const std::string& name, GLenum what) {
        GLvoid* p = nullptr;
        glGetPointerv(what, &p);
        // The address is kept as a number, so two states agree only when the array points at the
        // same place.
        add(name, static_cast<double>(reinterpret_cast<uintptr_t>(p)));
    }
};

// Needs a current context; every capture runs the same queries in the same order, so entry k names
// the same quantity in any two captures.
inline GlState gl_state() {
    GlState s;
    s.floats("current colour", GL_CURRENT_COLOR, 4);
    s.floats("current texture coordinate", GL_CURRENT_TEXTURE_COORDS, 4);
    s.floats("current normal", GL_CURRENT_NORMAL, 3);
    const std::pair<const char*, GLenum> switches[] = {
        {"alpha test", GL_ALPHA_TEST}, {"blend", GL_BLEND},         {"depth test", GL_DEPTH_TEST},
        {"fog", GL_FOG},               {"texture 2D", GL_TEXTURE_2D}, {"cull face", GL_CULL_FACE},
        {"texture gen s", GL_TEXTURE_GEN_S}, {"texture gen t", GL_TEXTURE_GEN_T}, {"lighting", GL_LIGHTING},
        {"scissor test", GL_SCISSOR_TEST}, {"vertex array", GL_VERTEX_ARRAY}, {"colour array", GL_COLOR_ARRAY},
        {"texture coordinate array", GL_TEXTURE_COORD_ARRAY}, {"normal array", GL_NORMAL_ARRAY},
    };
    for (const auto& [name, what] : switches) s.enabled(name, what);
    s.pointer("vertex array pointer", GL_VERTEX_ARRAY_POINTER);
    s.pointer("colour array pointer", GL_COLOR_ARRAY_POINTER);
    s.pointer("texture coordinate array pointer", GL_TEXTURE_COORD_ARRAY_POINTER);
    const std::pair<const char*, GLenum> numbers[] = {
        {"vertex array size", GL_VERTEX_ARRAY_SIZE},     {"vertex array type", GL_VERTEX_ARRAY_TYPE},
        {"vertex array stride", GL_VERTEX_ARRAY_STRIDE}, {"colour array size", GL_COLOR_ARRAY_SIZE},
        {"colour array type", GL_COLOR_ARRAY_TYPE},      {"colour array stride", GL_COLOR_ARRAY_STRIDE},
        {"texture coordinate array size", GL_TEXTURE_COORD_ARRAY_SIZE},
        {"texture coordinate array type", GL_TEXTURE_COORD_ARRAY_TYPE},
        {"texture coordinate array stride", GL_TEXTURE_COORD_ARRAY_STRIDE},
        {"alpha function", GL_ALPHA_TEST_FUNC},          {"blend source", GL_BLEND_SRC},
        {"blend destination", GL_BLEND_DST},             {"depth function", GL_DEPTH_FUNC},
        {"depth writes", GL_DEPTH_WRITEMASK},            {"bound texture", GL_TEXTURE_BINDING_2D},
        {"matrix mode", GL_MATRIX_MODE},                 {"modelview depth", GL_MODELVIEW_STACK_DEPTH},
        {"projection depth", GL_PROJECTION_STACK_DEPTH}, {"fog mode", GL_FOG_MODE},
        {"shade model", GL_SHADE_MODEL},                 {"front face", GL_FRONT_FACE},
        {"cull face mode", GL_CULL_FACE_MODE},           {"render mode", GL_RENDER_MODE},
        {"client attribute depth", GL_CLIENT_ATTRIB_STACK_DEPTH},
    };
    // Each of these is read as one integer through ints()' default count of 1.
    for (const auto& [name, what] : numbers) s.ints(name, what);
    s.floats("alpha reference", GL_ALPHA_TEST_REF, 1);
    s.floats("fog start", GL_FOG_START, 1);
    s.floats("fog end", GL_FOG_END, 1);
    s.floats("fog colour", GL_FOG_COLOR, 4);
    // Each matrix adds 16 entries in the column-major order glGetFloatv returns.
    s.floats("modelview", GL_MODELVIEW_MATRIX, 16);
    s.floats("projection", GL_PROJECTION_MATRIX, 16);
    s.floats("texture matrix", GL_TEXTURE_MATRIX, 16);
    s.floats("clear colour", GL_COLOR_CLEAR_VALUE, 4);
    s.ints("viewport", GL_VIEWPORT, 4);
    s.ints("scissor box", GL_SCISSOR_BOX, 4);
    // The four write-mask booleans come back as 0 or 1.
    s.ints("colour mask", GL_COLOR_WRITEMASK, 4);
    s.ints("polygon mode", GL_POLYGON_MODE, 2);
    return s;
}

// The names whose values differ, with both values; empty when the states agree.
inline std::string gl_state_differences(const GlState& a, const GlState& b) {
    std::string out;
    // Stops at the shorter list; captures from gl_state() have equal lengths, and names are taken
    // from `a`.
    for (size_t k = 0; k < a.values.size() && k < b.values.size(); ++k) {
        const double x = a.values[k].second, y = b.values[k].second;
        // Bit patterns are compared, not values, so 0.0 against -0.0 is reported as a difference
        // and a NaN matches itself.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            out += a.values[k].first + ": " + std::to_string(x) + " against " + std::to_string(y) + "\n";
    }
    return out;
}
