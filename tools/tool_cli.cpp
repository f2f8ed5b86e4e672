// The tools' shared command-line handling over CLI11.
#include "tool_cli.h"

#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The help opens with the same usage line as every refusal.
class ToolFormatter : public CLI::Formatter {
public:
    explicit ToolFormatter(std::string usage_line) : usage_line_(std::move(usage_line)) {}
    // Both arguments are ignored, so the help's first line is exactly the usage line that refuse
    // prints.
    std::string make_usage(const CLI::App*, std::string) const override { return usage_line_ + "\n"; }

private:
    std::string usage_line_;
};

// An entry of dir whose name is `name` but for letter case, as the show's
// file layer finds "data\..." in a folder named "Data".
bool holds(const fs::path& dir, const char* name, bool folder) {
    // `ec` ends the scan at the first iteration error, so an unreadable folder reports false;
    // `kind` keeps a failed type check from stopping it, and is_directory then counts that entry
    // as not a folder.
    std::error_code ec, kind;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (strcasecmp(it->path().filename().c_str(), name) == 0 && it->is_directory(kind) == folder) return true;
    return false;
}

// Where the start-up first looks: a folder named data, or one that holds the font.
bool is_data_folder(const fs::path& dir) {
    // Only the last path component is compared, case-insensitively; the font check needs a
    // non-folder entry of that name.
    return strcasecmp(dir.filename().c_str(), "data") == 0 || holds(dir, "font.jpg.packed", false);
}

}  // namespace

ToolCli::ToolCli(const std::string& name, const std::string& description, const std::string& usage)
    : name_(name), usage_("usage: " + name + " " + usage), app_(description, name) {
    app_.formatter(std::make_shared<ToolFormatter>(usage_));
    app_.set_help_flag("-h,--help", "Print this help and exit");
}

// CLI::Success is caught first because CLI11 derives it from ParseError; reversing the handlers
// would turn --help into a refusal.
void ToolCli::parse(int argc, char** argv) {
    try {
        app_.parse(argc, argv);
    } catch (const CLI::Success&) {
        std::fputs(app_.help().c_str(), stdout);
        std::exit(0);
    } catch (const CLI::ParseError& e) {
        refuse(e.what());
    }
}

// Exits with status 2 and never returns, which lets callers put code after a refusal without an
// else.
void ToolCli::refuse(const std::string& problem) const {
    std::fprintf(stderr, "%s: %s\n%s\n", name_.c_str(), problem.c_str(), usage_.c_str());
    std::exit(2);
}

CLI::Option* ToolCli::add_data_option(std::string& dir) {
    return app_.add_option("--data", dir, "The folder that holds the data folder data/ (default: the current folder)")
        ->type_name("DIR");
}

// An empty `dir` means the current folder; a "data" subfolder in any letter case is accepted at
// once, before any other test.
void ToolCli::check_data_folder(const std::string& dir) const {
    const fs::path given = dir.empty() ? fs::current_path() : fs::path(dir);
    const std::string named = dir.empty() ? "the current folder" : "--data " + dir;
    std::error_code ec;
    if (!fs::is_directory(given, ec)) refuse(named + ": no such folder");
    if (holds(given, "data", true)) return;
    fs::path whole = fs::absolute(given, ec).lexically_normal();
    // A trailing separator leaves an empty filename: "/x/data/" normalises to "/x/data/", and
    // parent_path gives "/x/data", so the data-folder test sees "data".
    if (whole.filename().empty()) whole = whole.parent_path();
    if (is_data_folder(whole))
        refuse(named + ": this is a data folder itself; give the folder that holds it: --data " +
               whole.parent_path().string());
    // The --data hint is added only when no folder was given.
    refuse(named + " holds no data folder (data/); give the folder that holds one" +
           (dir.empty() ? " with --data DIR" : "") + " (make_sample_data OUTDIR writes OUTDIR/data)");
}

void ToolCli::make_output_folder(const std::string& what, const std::string& dir) const {
    std::error_code ec;
    // If exists fails, it reports false and the folder is still attempted by create_directories,
    // whose error is then refused.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) refuse(what + " " + dir + ": is a file, not a folder");
    fs::create_directories(dir, ec);
    if (ec) refuse(what + " " + dir + ": cannot make the folder: " + ec.message());
    // Creating files in a folder needs both write and search permission; errno here is the one
    // access set.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        refuse(what + " " + dir + ": cannot write into the folder: " + std::strerror(errno));
}

// The check refuses empty text and any non-digit, so "-1", "+5" and "0x10" all fail; "0042" passes
// as 42 and "000" as 0.
CLI::Validator tool_decimal(int64_t low, int64_t high) {
    const std::string range = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
                return "\"" + text + "\" is not " + range;
            const size_t first = text.find_first_not_of('0');
            const std::string digits = first == std::string::npos ? "0" : text.substr(first);
            // Eighteen digits still fit the 64-bit value; more are out of any range here.
            if (digits.size() > 18 || std::stoll(digits) < low || std::stoll(digits) > high)
                return text + " is not " + range;
            // The text is rewritten so the later conversion sees plain digits: "010" becomes "10".
            text = digits;
            return "";
        },
        "[" + std::to_string(low) + ", " + std::to_string(high) + "]");
}
