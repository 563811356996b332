// The shell command cat: sources joined byte for byte into a target.
#include "command_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        {"cat(\"c.txt\") a.txt missing.txt a.txt",
         0,
         "c.txt",
         "alpha\r\nalpha\r\n",
         {"missing.txt : No such file or directory",
          "___Shell: \"cat(c.txt)... missing.txt ...\" open Error "}},
        {"cat(c.txt) dir",
         0,
         "c.txt",
         "",
         {"dir : Is a directory", "___Shell: \"cat(c.txt)... dir ...\" open Error "}},
        {"cat(c.txt)", 0, "c.txt", "", {}},
        // The target itself, also under another name, is no source.
        {"cat(self.txt:a) self.txt",
         0,
         "self.txt",
         "self",
         {"self.txt : Invalid argument",
          "___Shell: \"cat(self.txt)... self.txt ...\" open Error "}},
        {"cat(self.txt:a) self.txt hard.txt a.txt",
         0,
         "self.txt",
         "selfalpha\r\n",
         {"self.txt : Invalid argument", "___Shell: \"cat(self.txt)... self.txt ...\" open Error ",
          "hard.txt : Invalid argument",
          "___Shell: \"cat(self.txt)... hard.txt ...\" open Error "}},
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

} // namespace
