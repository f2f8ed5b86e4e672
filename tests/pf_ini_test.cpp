// Tests of the INI reader as the texture lists use it.
#include "platform/pf_ini.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Mixed line ends, blanks around names and values, comments, an empty section,
// a section given twice, and lines that belong to no section.
const char* const texture_list =
    "orphan=1\r\n"
    "; a comment line\r\n"
    "[Texture0]\r\n"
    " Name = Sky \r\n"
    "\tfilename\t=\tsky.jpg\t\n"
    "  ;filter=9\n"
    "not a key line\n"
    "FILTER=0x1F\r\n"
    "name=ignored, the first one counts\r\n"
    "[texture1]\r\n"
    "\r\n"
    "[ texture2 ]\n"
    "filter=abc\n"
    "neg=-12\n"
    "big=99999999999\n"
    "hexneg=0xFFFFFFFF\n"
    "hexbig=0x100000000\n"
    "empty=\n"
    "mixed=12abc\n"
    "bare=0x\n"
    "minushex=-0x10\n"
    "plus=+5\n"
    "min=-2147483648\n"
    "under=-2147483649\n"
    "max=2147483647\n"
    "url=a=b\n"
    "[TEXTURE0]\n"
    "name=second copy\n"
    "extra=7";

// Every test reads the same list, found through the mapped path Data/Yard/Textures.ini.
class IniTest : public ::testing::Test {
protected:
    IniTest() : chdir_(dir_.path()) { write_text(dir_.file("Data/Yard/Textures.ini"), texture_list); }
    ScopedTempDir dir_;
    ScopedChdir chdir_;
};

