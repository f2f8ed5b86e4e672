// Tests of the file layer: path mapping, the input/output error, the text
// reader and line appending.
#include "platform/pf_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace {

// The two sky files differ only in case, which needs a case-sensitive file system; they give the
// exact-match cases distinct contents.
class FilesTest : public ::testing::Test {
protected:
    FilesTest() : chdir_(dir_.path()) {
        write_text(dir_.file("Data/Yard/Textures.ini"), "x");
        write_text(dir_.file("Data/sky.jpg"), "lower");
        write_text(dir_.file("Data/SKY.jpg"), "upper");
    }
    ScopedTempDir dir_;
    ScopedChdir chdir_;
};

TEST_F(FilesTest, PathResolveMapsSeparatorsAndCase) {
    struct Case {
        const char* written;
        const char* resolved;
    };
    const Case cases[] = {
        {"data\\yard\\textures.ini", "Data/Yard/Textures.ini"},
        {"DATA/YARD/TEXTURES.INI", "Data/Yard/Textures.ini"},
        // Two names that differ only in case: the exact one wins.
        {"Data\\sky.jpg", "Data/sky.jpg"},
        {"data\\SKY.jpg", "Data/SKY.jpg"},
        // Components that match nothing are kept as written, and so is
        // everything below them.
        {"data\\yard\\Missing.ini", "Data/Yard/Missing.ini"},
        {"data\\Nothing\\yard\\x.ini", "Data/Nothing/yard/x.ini"},
        {"data\\", "Data"},
        {"loading.log", "loading.log"},
    };
    // Each name is mapped one component at a time against what exists on disk, without regard to
    // case. A trailing separator leaves no empty component ("data\\" becomes "Data").
    for (const Case& c : cases) EXPECT_EQ(path_resolve(c.written), c.resolved) << c.written;
}

TEST_F(FilesTest, PathResolveMapsAbsolutePaths) {
    // The existing absolute prefix is kept, and only the components below it are matched by case.
    EXPECT_EQ(path_resolve(dir_.path() + "\\DATA\\yard"), dir_.path() + "/Data/Yard");
}

TEST_F(FilesTest, FileExistsOnlyForFiles) {
    EXPECT_TRUE(file_exists("data\\yard\\textures.ini"));
    // A directory that exists still counts as absent.
    EXPECT_FALSE(file_exists("data\\yard"));
    EXPECT_FALSE(file_exists("data\\yard\\missing.ini"));
}

TEST_F(FilesTest, InputFileReadsThroughMappedPath) {
    // The exact name SKY.jpg is chosen over sky.jpg, so the five bytes read are "upper".
    InputFile f("data\\SKY.jpg");
    EXPECT_EQ(f.size(), 5);
    char buf[8] = {};
    f.read_exact(buf, 3);
    EXPECT_EQ(std::string(buf, 3), "upp");
    // read_some returns what is left, 2 of the 8 asked for, and then 0 at the end, without
    // failing.
    EXPECT_EQ(f.read_some(buf, sizeof buf), 2u);
    EXPECT_EQ(f.read_some(buf, sizeof buf), 0u);
}

// Each message gives the path as written, then the mapped path in parentheses, then the system's
// error text. The first pattern is anchored at both ends.
TEST_F(FilesTest, FailedOperationsEndWithTheIoError) {
    EXPECT_EXIT(InputFile("data\\Sphere1.camera"), ::testing::ExitedWithCode(1),
                "^I/O error: cannot open \"data\\\\Sphere1\\.camera\" \\(Data/Sphere1\\.camera\\): "
                "No such file or directory\n$");
    EXPECT_EXIT(InputFile("data\\yard"), ::testing::ExitedWithCode(1),
                "cannot open \"data\\\\yard\" \\(Data/Yard\\): Is a directory");
    EXPECT_EXIT(TextReader("nothere.txt"), ::testing::ExitedWithCode(1),
                "I/O error: cannot open \"nothere.txt\" \\(nothere.txt\\): No such file");
    // Unlike read_some, read_exact treats a short read as fatal.
    EXPECT_EXIT(
        {
            InputFile f("data\\sky.jpg");
            char buf[6];  // one byte more than the file holds
            f.read_exact(buf, sizeof buf);
        },
        ::testing::ExitedWithCode(1), "cannot read \"data\\\\sky\\.jpg\" \\(Data/sky\\.jpg\\): Unexpected end of file");
    // Appending fails fatally when the directory is missing.
    EXPECT_EXIT(text_append_line("nodir\\loading.log", "x"), ::testing::ExitedWithCode(1),
                "cannot open for appending \"nodir\\\\loading\\.log\"");
}

