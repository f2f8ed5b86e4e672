// The INI reader of the texture lists: "[section]" and "key=value" lines,
// names compared without regard to case, ';' comment lines.
#include "platform/pf_ini.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/pf_files.h"

namespace {

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string read_whole_file(const std::string& path) {
    InputFile file(path);
    std::string text;
    char block[4096];
    while (size_t got = file.read_some(block, sizeof block)) text.append(block, got);
    return text;
}

bool all_digits(const std::string& text, size_t from, bool hex) {
    if (from >= text.size()) return false;
    for (size_t i = from; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!(hex ? std::isxdigit(c) : std::isdigit(c))) return false;
    }
    return true;
}

// "0x" hexadecimal takes up to 32 bits as they come (0xFFFFFFFF is -1);
// decimal must fit a signed 32-bit value. Anything else is 0.
int32_t parse_integer(const std::string& text) {
    errno = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!all_digits(text, 2, true)) return 0;
        unsigned long long value = std::strtoull(text.c_str() + 2, nullptr, 16);
        if (errno == ERANGE || value > UINT32_MAX) return 0;
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    if (!all_digits(text, !text.empty() && text[0] == '-' ? 1 : 0, false)) return 0;
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

// Lines before the first section and lines without '=' belong to nothing;
// they are only counted, so that the user can be told.
IniFile::IniFile(const std::string& path) {
    if (!file_exists(path)) return;
    std::string text = read_whole_file(path);
    // Editors that save UTF-8 may put a byte-order mark before the first section.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    Section* current = nullptr;
    size_t pos = 0;
    for (int32_t number = 1; pos < text.size(); ++number) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            sections_.push_back({trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
            current = &sections_.back();
            if (close == std::string::npos) note_unreadable(number, line, "a section header without ']'");
            else if (current->name.empty()) note_unreadable(number, line, "a section header without a name");
            continue;
        }
        size_t equals = line.find('=');
        std::string key = equals == std::string::npos ? "" : trim(line.substr(0, equals));
        if (key.empty())
            note_unreadable(number, line, "neither a section header nor a key");
        else if (!current)
            note_unreadable(number, line, "a key before the first section");
        else
            current->keys.emplace_back(key, trim(line.substr(equals + 1)));
    }
}

void IniFile::note_unreadable(int32_t line, const std::string& text, const char* reason) {
    if (unreadable_.lines++ > 0) return;
    unreadable_.first_line = line;
    unreadable_.first_text = text;
    unreadable_.first_reason = reason;
}

// A section given twice exists when any of its copies holds a key.
const IniFile::Section* IniFile::find_section(const std::string& name) const {
    std::string wanted = trim(name);
    for (const Section& s : sections_)
        if (!s.keys.empty() && same_name(s.name, wanted)) return &s;
    return nullptr;
}

// The value in the first section of that name that holds the key; within a
// section the first line of the key wins.
const std::string* IniFile::find_value(const std::string& section, const std::string& key) const {
    std::string wanted_section = trim(section);
    std::string wanted_key = trim(key);
    for (const Section& s : sections_) {
        if (!same_name(s.name, wanted_section)) continue;
        for (const auto& entry : s.keys)
            if (same_name(entry.first, wanted_key)) return &entry.second;
    }
    return nullptr;
}

bool IniFile::section_exists(const std::string& section) const { return find_section(section) != nullptr; }

std::string IniFile::read_string(const std::string& section, const std::string& key,
                                 const std::string& fallback) const {
    const std::string* value = find_value(section, key);
    return value ? *value : fallback;
}

int32_t IniFile::read_integer(const std::string& section, const std::string& key, int32_t fallback) const {
    const std::string* value = find_value(section, key);
    return value ? parse_integer(*value) : fallback;
}
