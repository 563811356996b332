// "vantrel demo" in a folder where it ran before: refused at the start, with the reason and a
// status that is not 0, and nothing written. A demonstration whose steps fail ends with a status
// that is not 0 and leaves nothing that refuses the next run.
#include "client_program.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clienttest::ClientRun;
using clienttest::Describe;

// The names in the current folder, in name order, without the files of the run itself (its
// input and output, the registry store).
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("client.") && name != "registry")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DemoTest, AFolderWithAnEarlierRunsFilesIsRefusedAtTheStart) {
    struct Case {
        const char* left;   // what the earlier run left
        bool folder;        // a folder, else a file
        const char* reason; // a part of the refusal
    };
    const Case kCases[] = {
        {"demo-db", true, "the current folder holds demo-db of an earlier run"},
        {"demo-status", true, "the current folder holds demo-status of an earlier run"},
        {"vantrel.key", false, "the current folder holds vantrel.key of an earlier run"},
    };
    for (const Case& c : kCases) {
        const fs::path here = fs::current_path();
        fs::create_directory(c.left + std::string(".case"));
        fs::current_path(c.left + std::string(".case"));
        if (c.folder)
            fs::create_directory(c.left);
        else
            testsupport::WriteFile(c.left, "an earlier key");
        const std::vector<std::string> before = Names();
        const ClientRun run = clienttest::RunClient({{"demo"}});
        EXPECT_EQ(run.status, 8) << c.left << "\n" << Describe(run);
        EXPECT_EQ(run.out, "") << c.left;
        EXPECT_NE(run.err.find("vantrel: demo: " + std::string(c.reason)), std::string::npos)
            << c.left << "\n"
            << Describe(run);
        EXPECT_EQ(Names(), before) << c.left << ": nothing is written";
        fs::current_path(here);
    }
}

TEST(DemoTest, ADemonstrationWhoseStepsFailEndsWithAFailureAndLeavesNoEarlierRun) {
    const fs::path here = fs::current_path();
    fs::create_directory("failing.case");
    fs::current_path("failing.case");
    // The key file cannot be written: no step that makes a database or the key gets far.
    const clienttest::Environment env = {
        {"VANTREL_KEYFILE", (fs::current_path() / "missing/vantrel.key").string()}};
    const ClientRun run = clienttest::RunClient({{"demo"}, "", env});
    const std::vector<std::string> left = Names();
    fs::current_path(here);
    EXPECT_EQ(run.status, 8) << Describe(run);
    EXPECT_NE(run.out.find("cannot create the demo database: "), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("vantrel: demo: "), std::string::npos) << Describe(run);
    EXPECT_NE(run.err.find(" steps failed (the lines above and errlog.err tell which)"),
              std::string::npos)
        << Describe(run);
    for (const std::string& name : left)
        EXPECT_FALSE(name.starts_with("demo-")) << name << " is left";
}

} // namespace
