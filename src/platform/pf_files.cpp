// The runtime's file and text routines over stdio, with path mapping.
#include "platform/pf_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Only the fuzz build throws. Every other build prints the line, flushes it and exits with code 1,
// so nothing after a call ever runs.
void fatal_error(const std::string& message) {
#ifdef TMVL_CATCHABLE_FATAL
    throw FatalError(message);
#else
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::exit(1);
#endif
}

// The message names both the path as written and the path_resolve result, so a case-mapping miss
// shows in the message.
std::string io_failure(const std::string& operation, const std::string& path, const std::string& reason) {
    return operation + " \"" + path + "\" (" + path_resolve(path) + "): " + reason;
}

void io_error(const std::string& operation, const std::string& path, const std::string& reason) {
    fatal_error("I/O error: " + io_failure(operation, path, reason));
}

namespace {

// Reads errno at the moment of the call, so callers must not run anything that could change errno
// before it (see the saved errno in text_append_line).
[[noreturn]] void io_error_errno(const std::string& operation, const std::string& path) {
    io_error(operation, path, std::strerror(errno));
}

// An empty path stands for the current directory, as the relative paths built by path_resolve
// start empty.
bool is_directory(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of dir named like component: the exact name when it exists, else
// the first one equal but for letter case, else the component unchanged.
std::string match_component(const std::string& dir, const std::string& component) {
    std::string probe = dir.empty() ? component : dir + "/" + component;
    struct stat st;
    // The exact name is tried first, which avoids scanning the directory whenever the case is
    // already right.
    if (stat(probe.c_str(), &st) == 0) return component;
    // An unreadable directory leaves the component as written, and the later open then fails with
    // the system's reason.
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return component;
    std::string found = component;
    // readdir returns entries in the directory's own order, so with two case variants the one
    // listed first wins.
    while (dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, component.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

// For example, "Data\Yard\x.ini" becomes "Data/Yard/x.ini". If only "data/yard/x.ini" exists,
// "Data" is matched in "." as "data", then "Yard" in "data" as "yard", and "x.ini" is kept.
std::string path_resolve(const std::string& path) {
    std::string unix_path = path;
    for (char& c : unix_path)
        if (c == '\\') c = '/';

    std::string result;
    size_t pos = 0;
    // A leading slash keeps the path absolute. Every other path is resolved relative to the
    // current directory.
    if (!unix_path.empty() && unix_path[0] == '/') {
        result = "/";
        pos = 1;
    }
    // Uses <= so the text after the last slash is handled too, after which pos passes the end.
    // Empty components from "//" or a trailing slash are dropped.
    while (pos <= unix_path.size()) {
        size_t slash = unix_path.find('/', pos);
        if (slash == std::string::npos) slash = unix_path.size();
        std::string component = unix_path.substr(pos, slash - pos);
        pos = slash + 1;
        if (component.empty()) continue;
        std::string dir = result == "/" ? "/" : result;
        // "." and ".." are kept as written. Once an earlier component failed to resolve to a
        // directory, later ones are not looked up.
        std::string name = (component == "." || component == "..") ? component
                           : (dir.empty() || is_directory(dir)) ? match_component(dir, component)
                                                                : component;
        // Avoids a double slash after the root or a leading slash on relative paths.
        if (result.empty() || result == "/")
            result += name;
        else
            result += "/" + name;
    }
    return result;
}

bool file_exists(const std::string& path) {
    struct stat st;
    // Only regular files count, so a directory of that name reads as missing.
    return stat(path_resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string file_write_all(const std::string& path, const void* data, size_t size) {
    std::FILE* f = std::fopen(path_resolve(path).c_str(), "wb");
    if (!f) return io_failure("cannot create", path, std::strerror(errno));
    // A size of 0 skips fwrite, leaving an empty file.
    if (size && std::fwrite(data, 1, size, f) != size) {
        // The message is built before fclose, so the reason is the write's errno and not the
        // close's.
        const std::string failed = io_failure("cannot write", path, std::strerror(errno));
        std::fclose(f);
        return failed;
    }
    if (std::fclose(f) != 0) return io_failure("cannot close", path, std::strerror(errno));
    return "";
}

void text_append_line(const std::string& path, const std::string& line) {
    std::FILE* f = std::fopen(path_resolve(path).c_str(), "ab");
    if (!f) io_error_errno("cannot open for appending", path);
    // Ends every line with CR LF, whatever the platform.
    std::string text = line + "\r\n";
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        // fclose may change errno, so the write's errno is restored for the message.
        int saved = errno;
        std::fclose(f);
        errno = saved;
        io_error_errno("cannot write", path);
    }
    if (std::fclose(f) != 0) io_error_errno("cannot close", path);
}

InputFile::InputFile(const std::string& path) : path_(path) {
    std::string resolved = path_resolve(path);
    // A directory is refused here with its own reason rather than left to fopen.
    if (is_directory(resolved)) io_error("cannot open", path, "Is a directory");
    file_ = std::fopen(resolved.c_str(), "rb");
    if (!file_) io_error_errno("cannot open", path);
}

InputFile::~InputFile() {
    if (file_) std::fclose(file_);
}

int64_t InputFile::size() {
    struct stat st;
    // The size comes from the open file, not from the path, so it belongs to the file actually
    // being read.
    if (fstat(fileno(file_), &st) != 0) io_error_errno("cannot take the size of", path_);
    return static_cast<int64_t>(st.st_size);
}

size_t InputFile::read_some(void* data, size_t size) {
    size_t got = std::fread(data, 1, size, file_);
    // A short count without an error flag means end of file and is returned as it is; only a
    // stream error ends the program.
    if (got < size && std::ferror(file_)) io_error_errno("cannot read", path_);
    return got;
}

void InputFile::read_exact(void* data, size_t size) {
    // Any short read counts as end of file, even when some bytes were read.
    if (read_some(data, size) != size) io_error("cannot read", path_, "Unexpected end of file");
}

TextReader::TextReader(const std::string& path) : path_(path) {
    std::string resolved = path_resolve(path);
    if (is_directory(resolved)) io_error("cannot open", path, "Is a directory");
    file_ = std::fopen(resolved.c_str(), "rb");
    if (!file_) io_error_errno("cannot open", path);
}

TextReader::~TextReader() {
    if (file_) std::fclose(file_);
}

bool TextReader::eof() {
    // Peeks one character and pushes it back, so an empty remainder reads as true without
    // consuming anything.
    int c = std::fgetc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

std::string TextReader::read_line() {
    std::string line;
    int c;
    while ((c = std::fgetc(file_)) != EOF && c != '\n') line += static_cast<char>(c);
    if (std::ferror(file_)) io_error_errno("cannot read", path_);
    // Removes only one trailing CR, so CR LF and LF endings read alike.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void TextReader::skip_line() { read_line(); }

std::string TextReader::next_token(const char* what) {
    int c;
    do {
        c = std::fgetc(file_);
    } while (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    if (c == EOF) io_error("cannot read", path_, std::string("Unexpected end of file where ") + what + " was expected");
    std::string token;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        token += static_cast<char>(c);
        c = std::fgetc(file_);
    }
    // Pushes back the delimiter, so a following read_line sees the end of the number's own line.
    if (c != EOF) std::ungetc(c, file_);
    return token;
}

int32_t TextReader::read_int() {
    std::string token = next_token("an integer");
    // Clears errno first so an ERANGE left by an earlier call is not taken for this one.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(token.c_str(), &end, 10);
    // Refuses "" or "x" (no digits), "12a" (trailing text), values strtoll reports out of range,
    // and values beyond int32_t such as "3000000000".
    if (end == token.c_str() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        io_error("cannot read", path_, "\"" + token + "\" is not an integer");
    return static_cast<int32_t>(value);
}

long double TextReader::read_real() {
    std::string token = next_token("a number");
    char* end = nullptr;
    // strtold follows the C locale, whose decimal point is '.', as the files write it.
    long double value = std::strtold(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0') io_error("cannot read", path_, "\"" + token + "\" is not a number");
    return value;
}
