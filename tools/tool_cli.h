// The tools' command lines: one parser (CLI11) set up alike for every tool,
// the checks the tools share and one way to refuse what they are given.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

// --help and -h print the help on standard output and exit 0 having done
// nothing else; anything refused prints one line and the usage on standard
// error and exits 2.
class ToolCli {
public:
    // usage: what follows the tool's name, e.g. "[--out DIR] TIME...".
    ToolCli(const std::string& name, const std::string& description, const std::string& usage);
    ToolCli(const ToolCli&) = delete;
    ToolCli& operator=(const ToolCli&) = delete;

    CLI::App& app() { return app_; }
    void parse(int argc, char** argv);
    [[noreturn]] void refuse(const std::string& problem) const;

    // --data DIR: the folder that holds the data folder "data" (empty: the
    // current folder), checked by check_data_folder.
    CLI::Option* add_data_option(std::string& dir);
    // Refuses a folder that holds no data folder; one that is a data folder
    // itself is told to give its parent.
    void check_data_folder(const std::string& dir) const;
    // Makes the output folder and its parents, or refuses it (what names it
    // is part of the line): a file of that name, a folder that cannot be made
    // or written into.
    void make_output_folder(const std::string& what, const std::string& dir) const;

private:
    std::string name_;
    std::string usage_;
    CLI::App app_;
};

// A whole number in decimal digits only, from low to high: no sign, no base
// prefix ("010" is ten), no wrap. Leading zeros are dropped before the value
// is converted.
CLI::Validator tool_decimal(int64_t low, int64_t high);
