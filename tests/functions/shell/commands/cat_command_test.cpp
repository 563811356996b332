// The shell command cat: sources joined byte for byte into a target.
#include "command_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using shelltest::CommandTest;
using shelltest::Lines;

TEST_F(CommandTest, CatJoinsTheSourcesIntoTheTarget) {
    const std::string binary("\0\r\n\xff\x1a"
                             "end",
                             8);
    const std::string large(20000, 'L');
    Write("a.txt", "alpha\r\n");
    Write("b.bin", binary);
    Write("large.txt", large);
    Write("with blank.txt", "blank");
    Write("self.txt", "self");
    std::filesystem::create_hard_link("self.txt", "hard.txt");
    std::filesystem::create_directory("dir");
    struct Case {
        const char* line;
        int want;
        const char* target;  // "" for none
        std::string content; // the target afterwards
        Lines log;           // the lines logged with 10002
    };
    const Case kCases[] = {
        {"cat(c.txt) a.txt b.bin", 0, "c.txt", "alpha\r\n" + binary, {}},
        {"cat(c.txt:a) \"with blank.txt\",a.txt",
         0,
         "c.txt",
         "alpha\r\n" + binary + "blank" + "alpha\r\n",
         {}},
        {"cat(c.txt:x)\ta.txt,large.txt", 0, "c.txt", "alpha\r\n" + large, {}},
        // A source that cannot be read leaves the target as it was.
        {"cat(\"c.txt\") a.txt missing.txt a.txt",
         -1,
         "c.txt",
         "alpha\r\n" + large,
         {"missing.txt : No such file or directory",
          "___Shell: \"cat(c.txt)... missing.txt ...\" open Error "}},
        {"cat(c.txt) dir",
         -1,
         "c.txt",
         "alpha\r\n" + large,
         {"dir : Is a directory", "___Shell: \"cat(c.txt)... dir ...\" open Error "}},
        {"cat(c.txt)", 0, "c.txt", "", {}},
        // The target itself, under any name, is no source: the call is refused before the
        // target is opened, which would empty it.
        {"cat(self.txt:a) self.txt",
         -1,
         "self.txt",
         "self",
         {"___Shell: \"cat(self.txt)... self.txt ...\" the source is the target itself; nothing "
          "written "}},
        {"cat(self.txt:a) a.txt hard.txt",
         -1,
         "self.txt",
         "self",
         {"___Shell: \"cat(self.txt)... hard.txt ...\" the source is the target itself; nothing "
          "written "}},
        {"cat() a.txt", -1, "", "", {}},
        {"cat(c.txt a.txt", -1, "", "", {}},
        {"cat(:a) a.txt", -1, "", "", {"___Shell: \"cat(...)\" missing target filename "}},
        {"cat(no/such/c.txt) a.txt",
         -1,
         "",
         "",
         {"no/such/c.txt : No such file or directory",
          "___Shell: \"cat(no/such/c.txt)...\" open Error "}},
        {"cat(dir) a.txt",
         -1,
         "",
         "",
         {"dir : Is a directory", "___Shell: \"cat(dir)...\" open Error "}},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        if (*c.target != '\0') {
            EXPECT_EQ(Read(c.target), c.content) << c.line;
        }
        EXPECT_EQ(Log(10002), c.log) << c.line;
    }
}

// A source that is the target, whatever name or link leads to it, or whose name several files
// answer so that it might be, leaves the target as it was: opening the target to write it would
// empty it. A source that cannot be read, the first or a later one, leaves the target as it was,
// replaced or appended to, and the call answers -1. The sentinel beside them stays.
TEST_F(CommandTest, CatNeverEmptiesItsOwnSource) {
    struct Case {
        const char* line;
        const char* target;
        std::string content; // the target afterwards
        const char* logged;  // a part of the last 10002 line
    };
    const Case kCases[] = {
        {"cat(b.txt) b.txt", "b.txt", "precious", "b.txt ...\" the source is the target itself"},
        {"cat(B.TXT) b.txt", "b.txt", "precious", "b.txt ...\" the source is the target itself"},
        {"cat(b.txt) B.TXT", "b.txt", "precious", "B.TXT ...\" the source is the target itself"},
        {"cat(link.txt) b.txt", "b.txt", "precious", "the source is the target itself"},
        {"cat(b.txt:a) link.txt", "b.txt", "precious", "the source is the target itself"},
        {"cat(twin.txt) TWIN.txt", "twin.txt", "lower", "TWIN.txt ...\" the source names several"},
        {"cat(b.txt) missing.txt", "b.txt", "precious", "missing.txt ...\" open Error"},
        {"cat(b.txt) a.txt missing.txt", "b.txt", "precious", "missing.txt ...\" open Error"},
        {"cat(b.txt:a) a.txt missing.txt", "b.txt", "precious", "missing.txt ...\" open Error"},
        {"cat(new.txt:a) missing.txt", "new.txt", "", "missing.txt ...\" open Error"},
        {"cat(b.txt) tWiN.TXT", "b.txt", "precious", "tWiN.TXT ...\" the source names several"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        Write("a.txt", "AAA");
        Write("b.txt", "precious");
        Write("twin.txt", "lower");
        Write("Twin.txt", "upper");
        Write("sentinel.txt", "sentinel");
        std::filesystem::remove("link.txt");
        std::filesystem::create_symlink("b.txt", "link.txt");
        EXPECT_EQ(Run(c.line), -1);
        EXPECT_EQ(Read(c.target), c.content);
        const Lines log = Log(10002);
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(c.logged), std::string::npos) << log.back();
        EXPECT_EQ(Read("sentinel.txt"), "sentinel");
        EXPECT_EQ(Read("Twin.txt"), "upper");
        EXPECT_FALSE(std::filesystem::exists("new.txt")) << "a file the failed append made";
    }
}

// An entry that is no file (here a pipe nobody reads or writes) is refused at once as the target
// of an append or the source of a copy, as the replacing writers refuse it: no line waits for
// its other end, and the file beside it stays.
TEST_F(CommandTest, APipeIsNeitherWrittenNorReadAndNothingWaits) {
    Write("a.txt", "AAA");
    Write("b.txt", "precious");
    ASSERT_EQ(mkfifo("pipe", 0666), 0);
    alarm(60); // a line that waits ends the test program
    for (const char* line : {"wr(pipe:a) X", "cat(pipe:a) a.txt", "cat(b.txt) pipe",
                             "cat(b.txt:a) a.txt pipe", "cp(pipe b.txt)", "zip(-o pipe a.txt)"}) {
        EXPECT_NE(Run(line), 0) << line;
        EXPECT_EQ(Read("b.txt"), "precious") << line;
        EXPECT_TRUE(std::filesystem::is_fifo("pipe")) << line;
    }
    alarm(0);
}

} // namespace
