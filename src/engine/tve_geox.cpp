// Meshes: the ".geox" file and its text variant, mesh sets from "geox.list"
// with their texture keys, face and vertex normals, and immediate-mode drawing.
#include "engine/tve_geox.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "common/tve_log.h"
#include "platform/pf_dialog.h"
#include "platform/pf_files.h"

namespace {

using ext = long double;

constexpr size_t key_letters = 32;
// The binary layout: a header of two 32-bit counts (vertices, then faces), then 20 bytes per
// vertex (five floats) and 12 per face (three 32-bit indices).
constexpr int64_t geox_header_bytes = 8;
constexpr int64_t geox_vertex_bytes = 20;
constexpr int64_t geox_face_bytes = 12;

// Ends the run through fatal_error, with the file path and the fault in the message.
[[noreturn]] void corrupt_mesh(const std::string& path, const std::string& fault) {
    fatal_error("Corrupt mesh file \"" + path + "\": " + fault);
}

// Counts are checked before any size is derived from them. Zero passes and gives an empty mesh.
void check_counts(const std::string& path, int32_t vertex_count, int32_t face_count) {
    if (vertex_count < 0) corrupt_mesh(path, "negative vertex count " + std::to_string(vertex_count));
    if (face_count < 0) corrupt_mesh(path, "negative face count " + std::to_string(face_count));
}

std::string face_text(size_t face) { return "face " + std::to_string(face); }

// Only ASCII A to Z is changed; every other byte is kept as it is.
std::string lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The next line of at least one character; empty lines are skipped.
bool next_entry(TextReader& list, std::string& line) {
    while (!list.eof()) {
        line = list.read_line();
        if (!line.empty()) return true;
    }
    return false;
}

// The first of two passes over the list. geox_load_list sizes its arrays from this count, then
// reopens the list and reads exactly this many entries. For example, the lines "a.geox", "" and
// "b.textgeox" count as 2.
int32_t count_entries(const std::string& path) {
    TextReader list(path);
    int32_t count = 0;
    std::string line;
    while (next_entry(list, line)) ++count;
    return count;
}

// A cut or mistyped entry is reported with the list that named it; a binary
// mesh shows its dialog first, as geox_load does.
[[noreturn]] void missing_entry(const std::string& list_path, const std::string& path, bool text) {
    // Only a binary entry shows the dialog; a text entry goes straight to the error.
    if (!text) message_dialog("ERROR! " + path + " is not valid");
    io_error("cannot open", path, "no such mesh file, named by the mesh list \"" + list_path + "\"");
}

// Callers have already rejected negative counts, so the casts to size_t are exact. Every element
// starts value-initialised.
void reset_mesh(TGeoxData& mesh, int32_t vertex_count, int32_t face_count) {
    mesh.vertexCount = vertex_count;
    mesh.faceCount = face_count;
    mesh.vertices.assign(static_cast<size_t>(vertex_count), TGeoxVertex{});
    mesh.faces.assign(static_cast<size_t>(face_count), TGeoxFace{});
}

struct GlPoint {
    float x, y, z;
};

// A vertex in GL axes: the file's y is the GL's z.
GlPoint gl_point(const TGeoxVertex& v) { return {v.x, v.z, v.y}; }

// Each component is subtracted in extended precision and rounded to float.
GlPoint minus(const GlPoint& a, const GlPoint& b) {
    return {static_cast<float>(ext(a.x) - b.x), static_cast<float>(ext(a.y) - b.y),
            static_cast<float>(ext(a.z) - b.z)};
}

// The same y/z exchange as gl_point, so the drawn vertices agree with the normals computed from
// gl_point.
void emit_vertex(const TGeoxVertex& v) { glVertex3f(v.x, v.z, v.y); }

}  // namespace

// The key is the part before the first '.', or the whole name if there is none, keeping only the
// letters a to z. For example, "rock_02.geox" gives "rock"; digits, underscores and capitals are
// dropped.
std::string geox_filter_name(const std::string& name) {
    const std::string stem = name.substr(0, name.find('.'));
    std::string key;
    for (char c : stem)
        if (c >= 'a' && c <= 'z') key += c;
    log_write("created filtered name " + key);
    return key;
}

