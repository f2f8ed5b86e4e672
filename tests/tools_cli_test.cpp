// The tools' command lines, run as a user runs them: --help answers and does
// nothing else; every bad input is one line and the usage with exit code 2,
// never an abort, and nothing already there is deleted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The macro names the sample data folder itself, while the tools' --data takes the folder that
// holds it, hence the parent.
const std::string sample_root = fs::path(TMVL_SAMPLE_DATA_DIR).parent_path().string();

struct ToolRun {
    int status = -1;  // as waitpid gives it
    // The tool's whole standard output and standard error, read back from the log files.
    std::string out, err;
};

// A file that cannot be opened reads as an empty string: nothing is inserted into the stream.
std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tool with exactly these arguments (empty ones included), in dir.
ToolRun run_tool(const std::string& tool, const std::vector<std::string>& args, const std::string& dir,
             const std::string& logs) {
    // The logs live outside the work folder, so they never show up in the listings that check
    // compares.
    const std::string out = logs + "/out.txt", err = logs + "/err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        // The folder change and the redirections are done in the child before exec, so the tool
        // inherits them; exit code 127 marks a child that never ran the tool.
        if (chdir(dir.c_str()) != 0 || !freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
            _exit(127);
        // argv[0] is the full path, and every argument is passed as given, an empty string
        // included.
        std::vector<char*> argv{const_cast<char*>(tool.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv returns only on failure.
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    ToolRun r;
    // The raw status is kept; check decodes it with WIFEXITED and related macros.
    waitpid(pid, &r.status, 0);
    // The logs are read only after waitpid, once the child has ended.
    r.out = text_of(out);
    r.err = text_of(err);
    return r;
}

// getline drops each '\n', and a trailing newline adds no empty last line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
}

// Full paths of every entry below dir, sorted so that two listings compare equal whatever order
// the iterator gives.
std::vector<std::string> entries_of(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Case {
    const char* tool;
    std::vector<std::string> args;  // $S: the sample root; $W: the folder it runs in
    int code;
    std::string said;  // the line after "tool: "; for code 0, a line of the help
};

// Every occurrence of $S is replaced, then every occurrence of $W; for example, with work
// "/tmp/w", "--data $W/data" becomes "--data /tmp/w/data".
std::string expand(std::string text, const std::string& work) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"$S", sample_root}, {"$W", work}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    return text;
}

// Each case runs in a folder of its own that holds a data folder the tools
// did not write, a file and a folder without data; the data folder must be
// there, unchanged, afterwards.
void check(const Case& c) {
    const std::string tool = std::string(TMVL_BINARY_DIR) + "/tools/" + c.tool;
    ScopedTempDir work, logs;
    write_text(work.file("data/keep.txt"), "not the tool's");
    write_text(work.file("a_file"), "x");
    write_text(work.file("empty/a_file"), "x");
    // The listing before the run, compared afterwards in the help cases to show that the help
    // wrote nothing.
    const std::vector<std::string> before = entries_of(work.path());
    std::vector<std::string> args;
    // Relative arguments such as "a_file" stay relative; run_tool starts the tool inside the work
    // folder, so they resolve there.
    for (const std::string& a : c.args) args.push_back(expand(a, work.path()));
    const ToolRun r = run_tool(tool, args, work.path(), logs.path());

    // A run ended by a signal (an abort, for instance) fails here at once, with the tool's stderr
    // shown.
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.err;
    EXPECT_EQ(WEXITSTATUS(r.status), c.code) << r.err;
    // In every case, successful or not, the data folder's own file must still be there and
    // unchanged.
    EXPECT_EQ(text_of(work.file("data/keep.txt")), "not the tool's");
    const std::string name = c.tool;
    // Code 0 marks a help case: stderr is empty, and stdout has a usage line after some earlier
    // text, since the search includes the newline before it.
    if (c.code == 0) {
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("\nusage: " + name + " "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_EQ(entries_of(work.path()), before) << "the help wrote something";
        return;
    }
    // An error is the message, then one usage line, then any further forms, each indented seven
    // spaces to sit under "usage: ".
    const std::vector<std::string> said = lines_of(r.err);
    ASSERT_GE(said.size(), 2u) << r.err;
    // The expected message is expanded too, since the tool names paths in full; for example,
    // "--out a_file" is reported as "--out /tmp/w/a_file".
    EXPECT_EQ(said[0], name + ": " + expand(c.said, work.path()));
    // rfind(prefix, 0) == 0 is a starts-with test.
    EXPECT_EQ(said[1].rfind("usage: " + name + " ", 0), 0u) << r.err;
    for (size_t i = 2; i < said.size(); ++i) EXPECT_EQ(said[i].rfind("       " + name + " ", 0), 0u) << r.err;
    // Errors go to stderr only.
    EXPECT_EQ(r.out, "");
}

TEST(ToolsCommandLine, HelpAndBadInputs) {
    const Case cases[] = {
        {"demo_frames", {"--help"}, 0, "--loader"},
        {"demo_frames", {"-h"}, 0, "--out DIR"},
        {"demo_frames", {"--bogus", "5"}, 2, "The following argument was not expected: --bogus"},
        {"demo_frames", {"--data", "$S", "-5"}, 2, "TIME: \"-5\" is not a whole number from 0 to 2147483647"},
        {"demo_frames", {"--data", "$S", "99999999999"}, 2, "TIME: 99999999999 is not a whole number from 0 to 2147483647"},
        {"demo_frames", {"--data", "$S", "4294967297"}, 2, "TIME: 4294967297 is not a whole number from 0 to 2147483647"},
        {"demo_frames", {"--data", "$S", "0x10"}, 2, "TIME: \"0x10\" is not a whole number from 0 to 2147483647"},
        {"demo_frames", {"--data", "$S"}, 2, "no music time given"},
        {"demo_frames", {"--data", "$S/data", "5"}, 2,
         "--data $S/data: this is a data folder itself; give the folder that holds it: --data $S"},
        {"demo_frames", {"--data", "$W/data", "5"}, 2,
         "--data $W/data: this is a data folder itself; give the folder that holds it: --data $W"},
        {"demo_frames", {"--data", "$W/nowhere", "5"}, 2, "--data $W/nowhere: no such folder"},
        {"demo_frames", {"--data", "$S", "--out", "a_file", "5"}, 2, "--out $W/a_file: is a file, not a folder"},
        {"demo_frames", {"--data", "$S", "--out", "a_file/frames", "5"}, 2,
         "--out $W/a_file/frames: cannot make the folder: Not a directory"},
        {"frame_check", {"--help"}, 0, "--contrast"},
        {"frame_check", {"--data", "$S", "--sample", "99999999999"}, 2,
         "--sample: 99999999999 is not a whole number from 1 to 1000"},
        {"frame_check", {"--data", "$S", "--sample", "4294967297"}, 2,
         "--sample: 4294967297 is not a whole number from 1 to 1000"},
        {"frame_check", {"--data", "$S", "--sample", "-1"}, 2, "--sample: \"-1\" is not a whole number from 1 to 1000"},
        {"frame_check", {"--data", "$S", "--slots", "4294967297"}, 2, "--slots: 4294967297 is not a whole number from 0 to 31"},
        {"frame_check", {"--data", "$S", "--slots", "999"}, 2, "--slots: 999 is not a whole number from 0 to 31"},
        {"frame_check", {"--data", "$S", "--slots", "1,3"}, 2, "--slots: slot 3 holds no scene"},
        {"frame_check", {"--data", "$S", "--sample", "1", "--seed", "4294967296"}, 2,
         "--seed: 4294967296 is not a whole number from 0 to 4294967295"},
        {"frame_check", {"--data", "$S", "--contrast", "--slots", "1"}, 2, "--slots excludes --contrast"},
        {"frame_check", {"--bogus"}, 2, "The following argument was not expected: --bogus"},
        {"demo_bench", {"-h"}, 0, "--band-forms"},
        {"demo_bench", {"--data", "$S", "--frames", "0"}, 2, "--frames: 0 is not a whole number from 1 to 100000"},
        {"demo_bench", {"--data", "$S", "--frames", "4294967297"}, 2,
         "--frames: 4294967297 is not a whole number from 1 to 100000"},
        {"demo_bench", {"--data", "$S", "--show", "--leaf-forms"}, 2, "--show excludes --leaf-forms"},
        {"demo_bench", {"--data", "empty", "--frames", "2"}, 2,
         "--data empty holds no data folder (data/); give the folder that holds one "
         "(make_sample_data OUTDIR writes OUTDIR/data)"},
        {"make_sample_data", {"--help"}, 0, "OUTDIR"},
        {"make_sample_data", {"-h"}, 0, "OUTDIR"},
        {"make_sample_data", {"--bogus", "out"}, 2, "The following argument was not expected: --bogus"},
        {"make_sample_data", {""}, 2, "OUTDIR is empty"},
        {"make_sample_data", {"."}, 2,
         "./data is there and was not written by make_sample_data (it has no .make_sample_data); it is left as "
         "it is: remove it yourself or give another OUTDIR"},
        {"make_sample_data", {"a_file"}, 2, "OUTDIR a_file: is a file, not a folder"},
        {"make_sample_data", {"a_file/out"}, 2, "OUTDIR a_file/out: cannot make the folder: Not a directory"},
    };
    // Each case runs in fresh folders of its own, so no case can see what another one left behind.
    for (const Case& c : cases) {
        std::string line = c.tool;
        // Every argument is shown in single quotes, so an empty argument appears as '' in the
        // failure trace.
        for (const std::string& a : c.args) line += " '" + a + "'";
        SCOPED_TRACE(line);
        check(c);
    }
}

// The generator's own folder, known by its marker, is replaced whole.
TEST(ToolsCommandLine, SampleDataReplacesOnlyAFolderItWrote) {
    // The marker file makes data the generator's own folder; the stale file must go, while the
    // marker and the generated font file must be there afterwards.
    ScopedTempDir work, logs;
    write_text(work.file("data/.make_sample_data"), "");
    write_text(work.file("data/stale.txt"), "from an earlier run");
    // The work folder is both the OUTDIR and the directory the tool runs in.
    const ToolRun r = run_tool(std::string(TMVL_BINARY_DIR) + "/tools/make_sample_data", {work.path()}, work.path(),
                           logs.path());
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.err;
    EXPECT_FALSE(fs::exists(work.file("data/stale.txt")));
    EXPECT_TRUE(fs::exists(work.file("data/font.jpg.packed")));
    EXPECT_TRUE(fs::exists(work.file("data/.make_sample_data")));
}

}  // namespace
