// The shell commands that copy and move files: cp, mv, cpext, mvext, cpwild and mvwild, with
// their log codes 4715 to 4720; and rmext beside them, which takes the files of one base name as
// cpext and mvext do.
#include "command_test.h"

#include "support/fault_rename.h"
#include "support/fault_sync.h"
#include "support/fault_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using shelltest::CommandTest;
using shelltest::Lines;

namespace fs = std::filesystem;

struct Content {
    const char* path;
    const char* text; // "" for a path that must not exist
};

struct Case {
    const char* line;
    int want;
    std::vector<Content> files; // files afterwards
    int code;                   // the code the command logs with
    Lines log;                  // its lines
};

class TransferTest : public CommandTest {
protected:
    void Check(const Case& c) {
        EXPECT_EQ(Run(c.line), c.want) << c.line;
        for (const Content& file : c.files) {
            if (*file.text == '\0')
                EXPECT_FALSE(Exists(file.path)) << c.line << ": " << file.path;
            else
                EXPECT_EQ(Read(file.path), file.text) << c.line << ": " << file.path;
        }
        EXPECT_EQ(Log(c.code), c.log) << c.line;
    }
};

TEST_F(TransferTest, CpAndMvWithFlags) {
    Write("a.txt", "A");
    Write("b.txt", "B");
    fs::create_directory("dir");
    const Case kCases[] = {
        {"cp(a.txt c.txt)", 0, {{"c.txt", "A"}, {"a.txt", "A"}}, 4715, {}},
        // Flag 1 keeps an existing target; without one it copies.
        {"cp(a.txt b.txt 1)", 0, {{"b.txt", "B"}}, 4715, {}},
        {"cp(a.txt \"new one.txt\" 1)", 0, {{"new one.txt", "A"}}, 4715, {}},
        {"cp(a.txt b.txt no-number)", 0, {{"b.txt", "A"}}, 4715, {}},
        {"cp(a.txt dir\\d.txt)", 0, {{"dir/d.txt", "A"}}, 4715, {}},
        // Onto itself: the copy's answer, the file intact.
        {"cp(a.txt ./a.txt)", -1, {{"a.txt", "A"}}, 4715, {}},
        {"cp(missing.txt e.txt)", ENOENT, {{"e.txt", ""}}, 4715, {}},
        {"cp(missing.txt e.txt 3)",
         ENOENT,
         {{"e.txt", ""}},
         4715,
         {"cp(\"missing.txt\" \"e.txt\") -> 2"}},
        {"cp(a.txt no/such/e.txt 2)", ENOENT, {}, 4715, {"cp(\"a.txt\" \"no/such/e.txt\") -> 2"}},
        {"mv(c.txt m.txt)", 0, {{"c.txt", ""}, {"m.txt", "A"}}, 4718, {}},
        {"mv(m.txt m.txt)", 0, {{"m.txt", "A"}}, 4718, {}},
        {"mv(m.txt b.txt 1)", 0, {{"m.txt", "A"}, {"b.txt", "A"}}, 4718, {}},
        {"mv(m.txt dir/m.txt 1)", 0, {{"m.txt", ""}, {"dir/m.txt", "A"}}, 4718, {}},
        {"mv(missing.txt x.txt 2)", -1, {}, 4718, {"mv(\"missing.txt\" \"x.txt\") -> -1"}},
    };
    for (const Case& c : kCases)
        Check(c);
}