TEST_F(FilesTest, FileWriteAllReplacesTheFile) {
    // An empty return means success; the name matches the existing Data/SKY.jpg by case and
    // replaces its five bytes.
    EXPECT_EQ(file_write_all("data\\SKY.JPG", "ab", 2), "");
    EXPECT_EQ(read_bytes(dir_.file("Data/SKY.jpg")), (std::vector<uint8_t>{'a', 'b'}));
    // A null buffer of length zero still creates an empty file.
    EXPECT_EQ(file_write_all("empty.bin", nullptr, 0), "");
    EXPECT_TRUE(file_exists("empty.bin"));
    EXPECT_EQ(read_bytes(dir_.file("empty.bin")).size(), 0u);
}

// A write that fails says what failed and leaves the program running.
TEST_F(FilesTest, FailedWriteSaysWhatFailed) {
    // Write failures come back as text, while opens and reads exit.
    EXPECT_EQ(file_write_all("nodir\\out.bin", "x", 1),
              "cannot create \"nodir\\out.bin\" (nodir/out.bin): No such file or directory");
    EXPECT_EQ(file_write_all("data\\YARD", "x", 1), "cannot create \"data\\YARD\" (Data/Yard): Is a directory");
    // /dev/full takes the open and refuses the bytes when they are flushed.
    EXPECT_EQ(file_write_all("/dev/full", "x", 1), "cannot close \"/dev/full\" (/dev/full): No space left on device");
}

TEST_F(FilesTest, TextAppendLineCreatesThenAppendsWithCrLf) {
    text_append_line("Loading.log", "first");
    // Later names in another case reach the file the first call created; the check below shows
    // that no second file appears.
    text_append_line("LOADING.LOG", "second : x");  // the same file, found by case
    text_append_line("loading.log", "");
    std::vector<uint8_t> bytes = read_bytes(dir_.file("Loading.log"));
    // Every line ends with CR LF, and an empty line still adds one.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond : x\r\n\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("loading.log")));
}

TEST_F(FilesTest, TextReaderReadsNumbersAndLines) {
    // The input mixes spaces, tabs, CR LF and bare LF, and its last line has no line end.
    write_text(dir_.file("Data/values.txt"), "012 -7\r\n\t3.25  1e-2 rest of line\nline two\r\nlast");
    TextReader r("data\\VALUES.txt");
    EXPECT_EQ(r.read_int(), 12);  // decimal, leading zero or not
    EXPECT_EQ(r.read_int(), -7);
    EXPECT_EQ(r.read_real(), 3.25L);
    EXPECT_EQ(r.read_real(), 0.01L);  // read in extended precision, not through a double
    // Drops " rest of line" through its line end, so the next read starts on "line two".
    r.skip_line();
    EXPECT_EQ(r.read_line(), "line two");
    EXPECT_FALSE(r.eof());
    EXPECT_EQ(r.read_line(), "last");
    EXPECT_TRUE(r.eof());
    // After end of file, read_line keeps returning an empty string instead of failing.
    EXPECT_EQ(r.read_line(), "");
}

TEST_F(FilesTest, TextReaderRefusesMalformedNumbers) {
    struct Case {
        const char* text;
        bool real;
        const char* message;
    };
    const Case cases[] = {
        {"12abc", false, "\"12abc\" is not an integer"},
        {"3.5", false, "\"3\\.5\" is not an integer"},
        {"2147483648", false, "\"2147483648\" is not an integer"},
        {"1.5e", true, "\"1\\.5e\" is not a number"},
        {"x", true, "\"x\" is not a number"},
        {"  \r\n", false, "Unexpected end of file where an integer was expected"},
        {"", true, "Unexpected end of file where a number was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(dir_.file("bad.txt"), c.text);
        EXPECT_EXIT(
            {
                TextReader r("bad.txt");
                if (c.real)
                    r.read_real();
                else
                    r.read_int();
            },
            ::testing::ExitedWithCode(1), std::string("^I/O error: cannot read \"bad\\.txt\" \\(bad\\.txt\\): ") + c.message);
    }
}

}  // namespace
