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

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
    };
    const Section* find_section(const std::string& name) const;
    const std::string* find_value(const std::string& section, const std::string& key) const;
    std::vector<Section> sections_;
};