TEST_F(TransferTest, CpextMvextCpwildAndMvwild) {
    Write("x/doc.dwg", "dwg");
    Write("x/doc.bak", "bak");
    Write("l/a.log", "a");
    Write("l/b.log", "b");
    Write("l/c.txt", "c");
    Write("file.txt", "f");
    const Case kCases[] = {
        {"cpext(x/doc.dwg y/new.dwg)",
         0,
         {{"y/new.dwg", "dwg"}, {"y/new.bak", "bak"}, {"x/doc.dwg", "dwg"}},
         4716,
         {}},
        {"cpext(x/none.dwg y/n.dwg)", -1, {}, 4716, {"cpext(\"x/none.dwg\" \"y/n.dwg\") -> -1"}},
        {"mvext(x\\doc.dwg z/moved.dwg)",
         0,
         {{"z/moved.dwg", "dwg"}, {"z/moved.bak", "bak"}, {"x/doc.dwg", ""}, {"x/doc.bak", ""}},
         4719,
         {}},
        {"mvext(x/doc.dwg z/again.dwg)", -1, {{"z/again.dwg", ""}}, 4719, {}},
        {"cpwild(l/*.log t)", -3, {{"t", ""}}, 4717, {"cpwild(\"l/*.log\" \"t\") -> -3"}},
        {"cpwild(l/*.log file.txt)",
         -4,
         {{"file.txt", "f"}},
         4717,
         {"cpwild(\"l/*.log\" \"file.txt\") -> -4"}},
        {"cpwild(l/*.log y)", 0, {{"y/a.log", "a"}, {"y/b.log", "b"}, {"y/c.txt", ""}}, 4717, {}},
        {"mvwild(l/*.log z)", 0, {{"z/a.log", "a"}, {"l/a.log", ""}, {"l/c.txt", "c"}}, 4720, {}},
        {"mvwild(l/*.log z)", -1, {}, 4720, {}},
    };
    for (const Case& c : kCases)
        Check(c);
}

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A failed write or a full disk at any write of a copy (and of a move that copies, as across file
// systems) leaves the old target whole and nothing beside it, and the command answers the errno.
TEST_F(TransferTest, AFailedWriteKeepsTheOldTarget) {
    const std::string data(2 * 65536 + 10, 'd');
    Write("src/big.bin", data);
    fs::create_directory("out");
    const struct {
        const char* line;
        bool renameFails; // a move whose rename fails copies
    } kCases[] = {{"cp(src/big.bin out/big.bin)", false},
                  {"cpext(src/big.bin out/big.bin)", false},
                  {"cpwild(src/*.bin out)", false},
                  {"mv(src/big.bin out/big.bin)", true}};
    for (const auto& c : kCases) {
        for (const int error : {ENOSPC, EIO}) {
            for (int nth = 1; nth <= 3; ++nth) {
                Write("out/big.bin", "old");
                testsupport::FaultWrite fault("out");
                fault.FailFrom(nth, error);
                testsupport::FaultRename rename;
                if (c.renameFails)
                    rename.FailInto("out/big.bin", 1);
                EXPECT_EQ(Run(c.line), error) << c.line << ", write " << nth;
                EXPECT_EQ(Read("out/big.bin"), "old") << c.line << ", write " << nth;
                EXPECT_EQ(Names("out"), std::vector<std::string>{"big.bin"}) << c.line;
                EXPECT_EQ(Read("src/big.bin"), data) << c.line;
            }
        }
    }
}

// cpwild writes a set of files whole beside their targets, flushes them to the disk together and
// only then replaces the targets: more files than one group of them all come over whole, and a
// failure in the middle (a write, the flush, a rename) is answered, every target not yet replaced
// is as it was, and nothing is left beside them.
TEST_F(TransferTest, CpwildReplacesASetWholeOrKeepsTheTargetsNotReached) {
    constexpr int kFiles = 70;
    const auto name = [](int i) { return "f" + std::to_string(i) + ".dat"; };
    std::vector<std::string> names;
    for (int i = 0; i < kFiles; ++i) {
        Write("src/" + name(i), "new text of " + name(i));
        names.push_back(name(i));
    }
    std::sort(names.begin(), names.end());
    enum class Fault { None, Write, Flush, Rename };
    const struct {
        Fault fault;
        int nth;      // the write that fails, or the file whose rename fails
        int want;     // the answer
        int replaced; // how many targets are new afterwards; -1: any number up to the failed one
    } kCases[] = {{Fault::None, 0, 0, kFiles},    {Fault::Write, 1, ENOSPC, 0},
                  {Fault::Write, 40, ENOSPC, 39}, {Fault::Write, 66, EIO, 65},
                  {Fault::Flush, 0, EIO, 0},      {Fault::Rename, 30, EIO, -1}};
    for (const auto& c : kCases) {
        const std::string what =
            "fault " + std::to_string(static_cast<int>(c.fault)) + " at " + std::to_string(c.nth);
        for (int i = 0; i < kFiles; ++i)
            Write("out/" + name(i), "old");
        int answer = 0;
        {
            testsupport::FaultWrite writes("out");
            if (c.fault == Fault::Write)
                writes.FailFrom(c.nth, c.want);
            testsupport::FaultSync flushes(c.fault == Fault::Flush ? "out" : "no-such-folder");
            testsupport::FaultRename renames;
            if (c.fault == Fault::Rename)
                renames.FailInto("out/" + name(c.nth), 1);
            answer = Run("cpwild(src/*.dat out)");
        }
        EXPECT_EQ(answer, c.want) << what;
        int replaced = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string text = Read("out/" + name(i));
            if (text == "old")
                continue;
            ++replaced;
            EXPECT_EQ(text, "new text of " + name(i)) << what;
        }
        if (c.replaced >= 0)
            EXPECT_EQ(replaced, c.replaced) << what;
        else
            EXPECT_EQ(Read("out/" + name(c.nth)), "old") << what;
        EXPECT_EQ(Names("out"), names) << what;
    }
}