void geox_load_list(TGeoxScene& set, const std::string& folder, const std::string& list_name) {
    const std::string list_path = folder + list_name;
    // Counting first lets the meshes and keys be sized once, in list order.
    const int32_t count = count_entries(list_path);
    set.count = count;
    set.meshes.assign(static_cast<size_t>(count), TGeoxData{});
    set.filteredNames.assign(static_cast<size_t>(count), std::string());

    TextReader list(list_path);
    for (int32_t k = 0; k < count; ++k) {
        std::string line;
        // A list that yields fewer entries on this second read than were counted ends here.
        if (!next_entry(list, line)) io_error("cannot read", list_path, "Unexpected end of file");
        // The lower-cased line is used both to build the path and as the source of the key.
        line = lower_case(line);
        const std::string path = folder + line;
        // The text format is chosen when ".textgeox" appears anywhere in the entry.
        const bool text = line.find(".textgeox") != std::string::npos;
        if (!file_exists(path)) missing_entry(list_path, path, text);
        if (text)
            geox_load_text(set.meshes[k], path);
        else
            geox_load(set.meshes[k], path);
        const std::string key = geox_filter_name(line);
        set.filteredNames[k] = key.substr(0, key_letters);
        // With logging on, geox_filter_name runs a second time here, so each entry writes its
        // "created filtered name" line twice.
        log_write(set.filteredNames[k] + " of " + geox_filter_name(line) + " from " + line);
    }
}

void geox_load(TGeoxData& mesh, const std::string& path) {
    log_write(path);
    // The dialog does not stop the load; opening the file comes next.
    if (!file_exists(path)) message_dialog("ERROR! " + path + " is not valid");
    InputFile file(path);
    int32_t vertex_count = 0;
    int32_t face_count = 0;
    file.read_exact(&vertex_count, sizeof vertex_count);
    file.read_exact(&face_count, sizeof face_count);
    check_counts(path, vertex_count, face_count);
    // The size is computed in 64 bits, so no count below 2^31 can overflow it. For example, 3
    // vertices and 1 face need 8 + 60 + 12 = 80 bytes. A longer file is accepted, and its extra
    // bytes are not read.
    const int64_t needed = geox_header_bytes + geox_vertex_bytes * vertex_count + geox_face_bytes * face_count;
    const int64_t held = file.size();
    if (needed > held)
        corrupt_mesh(path, std::to_string(vertex_count) + " vertices and " + std::to_string(face_count) +
                               " faces need " + std::to_string(needed) + " bytes, the file holds " +
                               std::to_string(held));
    // The mesh is resized only after the size check has passed.
    reset_mesh(mesh, vertex_count, face_count);

    // The vertex block is read in one call, five floats per vertex in the order x, y, z, u, v.
    std::vector<float> vertex_data(static_cast<size_t>(vertex_count) * 5);
    file.read_exact(vertex_data.data(), vertex_data.size() * sizeof(float));
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const float* p = &vertex_data[i * 5];
        TGeoxVertex& v = mesh.vertices[i];
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        v.u = p[3];
        v.v = p[4];
    }

    std::vector<int32_t> face_data(static_cast<size_t>(face_count) * 3);
    file.read_exact(face_data.data(), face_data.size() * sizeof(int32_t));
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const int32_t* p = &face_data[i * 3];
        // Every corner must lie in [0, vertex_count). With 3 vertices, only indices 0 to 2 pass.
        for (int corner = 0; corner < 3; ++corner)
            if (p[corner] < 0 || p[corner] >= vertex_count)
                corrupt_mesh(path, face_text(i) + " names vertex " + std::to_string(p[corner]) + " of " +
                                       std::to_string(vertex_count));
        mesh.faces[i].a = p[0];
        mesh.faces[i].b = p[1];
        mesh.faces[i].c = p[2];
    }
}

// The two counts are each followed by a skipped rest of line. A vertex line gives five reals and
// then the rest of its line is skipped. Face indices are read as three integers with no line skip.
void geox_load_text(TGeoxData& mesh, const std::string& path) {
    TextReader text(path);
    const int32_t vertex_count = text.read_int();
    text.skip_line();
    const int32_t face_count = text.read_int();
    text.skip_line();
    check_counts(path, vertex_count, face_count);

    // Read before the arrays are sized, so a count the file cannot hold ends at
    // its end of file rather than in a huge allocation.
    std::vector<TGeoxVertex> vertices;
    for (int32_t i = 0; i < vertex_count; ++i) {
        TGeoxVertex v{};
        v.x = static_cast<float>(text.read_real());
        v.y = static_cast<float>(text.read_real());
        v.z = static_cast<float>(text.read_real());
        v.u = static_cast<float>(text.read_real());
        v.v = static_cast<float>(text.read_real());
        text.skip_line();
        vertices.push_back(v);
    }
    std::vector<TGeoxFace> faces;
    for (int32_t i = 0; i < face_count; ++i) {
        TGeoxFace f{};
        f.a = text.read_int();
        f.b = text.read_int();
        f.c = text.read_int();
        // Only the upper-bound fault shows the dialog before ending; a negative index ends without
        // one.
        if (f.a >= vertex_count || f.b >= vertex_count || f.c >= vertex_count) {
            message_dialog("CORRUPTED GEOX FILE!!!");
            corrupt_mesh(path, face_text(i) + " names a vertex not below the vertex count " +
                                   std::to_string(vertex_count));
        }
        if (f.a < 0 || f.b < 0 || f.c < 0) corrupt_mesh(path, face_text(i) + " names a negative vertex");
        faces.push_back(f);
    }
    // The mesh is replaced only once both arrays have been fully read.
    mesh.vertexCount = vertex_count;
    mesh.faceCount = face_count;
    mesh.vertices = std::move(vertices);
    mesh.faces = std::move(faces);
}

