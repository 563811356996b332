// Files that two processes change at once: a move across file systems racing an append, and
// rm_old racing a writer that replaces the file it judged. The processes meet in a fixed order
// (a hold before a rename or a removal, and a look at the locks the other waits for), never by
// timing.
#include "base/file_ops.h"
#include "base/wild_file_ops.h"
#include "platform/os/file_writer.h"
#include "support/fault_remove.h"
#include "support/fault_rename.h"
#include "support/process_meeting.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// mvwild across file systems (its rename fails, so the file is copied and the source removed)
// while a line is appended to the source: before the move takes the file (its answer was then
// -4 after it had moved the file), and after the copy, before the source's removal (the line was
// lost). Every line is kept, in the target or in a source made again, and the move answers 0.
TEST(SharedFileChanges, AMoveAcrossFileSystemsLosesNoAppend) {
    struct Case {
        const char* when;
        int renameHeld; // the rename into the target that is held: the move's own, or the copy's
    };
    for (const Case& c : {Case{"before the move", 1}, Case{"between copy and removal", 2}}) {
        SCOPED_TRACE(c.when);
        fs::remove_all("src");
        fs::remove_all("to");
        fs::create_directory("src");
        fs::create_directory("to");
        WriteFile("src/app.log", "one\n");
        const std::string target = fs::canonical("to").string() + "/app.log";
        testsupport::Meeting meeting;
        const pid_t mover = testsupport::ForkCall([&] {
            testsupport::FaultRename renames;
            renames.FailInto(target, 1); // as a rename onto another file system fails
            renames.CallBeforeInto(target, c.renameHeld, [&] { meeting.Arrive(); });
            return mvwild("src/*.log", "to");
        });
        const auto [moved, appended] = testsupport::MeetWhileHeld(meeting, mover, [] {
            return platform::os::AppendFileContents("src/app.log", "two\n");
        });
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(appended, 0);
        EXPECT_EQ(ReadFile("to/app.log") + ReadFile("src/app.log"), "one\ntwo\n");
    }
}

// rm_old judges a file old, and a writer replaces it before the removal: the writer's new file
// stays.
TEST(SharedFileChanges, RemoveOldRemovesOnlyTheFileItJudged) {
    fs::create_directory("old");
    WriteFile("old/a.tmp", "stale");
    const std::time_t longAgo = std::time(nullptr) - 30 * 86400L;
    const timespec times[2] = {{longAgo, 0}, {longAgo, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "old/a.tmp", times, 0), 0);
    const std::string file = fs::canonical("old/a.tmp").string();
    testsupport::Meeting meeting;
    const pid_t remover = testsupport::ForkCall([&] {
        testsupport::FaultRemove removals;
        removals.CallBeforeOf(file, 1, [&] { meeting.Arrive(); });
        return f_rmold("old", "*.tmp", 2);
    });
    const auto [removed, written] = testsupport::MeetWhileHeld(
        meeting, remover, [] { return platform::os::ReplaceFileContents("old/a.tmp", "fresh"); });
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(ReadFile("old/a.tmp"), "fresh");

    // Without a writer the old file goes as before.
    ASSERT_EQ(utimensat(AT_FDCWD, "old/a.tmp", times, 0), 0);
    EXPECT_EQ(f_rmold("old", "*.tmp", 2), 0);
    EXPECT_FALSE(fs::exists("old/a.tmp"));
}

} // namespace