// A move replaces the name it is given, on one file system or across two (where its rename fails
// and it copies): a link of that name is replaced, and the file it pointed to keeps its text.
TEST_F(TransferTest, AMoveReplacesALinkNotTheFileItPointsTo) {
    const struct {
        const char* line;
        const char* source;
    } kCases[] = {{"mv(t/v2.dat small/cur.dat)", "t/v2.dat"},
                  {"mvext(t/v2.dat small/cur.dat)", "t/v2.dat"},
                  {"mvwild(w/*.dat small)", "w/cur.dat"}};
    for (const bool acrossFileSystems : {false, true}) {
        for (const auto& c : kCases) {
            const std::string what = std::string(c.line) + (acrossFileSystems ? ", copied" : "");
            Write("archive/v1.dat", "v1 text");
            Write(c.source, "v2 text");
            fs::create_directories("small");
            fs::remove("small/cur.dat");
            fs::create_symlink("../archive/v1.dat", "small/cur.dat");
            testsupport::FaultRename rename;
            if (acrossFileSystems)
                rename.FailInto("small/cur.dat", 1);
            EXPECT_EQ(Run(c.line), 0) << what;
            EXPECT_FALSE(fs::is_symlink("small/cur.dat")) << what;
            EXPECT_EQ(Read("small/cur.dat"), "v2 text") << what;
            EXPECT_EQ(Read("archive/v1.dat"), "v1 text") << what;
            EXPECT_FALSE(Exists(c.source)) << what;
        }
    }
}

