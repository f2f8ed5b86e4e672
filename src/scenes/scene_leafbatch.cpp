// The leaf step and the batch of one leaf kind. The step does on the
// processor what the GL's matrix stack does with the same calls, operation by
// operation in float, so a leaf's own matrix comes out with the bits the stack
// would build from the identity; the batch then puts the leaf mesh through it.
#include "scenes/scene_leafbatch.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "scenes/globaldata.h"

namespace {

struct TLeafVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// The batch of the kind being drawn; written by the leaf field only.
std::vector<TLeafVertex> batch_vertices;
std::vector<GLuint> batch_indices;
TLeafStep batch_step;
int32_t batch_leaves = 0;     // leaves in the buffers, not yet drawn
bool batch_coloured = false;  // a leaf of this kind set a colour: the buffers carry colours
bool batch_drew = false;      // a draw of this kind has sent vertices
std::array<float, 4> batch_colour{};  // the colour the last leaf set

constexpr double gl_pi = 3.14159265358979323846;

// The product of two affine matrices, as the stack forms it: row by row, each
// element summed from left to right in float.
void multiply_affine(TLeafMatrix& a, const TLeafMatrix& b) {
    for (int i = 0; i < 3; ++i) {
        const float ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        a[i] = ai0 * b[0] + ai1 * b[1] + ai2 * b[2];
        a[4 + i] = ai0 * b[4] + ai1 * b[5] + ai2 * b[6];
        a[8 + i] = ai0 * b[8] + ai1 * b[9] + ai2 * b[10];
        a[12 + i] = ai0 * b[12] + ai1 * b[13] + ai2 * b[14] + ai3;
    }
    a[3] = 0;
    a[7] = 0;
    a[11] = 0;
    a[15] = 1;
}

// The rotation matrix the stack builds: a turn about a main axis is written
// directly, any other axis is normalised first; an axis shorter than 1e-4
// leaves the matrix alone.
void rotate(TLeafMatrix& mat, float angle, float x, float y, float z) {
    const float s = std::sin(static_cast<float>(angle * gl_pi / 180.0));
    const float c = std::cos(static_cast<float>(angle * gl_pi / 180.0));
    TLeafMatrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const auto at = [&m](int row, int col) -> float& { return m[static_cast<size_t>(col * 4 + row)]; };
    if (x == 0 && y == 0 && z != 0) {
        at(0, 0) = c;
        at(1, 1) = c;
        at(0, 1) = z < 0 ? s : -s;
        at(1, 0) = z < 0 ? -s : s;
    } else if (x == 0 && y != 0 && z == 0) {
        at(0, 0) = c;
        at(2, 2) = c;
        at(0, 2) = y < 0 ? -s : s;
        at(2, 0) = y < 0 ? s : -s;
    } else if (x != 0 && y == 0 && z == 0) {
        at(1, 1) = c;
        at(2, 2) = c;
        at(1, 2) = x < 0 ? s : -s;
        at(2, 1) = x < 0 ? -s : s;
    } else {
        const float mag = std::sqrt(x * x + y * y + z * z);
        if (mag <= 1.0e-4f) return;
        x /= mag;
        y /= mag;
        z /= mag;
        const float xx = x * x, yy = y * y, zz = z * z;
        const float xy = x * y, yz = y * z, zx = z * x;
        const float xs = x * s, ys = y * s, zs = z * s;
        const float one_c = 1.0f - c;
        at(0, 0) = (one_c * xx) + c;
        at(0, 1) = (one_c * xy) - zs;
        at(0, 2) = (one_c * zx) + ys;
        at(1, 0) = (one_c * xy) + zs;
        at(1, 1) = (one_c * yy) + c;
        at(1, 2) = (one_c * yz) - xs;
        at(2, 0) = (one_c * zx) - ys;
        at(2, 1) = (one_c * yz) + xs;
        at(2, 2) = (one_c * zz) + c;
    }
    multiply_affine(mat, m);
}

// Draws what the buffers hold. The arrays are switched off and their
// pointers put back to the GL's defaults, so no client state outlives it.
void batch_flush() {
    if (batch_leaves == 0) return;
    const GLsizei count = static_cast<GLsizei>(static_cast<size_t>(batch_leaves) * mesh_leafsmall.faces.size() * 3);
    batch_leaves = 0;
    if (count == 0) return;
    constexpr GLsizei stride = sizeof(TLeafVertex);
    const TLeafVertex* first = batch_vertices.data();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &first->x);
    glTexCoordPointer(2, GL_FLOAT, stride, &first->u);
    if (batch_coloured) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, stride, &first->r);
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, batch_indices.data());
    if (batch_coloured) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glTexCoordPointer(4, GL_FLOAT, 0, nullptr);
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    batch_drew = true;
}

