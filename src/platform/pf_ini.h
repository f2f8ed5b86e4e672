// A reader of INI files as the texture lists use them: sections and keys are
// matched without regard to case, and a section exists only if it holds a key.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class IniFile {
public:
    // A missing file reads as one without sections.
    explicit IniFile(const std::string& path);

    bool section_exists(const std::string& section) const;
    std::string read_string(const std::string& section, const std::string& key,
                            const std::string& fallback) const;
    // Decimal or 0x-prefixed hexadecimal; a value that is not a number reads as 0.
    int32_t read_integer(const std::string& section, const std::string& key, int32_t fallback) const;

    // The lines the reader could not make sense of: a section header without
    // its closing bracket (still taken as that section) or with no name, a
    // key before the first section, a line that is neither a header nor a
    // key. The first such line (numbered from 1, as it stands, trimmed) and
    // how many there are; lines is 0 when every line was read.
    struct Unreadable {
        int32_t lines = 0;
        int32_t first_line = 0;
        std::string first_text;
        std::string first_reason;
    };
    const Unreadable& unreadable() const { return unreadable_; }

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const Section* find_section(const std::string& name) const;
    const std::string* find_value(const std::string& section, const std::string& key) const;
    void note_unreadable(int32_t line, const std::string& text, const char* reason);
    std::vector<Section> sections_;
    Unreadable unreadable_;
};
