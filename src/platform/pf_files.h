// The runtime's file and text routines: path mapping onto a case-sensitive file
// system, binary and text files, and the one fatal error every failure ends in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

// Prints one line to standard error and ends the process with exit code 1.
// In the fuzz build (TMVL_CATCHABLE_FATAL) it throws FatalError with that line
// instead, so that a fuzz target can tell a clean refusal from a crash; the
// show itself never catches it.
[[noreturn]] void fatal_error(const std::string& message);

#ifdef TMVL_CATCHABLE_FATAL
struct FatalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
#endif

// The runtime's input/output error: names the operation, the path as the
// program wrote it, the path it reached and the system's reason, e.g.
//   I/O error: cannot open "data\sphere1.camera" (data/sphere1.camera): No such file or directory
[[noreturn]] void io_error(const std::string& operation, const std::string& path, const std::string& reason);

// Maps a path as the program writes it ("Data\yard\textures.ini") onto the
// file system: backslashes become '/', and each component is looked up in its
// directory, an exact match first, then one that differs only in letter case.
// Components that match nothing are kept as written.
std::string path_resolve(const std::string& path);

bool file_exists(const std::string& path);

// What a failed file operation went through, as the input/output error says
// it: the operation, the path as written, the path it reached, the reason.
std::string io_failure(const std::string& operation, const std::string& path, const std::string& reason);

// Creates or replaces the file and writes the block. Returns "" when it is
// written, else what failed, as io_failure gives it; nothing ends the program.
[[nodiscard]] std::string file_write_all(const std::string& path, const void* data, size_t size);

// Appends a line (ended by CR LF) to a text file, creating it when missing.
void text_append_line(const std::string& path, const std::string& line);

// An existing file opened for reading in binary.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int64_t size();
    // Reads up to size bytes; returns the number read (0 at the end).
    size_t read_some(void* data, size_t size);
    // Reads exactly size bytes or ends the program with the input/output error.
    void read_exact(void* data, size_t size);
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// A text file read as the runtime reads one: lines, and numbers separated by
// blanks, tabs or line ends. A number that is missing or malformed is the
// input/output error.
class TextReader {
public:
    explicit TextReader(const std::string& path);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    bool eof();
    // Reads the rest of the current line without its end (LF or CR LF).
    std::string read_line();
    // Skips the rest of the current line, its end included.
    void skip_line();
    int32_t read_int();
    long double read_real();
    const std::string& path() const { return path_; }

private:
    std::string next_token(const char* what);
    std::string path_;
    std::FILE* file_ = nullptr;
};