template <typename T>
void grow(std::vector<T>& v, size_t n) {
    if (v.size() < n) v.resize(n);
}

}  // namespace

void leaf_translate(TLeafStep& leaf, float x, float y, float z) {
    TLeafMatrix& m = leaf.m;
    m[12] = m[0] * x + m[4] * y + m[8] * z + m[12];
    m[13] = m[1] * x + m[5] * y + m[9] * z + m[13];
    m[14] = m[2] * x + m[6] * y + m[10] * z + m[14];
    m[15] = m[3] * x + m[7] * y + m[11] * z + m[15];
}

void leaf_rotate(TLeafStep& leaf, float angle, float x, float y, float z) {
    // A turn by 0 leaves the stack untouched.
    if (angle != 0) rotate(leaf.m, angle, x, y, z);
}

void leaf_scale(TLeafStep& leaf, float x, float y, float z) {
    TLeafMatrix& m = leaf.m;
    for (size_t k = 0; k < 4; ++k) {
        m[k] *= x;
        m[4 + k] *= y;
        m[8 + k] *= z;
    }
}

void leaf_colour(TLeafStep& leaf, float r, float g, float b, float a) {
    leaf.coloured = true;
    leaf.colour = {r, g, b, a};
}

void leaf_batch_begin(int32_t leaves) {
    const size_t n = static_cast<size_t>(leaves > 0 ? leaves : 0);
    grow(batch_vertices, n * mesh_leafsmall.vertices.size());
    grow(batch_indices, n * mesh_leafsmall.faces.size() * 3);
    batch_leaves = 0;
    batch_coloured = false;
    batch_drew = false;
}

TLeafStep& leaf_batch_next() {
    batch_step = TLeafStep{};
    return batch_step;
}

void leaf_batch_add() {
    const TLeafStep& leaf = batch_step;
    if (leaf.coloured) {
        // The leaves before this one drew with the colour that was current.
        if (!batch_coloured) batch_flush();
        batch_coloured = true;
        batch_colour = leaf.colour;
    }
    const TGeoxData& mesh = mesh_leafsmall;
    // The arrays themselves, as the leaf list was compiled from them.
    const size_t vertex_count = mesh.vertices.size();
    const size_t index_count = mesh.faces.size() * 3;
    // begin made room for every leaf of the kind.
    const size_t first = static_cast<size_t>(batch_leaves) * vertex_count;

    const TLeafMatrix& m = leaf.m;
    const std::array<float, 4>& c = batch_colour;
    for (size_t k = 0; k < vertex_count; ++k) {
        const TGeoxVertex& v = mesh.vertices[k];
        // The file's y is the GL's z.
        const float x = v.x, y = v.z, z = v.y;
        TLeafVertex& out = batch_vertices[first + k];
        out.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        out.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        out.z = m[2] * x + m[6] * y + m[10] * z + m[14];
        out.u = v.u;
        out.v = v.v;
        out.r = c[0];
        out.g = c[1];
        out.b = c[2];
        out.a = c[3];
    }
    GLuint* index = batch_indices.data() + static_cast<size_t>(batch_leaves) * index_count;
    const GLuint base = static_cast<GLuint>(first);
    for (const TGeoxFace& f : mesh.faces) {
        *index++ = base + static_cast<GLuint>(f.a);
        *index++ = base + static_cast<GLuint>(f.b);
        *index++ = base + static_cast<GLuint>(f.c);
    }
    ++batch_leaves;
}

void leaf_batch_end() {
    batch_flush();
    const TGeoxData& mesh = mesh_leafsmall;
    if (batch_drew) {
        // The leaf list leaves the attributes of its last corner current.
        const TGeoxVertex& last = mesh.vertices[static_cast<size_t>(mesh.faces.back().c)];
        glNormal3f(last.nx, last.ny, last.nz);
        glTexCoord2f(last.u, last.v);
    }
    if (batch_coloured) glColor4f(batch_colour[0], batch_colour[1], batch_colour[2], batch_colour[3]);
}