TEST_F(IniTest, SectionsCountOnlyWithKeys) {
    IniFile ini("data\\yard\\textures.ini");
    struct Case {
        const char* section;
        bool exists;
    };
    const Case cases[] = {
        {"texture0", true}, {"TEXTURE0", true}, {" texture0 ", true}, {"texture1", false},
        {"texture2", true}, {"texture3", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ini.section_exists(c.section), c.exists) << '"' << c.section << '"';
}

TEST_F(IniTest, ReadStringMatchesWithoutCaseAndTrims) {
    IniFile ini("data\\yard\\textures.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"texture0", "name", "Sky"},
        {"Texture0", "FILENAME", "sky.jpg"},   // blanks and tabs around both
        {" texture0 ", " NAME ", "Sky"},       // the names asked for are trimmed too
        {"texture0", "filenamealpha", "@@@"},  // absent: the fallback
        {"texture0", "extra", "7"},            // held only by the second copy of the section
        {"texture2", "empty", ""},             // present but empty: not the fallback
        {"texture2", "url", "a=b"},
        {"texture1", "name", "@@@"},
        {"", "orphan", "@@@"},                 // lines before any section belong to nothing
        {"texture0", ";filter", "@@@"},
        {"texture0", "not a key line", "@@@"},
    };
    // The fallback is returned only when the key or the section is absent, never for an empty
    // value. Only the first = splits the key from the value, so "url" gives "a=b".
    for (const Case& c : cases)
        EXPECT_EQ(ini.read_string(c.section, c.key, "@@@"), c.expected) << c.section << " / " << c.key;
}

TEST_F(IniTest, ReadIntegerParsesDecimalAndHexOrGivesZero) {
    IniFile ini("data\\yard\\textures.ini");
    struct Case {
        const char* section;
        const char* key;
        int32_t expected;
    };
    // 0x1F gives 31, and 0xFFFFFFFF wraps to -1. Values beyond 32 bits, signed hex, a leading
    // plus, a bare 0x, trailing letters and empty values all give 0, not the 555 fallback.
    const Case cases[] = {
        {"texture0", "filter", 31},      {"texture2", "neg", -12},     {"texture2", "hexneg", -1},
        {"texture0", "extra", 7},        {"texture2", "filter", 0},    {"texture2", "big", 0},
        {"texture2", "hexbig", 0},       {"texture2", "empty", 0},     {"texture2", "mixed", 0},
        {"texture2", "bare", 0},         {"texture2", "minushex", 0},  {"texture2", "plus", 0},
        {"texture2", "min", INT32_MIN},  {"texture2", "max", INT32_MAX}, {"texture2", "under", 0},
        {"texture2", "absent", 555},     {"texture9", "filter", 555},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.read_integer(c.section, c.key, 555), c.expected) << c.section << " / " << c.key;
}

// A missing file is not an error: every lookup gives its fallback.
TEST_F(IniTest, MissingFileReadsAsEmpty) {
    IniFile ini("data\\nowhere\\textures.ini");
    EXPECT_FALSE(ini.section_exists("texture0"));
    EXPECT_EQ(ini.read_string("texture0", "name", "noname"), "noname");
    EXPECT_EQ(ini.read_integer("texture0", "filter", -3), -3);
}

TEST_F(IniTest, LastLineWithoutEndAndSectionWithoutBracketEnd) {
    // The unclosed header still opens texture5, and the last line is read without a line end.
    write_text(dir_.file("short.ini"), "[texture5\nname=x\r\nfilter=2");
    IniFile ini("short.ini");
    EXPECT_TRUE(ini.section_exists("texture5"));
    EXPECT_EQ(ini.read_integer("texture5", "filter", 0), 2);
}

// The lines that belong to nothing are counted from the first, so that a
// damaged list can be told apart from one that is merely short.
TEST_F(IniTest, UnreadableLinesAreCountedAndTheFirstIsKept) {
    struct Case {
        std::string text;
        int32_t lines, first_line;
        const char* first_text;
        const char* first_reason;
    };
    const Case cases[] = {
        {texture_list, 2, 1, "orphan=1", "a key before the first section"},
        {"", 0, 0, "", ""},
        {"; comment\r\n\r\n  \t\n[texture0]\nname=a\n", 0, 0, "", ""},
        {"[texture0]\nname=a\n[texture1\nname=b\n", 1, 3, "[texture1", "a section header without ']'"},
        {"[texture0]\r\nname=a\r\n texture1] \r\nname=b\r\n", 1, 3, "texture1]", "neither a section header nor a key"},
        {"[ ]\nname=x\n", 1, 1, "[ ]", "a section header without a name"},
        {"[texture0]\n = no key\n\n{texture1}\n", 2, 2, "= no key", "neither a section header nor a key"},
        {"\xEF\xBB\xBFname=x\n[texture0]\n", 1, 1, "name=x", "a key before the first section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(dir_.file("list.ini"), c.text);
        const IniFile ini("list.ini");
        EXPECT_EQ(ini.unreadable().lines, c.lines);
        EXPECT_EQ(ini.unreadable().first_line, c.first_line);
        EXPECT_EQ(ini.unreadable().first_text, c.first_text);
        EXPECT_EQ(ini.unreadable().first_reason, c.first_reason);
    }
}

// Saved as UTF-8 with a byte-order mark, the first section must not be lost.
TEST_F(IniTest, LeadingByteOrderMarkIsSkipped) {
    // A file holding only the mark reads as empty, with no section and the fallback name.
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"\xEF\xBB\xBF[texture0]\r\nname=sky\r\n", "sky"},
        {"\xEF\xBB\xBF[Texture0]\nname=grass\n[texture1]\nname=two\n", "grass"},
        {"\xEF\xBB\xBF", "none"},
    };
    for (const auto& c : cases) {
        write_text(dir_.file("bom.ini"), c.text);
        IniFile ini("bom.ini");
        EXPECT_EQ(ini.read_string("texture0", "name", "none"), c.name) << c.text;
        // The section must exist exactly when its name was read.
        EXPECT_EQ(ini.section_exists("texture0"), std::string(c.name) != "none") << c.text;
    }
}

}  // namespace
