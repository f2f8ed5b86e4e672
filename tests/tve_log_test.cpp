// The loading log: nothing happens while it is off; when on, each call appends
// one "time : message" line ended by CR LF.
#include "common/tve_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/test_support.h"

namespace {

// Keeps every byte as read, so the CR LF line ends stay visible to the exact comparisons and
// regular expressions below.
std::string read_text(const std::string& path) {
    std::vector<uint8_t> bytes = read_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Each test runs with a fresh temporary directory as its working directory, so "loading.log" is
// named without a folder. TearDown switches logging off again so that a test which left it on
// cannot write into the next test's directory.
class TveLogTest : public ::testing::Test {
protected:
    ScopedTempDir dir;
    // Declared after dir, so it is constructed once the directory exists and destroyed before it.
    ScopedChdir chdir{dir.path()};
    void TearDown() override { log_enabled = false; }
};

TEST_F(TveLogTest, SwitchedOffCreatesNoFileAndLeavesAnExistingOneAlone) {
    log_init();
    // log_init leaves logging on, as the next test relies on, so it is switched off by hand here.
    log_enabled = false;  // as the start-up does first
    log_write("trying globals load");
    EXPECT_FALSE(std::filesystem::exists(dir.file("loading.log")));

    // While logging is off, an existing log must stay byte for byte as it was, neither truncated
    // nor appended to.
    write_text(dir.file("loading.log"), "12:00:00 : earlier\r\n");
    log_write("global ok");
    EXPECT_EQ(read_text(dir.file("loading.log")), "12:00:00 : earlier\r\n");
}

TEST_F(TveLogTest, SwitchedOnAppendsOneLinePerCallInOrder) {
    log_init();
    log_write("+font");
    log_write("trying globals load");
    // The clock is not controlled, so each time stamp is matched only as three two-digit fields.
    const std::regex two_lines("\\d\\d:\\d\\d:\\d\\d : \\+font\r\n\\d\\d:\\d\\d:\\d\\d : trying globals load\r\n");
    EXPECT_TRUE(std::regex_match(read_text(dir.file("loading.log")), two_lines))
        << read_text(dir.file("loading.log"));
}

TEST_F(TveLogTest, ExistingFileKeepsItsEarlierLines) {
    write_text(dir.file("loading.log"), "first run\r\n");
    log_init();
    log_write("sound ok");
    const std::regex kept("first run\r\n\\d\\d:\\d\\d:\\d\\d : sound ok\r\n");
    EXPECT_TRUE(std::regex_match(read_text(dir.file("loading.log")), kept)) << read_text(dir.file("loading.log"));
}

TEST_F(TveLogTest, UnwritableLogEndsTheProgramWithTheIoError) {
    // log_init runs in this process without exiting, so only the first write has to open the file,
    // and that fails on a directory.
    std::filesystem::create_directory(dir.file("loading.log"));  // a folder in its place
    log_init();
    EXPECT_EXIT(log_write("global ok"), ::testing::ExitedWithCode(1), "I/O error.*loading\\.log");
}

}  // namespace
