#pragma once
// The shell commands' tests: lines run through ___ShellnoSubst (the dispatcher vtl_sh_call) on
// the shell tests' session, in the test's own directory, each case with a fresh error log.

#include "functions/shell/shell_test_support.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace shelltest {

class CommandTest : public ShellTest {
protected:
    // Runs the line with the error log emptied first: the line's result.
    int Run(const std::string& line) {
        std::remove("errlog.err");
        return Call("___ShellnoSubst", line.c_str());
    }
    // The messages the last line logged with the code.
    static std::vector<std::string> Log(int code) { return LogMessages(code); }
    // Whether the path names anything, a dangling link included.
    static bool Exists(const std::string& path) {
        return std::filesystem::exists(std::filesystem::symlink_status(path));
    }
    static std::string Read(const std::string& path) { return testsupport::ReadFile(path); }
    static void Write(const std::string& path, const std::string& text) {
        std::filesystem::path file(path);
        if (file.has_parent_path())
            std::filesystem::create_directories(file.parent_path());
        testsupport::WriteFile(path, text);
    }
};

// The log lines a case expects: none when the vector is empty.
using Lines = std::vector<std::string>;

} // namespace shelltest