// A file of a base name is the base alone or the base, ".", and one extension: "a.b.txt" is no
// file of "a", and "A.txt" none beside "a.txt". So no call takes a file of another group, no two
// files become one, and no file replaces another one of the call. Each line on a fresh folder.
TEST_F(TransferTest, ExtensionGroupsKeepTheirFilesApart) {
    const Case kCases[] = {
        {"cpext(t/a.txt t/x.txt)",
         0,
         {{"t/x.txt", "a"}, {"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}},
         4716,
         {}},
        {"cpext(t/a.txt t/a.bak)",
         -1,
         {{"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}},
         4716,
         {"cpext(\"t/a.txt\" \"t/a.bak\") -> -1"}},
        {"cpext(t/a.txt t/a.b.txt)",
         0,
         {{"t/a.txt", "a"}, {"t/a.b.txt", "a"}, {"t/A.txt", "A"}},
         4716,
         {}},
        {"cpext(t/a.b.txt t/x.txt)",
         0,
         {{"t/x.txt", "a.b"}, {"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}},
         4716,
         {}},
        {"cpext(t/A.txt t/x.txt)", 0, {{"t/x.txt", "A"}, {"t/a.txt", "a"}}, 4716, {}},
        {"mvext(t/a.txt t/x.txt)",
         0,
         {{"t/x.txt", "a"}, {"t/a.txt", ""}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}},
         4719,
         {}},
        {"mvext(t/a.txt t/a.bak)",
         0,
         {{"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}},
         4719,
         {}},
        {"mvext(t/a.txt t/a.b.txt)",
         0,
         {{"t/a.txt", ""}, {"t/a.b.txt", "a"}, {"t/A.txt", "A"}},
         4719,
         {}},
        {"mvext(t/A.txt t/x.txt)",
         0,
         {{"t/x.txt", "A"}, {"t/A.txt", ""}, {"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}},
         4719,
         {}},
        {"rmext(t/a.txt)", 0, {{"t/a.txt", ""}, {"t/a.b.txt", "a.b"}, {"t/A.txt", "A"}}, 8910, {}},
        {"rmext(t/a.b.txt)", 0, {{"t/a.txt", "a"}, {"t/a.b.txt", ""}, {"t/A.txt", "A"}}, 8910, {}},
        {"rmext(t/A.txt)", 0, {{"t/a.txt", "a"}, {"t/a.b.txt", "a.b"}, {"t/A.txt", ""}}, 8910, {}},
    };
    for (const Case& c : kCases) {
        fs::remove_all("t");
        Write("t/a.txt", "a");
        Write("t/a.b.txt", "a.b");
        Write("t/A.txt", "A");
        Check(c);
    }
}

// A call whose files would become one (two names that differ only in case, the second finding
// the file the first made), or whose file would replace another of its files, is refused with
// the reason before it changes anything.
TEST_F(TransferTest, TwoFilesThatWouldBecomeOneAreRefused) {
    const struct {
        std::vector<std::string> files; // in t, each holding its own name
        const char* line;
        const char* reason; // in the log of the copy line (8902, 8922)
    } kCases[] = {
        {{"a.txt", "A.txt"}, "mvwild(t/*.txt d)", "would both become \"d/a.txt\""},
        {{"a.txt", "A.txt"}, "cpwild(t/*.txt d)", "would both become \"d/a.txt\""},
        {{"a.txt", "a.TXT"}, "cpext(t/a.txt d/x.txt)", "would both become \"d/x.txt\""},
        {{"a.txt", "a.TXT"}, "mvext(t/a.txt d/x.txt)", "would both become \"d/x.txt\""},
        // "a.b.3" is a file of "a" (its extension "b.3"), and the target of "a.3".
        {{"a.3", "a.b.3"},
         "cpext(t/a.3 t/a.b.x)",
         "\"t/a.3\" would replace \"t/a.b.3\", a file it copies"},
        {{"a.txt", "A.txt"}, "cpwild(t/*.txt t)", "\"t/A.txt\" would be copied onto itself"},
    };
    for (const auto& c : kCases) {
        fs::remove_all("t");
        fs::remove_all("d");
        fs::create_directory("d");
        for (const std::string& file : c.files)
            Write("t/" + file, file);
        EXPECT_EQ(Run(c.line), -1) << c.line;
        for (const std::string& file : c.files)
            EXPECT_EQ(Read("t/" + file), file) << c.line;
        EXPECT_EQ(Names("t").size(), c.files.size()) << c.line;
        EXPECT_TRUE(Names("d").empty()) << c.line;
        const std::string log = Read("errlog.err");
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.line << "\n" << log;
    }
}

// A later command of a line never replaces a file that an earlier one made through a name in
// another case: the second move keeps its file where it was. Named as it was made, the file is
// the line's to replace.
TEST_F(TransferTest, ALineNeverReplacesAFileItMadeThroughAnotherName) {
    fs::remove_all("t");
    fs::remove_all("d");
    Write("t/a.txt", "lower-a");
    Write("t/A.txt", "UPPER-A");
    fs::create_directory("d");
    EXPECT_EQ(Run("mv(t/a.txt d/a.txt); mv(t/A.txt d/A.txt)"), EEXIST);
    EXPECT_EQ(Names("d"), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(Read("d/a.txt"), "lower-a");
    EXPECT_EQ(Read("t/A.txt"), "UPPER-A");
    EXPECT_EQ(Run("cp(t/A.txt d/b.txt); cp(d/a.txt d/B.TXT)"), EEXIST);
    EXPECT_EQ(Read("d/b.txt"), "UPPER-A");
    EXPECT_EQ(Run("cp(t/A.txt d/c.txt); cp(d/a.txt d/c.txt)"), 0);
    EXPECT_EQ(Read("d/c.txt"), "lower-a");
    // Each line is a call of its own: a file made by an earlier line is any file.
    EXPECT_EQ(Run("cp(t/A.txt d/C.TXT)"), 0);
    EXPECT_EQ(Read("d/c.txt"), "UPPER-A");
}

// An empty file is a file: the set copies and moves take it, replacing the old target.
TEST_F(TransferTest, EmptyFilesAreCopiedAndMoved) {
    const struct {
        const char* line;
        const char* target;
        bool moved;
    } kCases[] = {{"cpwild(t/e.txt d)", "d/e.txt", false},
                  {"mvwild(t/e.txt d)", "d/e.txt", true},
                  {"cpext(t/e.txt d/e.txt)", "d/e.txt", false},
                  {"mvext(t/e.txt d/e.txt)", "d/e.txt", true}};
    fs::remove_all("t");
    fs::remove_all("d");
    for (const auto& c : kCases) {
        Write("t/e.txt", "");
        Write(c.target, "old");
        EXPECT_EQ(Run(c.line), 0) << c.line;
        EXPECT_TRUE(Exists(c.target)) << c.line;
        EXPECT_EQ(fs::file_size(c.target), 0u) << c.line;
        EXPECT_EQ(Exists("t/e.txt"), !c.moved) << c.line;
    }
}

// A move to the same name in another case renames, a file and a folder alike.
TEST_F(TransferTest, AMoveThatChangesOnlyTheCaseRenames) {
    fs::remove_all("t");
    Write("t/a.txt", "a");
    fs::create_directory("t/dir");
    EXPECT_EQ(Run("mv(t/a.txt t/A.TXT)"), 0);
    EXPECT_EQ(Run("mv(t/dir t/Dir)"), 0);
    EXPECT_EQ(Names("t"), (std::vector<std::string>{"A.TXT", "Dir"}));
    EXPECT_EQ(Read("t/A.TXT"), "a");
}

// Each command's lines for no arguments and for a missing word, under its own code.
TEST_F(TransferTest, MissingArgumentsAreLoggedWithTheCommandsCode) {
    const struct {
        const char* name;
        int code;
    } kCommands[] = {{"cp", 4715}, {"cpext", 4716}, {"cpwild", 4717},
                     {"mv", 4718}, {"mvext", 4719}, {"mvwild", 4720}};
    for (const auto& command : kCommands) {
        const std::string name = command.name;
        const std::string missing =
            "___Shell: \"" + name + "(...\" missing ')' or missing arguments";
        const Case kCases[] = {
            {"()", -1, {}, command.code, {missing}},
            {"(a b", -1, {}, command.code, {missing}},
            {"(only)", -1, {}, command.code, {name + "(\"only\" \"(null)\")"}},
            {"(\"\" target)", -1, {}, command.code, {name + "(\"\" \"target\")"}},
        };
        for (const Case& c : kCases)
            Check({(name + c.line).c_str(), c.want, c.files, c.code, c.log});
    }
}

} // namespace