// The face normal is the cross product of (p2 - p1) and (p0 - p2) in GL axes, normalised. For
// example, p0 = (0,0,0), p1 = (1,0,0) and p2 = (0,1,0) give u = (-1,1,0) and v = (0,-1,0), so n =
// (0,0,1).
void geox_face_normals(TGeoxData& mesh) {
    for (TGeoxFace& f : mesh.faces) {
        const GlPoint p0 = gl_point(mesh.vertices[f.a]);
        const GlPoint p1 = gl_point(mesh.vertices[f.b]);
        const GlPoint p2 = gl_point(mesh.vertices[f.c]);
        const GlPoint u = minus(p2, p1);
        const GlPoint v = minus(p0, p2);
        f.nx = static_cast<float>(ext(u.y) * v.z - ext(u.z) * v.y);
        f.ny = static_cast<float>(ext(u.z) * v.x - ext(u.x) * v.z);
        f.nz = static_cast<float>(ext(u.x) * v.y - ext(u.y) * v.x);
        const float length =
            static_cast<float>(std::sqrt(ext(f.nx) * f.nx + ext(f.ny) * f.ny + ext(f.nz) * f.nz));
        // A degenerate face keeps its zero normal.
        if (length != 0) {
            f.nx = static_cast<float>(ext(f.nx) / length);
            f.ny = static_cast<float>(ext(f.ny) / length);
            f.nz = static_cast<float>(ext(f.nz) / length);
        }
    }
}

// Sums the stored face normals, so geox_face_normals must run first on the same faces.
void geox_vertex_normals(TGeoxData& mesh) {
    // Kept between calls: the water scenes run this every frame, and a frame
    // allocates nothing once the buffer has reached the largest mesh.
    static std::vector<int32_t> uses;
    // Counters are cleared on every call, since the buffer outlives the mesh it last served.
    uses.assign(mesh.vertices.size(), 0);
    for (TGeoxVertex& v : mesh.vertices) v.nx = v.ny = v.nz = 0;
    for (const TGeoxFace& f : mesh.faces) {
        for (int32_t index : {f.a, f.b, f.c}) {
            TGeoxVertex& v = mesh.vertices[index];
            v.nx = static_cast<float>(ext(v.nx) + f.nx);
            v.ny = static_cast<float>(ext(v.ny) + f.ny);
            v.nz = static_cast<float>(ext(v.nz) + f.nz);
            ++uses[index];
        }
    }
    // The plain mean of the face normals, not normalised again.
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        // A vertex that no face uses keeps the zero normal set above.
        if (uses[i] == 0) continue;
        TGeoxVertex& v = mesh.vertices[i];
        v.nx = static_cast<float>(ext(v.nx) / uses[i]);
        v.ny = static_cast<float>(ext(v.ny) / uses[i]);
        v.nz = static_cast<float>(ext(v.nz) / uses[i]);
    }
}

// Positions only; the three wrappers below differ only in which attributes geox_draw_flags sends.
void geox_draw(const TGeoxData& mesh) { geox_draw_flags(mesh, false, false, false); }

void geox_draw_smooth(const TGeoxData& mesh) { geox_draw_flags(mesh, false, false, true); }

void geox_draw_textured(const TGeoxData& mesh) { geox_draw_flags(mesh, true, false, false); }

// The face normal is sent once per triangle. The vertex normal and texture coordinate are set
// before each glVertex call, because the GL takes the current values at that call.
void geox_draw_flags(const TGeoxData& mesh, bool texcoords, bool face_normals, bool vertex_normals) {
    glBegin(GL_TRIANGLES);
        for (const TGeoxFace& f : mesh.faces) {
            if (face_normals) glNormal3f(f.nx, f.ny, f.nz);
            for (int32_t index : {f.a, f.b, f.c}) {
                const TGeoxVertex& v = mesh.vertices[index];
                if (vertex_normals) glNormal3f(v.nx, v.ny, v.nz);
                if (texcoords) glTexCoord2f(v.u, v.v);
                emit_vertex(v);
            }
        }
    glEnd();
}
