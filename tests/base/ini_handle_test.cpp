#include "base/ini_handle.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The entries of the error log that carry the code.
int LinesWithCode(int code) {
    const std::string log = ReadFile("errlog.err");
    const std::string tag = "(" + std::to_string(100000 + code).substr(1) + ")";
    int count = 0;
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1))
        ++count;
    return count;
}

// Closes the ini at the end of a test without writing it.
struct Ini {
    explicit Ini(const std::string& path, int readonly = 0)
        : handle(ini_open(path.c_str(), readonly)) {}
    ~Ini() {
        if (handle)
            ini_close(handle, 0);
    }
    IniHandle* handle;
};

// The ini's contents as the file would hold them.
std::string Saved(IniHandle* ini, const std::string& path) {
    EXPECT_EQ(0, ini_write(ini));
    return ReadFile(path);
}

const char* const kSample = "top=before any section\n"
                            "; comment\n"
                            "# another comment\n"
                            "\n"
                            "[Alpha]\n"
                            "k = v\n"
                            "a/b=1\n"
                            "no equals sign\n"
                            "=starts with equals\n"
                            "eq=x=y\n"
                            "dup=first\n"
                            "[Empty]\n"
                            "[ ]\n"
                            "blank=section name\n"
                            "[ALPHA]\n"
                            "A\\B=2\n"
                            "DUP=last\n"
                            "   [Beta]   \r\n"
                            "  z =  9  \r\n";

TEST(IniHandleTest, LoadsTheSyntaxAndWritesOnlySectionsAndEntries) {
    WriteFile("sample.ini", kSample);
    Ini ini("sample.ini");
    ASSERT_NE(nullptr, ini.handle);
    EXPECT_EQ(0, ini_lasterror());
    EXPECT_STREQ(" v", ini_get(ini.handle, "alpha", "k")); // blanks behind "=" are kept
    EXPECT_STREQ("x=y", ini_get(ini.handle, "Alpha", "eq"));
    EXPECT_STREQ("2", ini_get(ini.handle, "ALPHA", "a/b"));
    EXPECT_STREQ("last", ini_get(ini.handle, "Alpha", "Dup"));
    EXPECT_STREQ("  9", ini_get(ini.handle, "beta", "Z"));
    EXPECT_EQ(nullptr, ini_get(ini.handle, "Empty", "x"));
    EXPECT_EQ(2003, ini_lasterror()) << "a header without entries makes no section";
    EXPECT_EQ(std::string("\n[Alpha]\nk= v\nA\\B=2\neq=x=y\nDUP=last\n\n[Beta]\nz=  9\n"),
              Saved(ini.handle, "sample.ini"));
}

TEST(IniHandleTest, LongLinesAreReadWhole) {
    // A tail that would read as an entry of its own if the line were cut.
    const std::string value = std::string(1500, 'x') + "tail=cut" + std::string(70000, 'y');
    WriteFile("long.ini", "[S]\nk=" + value + "\nnext=1\n");
    Ini ini("long.ini");
    ASSERT_NE(nullptr, ini.handle);
    EXPECT_EQ(value, ini_get(ini.handle, "S", "k"));
    EXPECT_STREQ("1", ini_get(ini.handle, "S", "next"));
    EXPECT_EQ(nullptr, ini_get(ini.handle, "S", "tail"));
    EXPECT_EQ("\n[S]\nk=" + value + "\nnext=1\n", Saved(ini.handle, "long.ini"));
}

TEST(IniHandleTest, SectionNamesOf260CharactersCannotBeStored) {
    const std::string longest(259, 's');
    WriteFile("names.ini",
              "[" + longest + "]\na=1\n[" + std::string(260, 't') + "]\nb=2\n[S]\nc=3\n");
    Ini ini("names.ini");
    ASSERT_NE(nullptr, ini.handle);
    EXPECT_STREQ("1", ini_get(ini.handle, longest.c_str(), "a"));
    EXPECT_EQ(-1, ini_put(ini.handle, std::string(260, 't').c_str(), "b", "2", -1));
    EXPECT_STREQ("3", ini_get(ini.handle, "S", "c"));
    IniCursor cursor;
    int sections = 0;
    for (const char* name = ini_firstsection(ini.handle, &cursor); name;
         name = ini_nextsection(&cursor))
        ++sections;
    EXPECT_EQ(2, sections);
}

TEST(IniHandleTest, ErrorCodes) {
    Ini ini("codes.ini");
    ASSERT_NE(nullptr, ini.handle);
    EXPECT_EQ(2010, ini_lasterror());
    ASSERT_EQ(0, ini_put(ini.handle, "S", "k", "v", -1));

    struct Case {
        const char* section;
        const char* key;
        int code;
    };
    const Case kCases[] = {
        {"S", "missing", 2004}, {"T", "k", 2003}, {"", "k", 2003},  {" \t", "k", 2003},
        {nullptr, "k", 2003},   {"S", "", 2004},  {"S", " ", 2004}, {"S", nullptr, 2004},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "[" << (c.section ? c.section : "(null)") << "] "
                                        << (c.key ? c.key : "(null)"));
        EXPECT_EQ(nullptr, ini_get(ini.handle, c.section, c.key));
        EXPECT_EQ(c.code, ini_lasterror());
        EXPECT_EQ(c.code, ini_delete(ini.handle, c.section, c.key));
    }
    EXPECT_EQ(2003, ini_put(ini.handle, " ", "k", "v", -1));
    EXPECT_EQ(2004, ini_put(ini.handle, "S", "  ", "v", -1));

    EXPECT_EQ(1, ini_check(ini.handle));
    EXPECT_EQ(0, ini_lasterror());
    EXPECT_EQ(0, ini_check(nullptr));
    EXPECT_EQ(2001, ini_lasterror());
    char foreign[512] = "not an ini";
    IniHandle* wrong = reinterpret_cast<IniHandle*>(foreign);
    EXPECT_EQ(0, ini_check(wrong));
    EXPECT_EQ(2002, ini_lasterror());
    EXPECT_EQ(nullptr, ini_get(wrong, "S", "k"));
    EXPECT_EQ(2002, ini_put(wrong, "S", "k", "v", -1));
    EXPECT_EQ(2001, ini_write(nullptr));
    EXPECT_EQ(2002, ini_close(wrong, 1));
    EXPECT_EQ(2001, ini_mergekeep(ini.handle, nullptr));
    EXPECT_EQ(2002, ini_mergereplace(wrong, ini.handle));
}

TEST(IniHandleTest, FileNames) {
    WriteFile("plain.ini", "[S]\nfrom=plain.ini\n");
    WriteFile("dotted.", "[S]\nfrom=dotted.\n");
    WriteFile("other.cfg", "[S]\nfrom=other.cfg\n");
    WriteFile("Upper.ini", "[S]\nfrom=Upper.ini\n");
    std::filesystem::create_directory("sub");
    WriteFile("sub/inner.ini", "[S]\nfrom=sub/inner.ini\n");
    struct Case {
        const char* path;
        const char* from; // null: the file cannot be read
    };
    const Case kCases[] = {
        {"plain", "plain.ini"},
        {"  plain.ini\t", "plain.ini"},
        {"dotted.", "dotted."},
        {"other.cfg", "other.cfg"},
        // A name that is not there as written is the file whose name differs only in case.
        {"upper", "Upper.ini"},
        {"missing", nullptr},
        {"Upper", "Upper.ini"},
        // A "\\" written in a script or a configuration separates directories too.
        {"sub\\inner", "sub/inner.ini"},
        {"sub/inner.ini", "sub/inner.ini"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        Ini ini(c.path);
        ASSERT_NE(nullptr, ini.handle);
        EXPECT_EQ(c.from ? 0 : 2010, ini_lasterror());
        const char* from = ini_get(ini.handle, "S", "from");
        EXPECT_STREQ(c.from, from);
    }

    EXPECT_EQ(nullptr, ini_open("", 0));
    EXPECT_EQ(2000, ini_lasterror());
    EXPECT_EQ(nullptr, ini_open(" ", 0));
    EXPECT_EQ(2000, ini_lasterror());
    EXPECT_EQ(nullptr, ini_open(nullptr, 0));
    EXPECT_EQ(2000, ini_lasterror());
    EXPECT_EQ(nullptr, ini_open(std::string(PATH_MAX - 4, 'n').c_str(), 0))
        << "PATH_MAX with .ini added";
    EXPECT_EQ(2010, ini_lasterror());
    Ini longest(std::string(255, 'n'));
    EXPECT_NE(nullptr, longest.handle);
}

// A path as long as the system takes, beyond 259 characters, is written and read back.
TEST(IniHandleTest, AnIniDeepInFoldersIsWrittenAndReadBack) {
    std::string folder = "deep";
    while (folder.size() < 300)
        folder += "/" + std::string(40, 'f');
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/VANTREL_Export.ini";
    IniHandle* written = ini_open(path.c_str(), 0);
    ASSERT_NE(nullptr, written);
    EXPECT_EQ(0, ini_put(written, "Export", "Export_Id", "abc", -1));
    EXPECT_EQ(0, ini_write(written));
    ini_close(written, 0);
    IniHandle* read = ini_open(path.c_str(), 1);
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("abc", ini_get(read, "Export", "Export_Id"));
    ini_close(read, 0);
}

TEST(IniHandleTest, MissingFileOpensEmptyAndCanBeSaved) {
    IniHandle* ini = ini_open("new", 0);
    ASSERT_NE(nullptr, ini);
    EXPECT_EQ(2010, ini_lasterror());
    IniCursor cursor;
    EXPECT_EQ(nullptr, ini_firstsection(ini, &cursor));
    EXPECT_EQ(0, ini_put(ini, "Main", "key", "value", -1));
    EXPECT_EQ(0, ini_close(ini, 1));
    EXPECT_EQ("\n[Main]\nkey=value\n", ReadFile("new.ini"));
}

TEST(IniHandleTest, OrderOfChanges) {
    WriteFile("order.ini", "[S]\na=1\nb=2\nc=3\n[T]\nx=1\n");
    Ini ini("order.ini");
    ASSERT_NE(nullptr, ini.handle);
    EXPECT_EQ(0, ini_put(ini.handle, "s", "B", "two", -1)); // keeps its place
    EXPECT_EQ(0, ini_delete(ini.handle, "S", "a"));
    EXPECT_EQ(0, ini_put(ini.handle, "S", " d ", "4", -1)); // trimmed, to the end
    EXPECT_EQ(0, ini_put(ini.handle, "S", "e", "5xxx", 1));
    EXPECT_EQ(0, ini_put(ini.handle, "U", "u", "", -1)); // a new section at the end
    EXPECT_EQ(0, ini_delete(ini.handle, "T", "x"));      // a section without entries stays
    EXPECT_EQ(0, ini_put(ini.handle, "S", "f", nullptr, 3));
    EXPECT_EQ("\n[S]\nB=two\nc=3\nd=4\ne=5\nf=\n\n[T]\n\n[U]\nu=\n",
              Saved(ini.handle, "order.ini"));
}

TEST(IniHandleTest, CursorsWalkSectionsAndEntries) {
    WriteFile("walk.ini", "[A]\nk1=v1\nk2=v2\n[B]\nk3=v3\n");
    Ini ini("walk.ini");
    IniCursor sections;
    IniCursor entries;
    EXPECT_STREQ("A", ini_firstsection(ini.handle, &sections));
    EXPECT_STREQ("k1=v1", ini_firstentry(ini.handle, &entries, "a"));
    EXPECT_STREQ("v1", ini_curvalue(&entries));
    EXPECT_STREQ("k2=v2", ini_nextentry(&entries));
    EXPECT_STREQ("k2=v2", ini_curentry(&entries));
    EXPECT_STREQ("v2", ini_curvalue(&entries));
    EXPECT_EQ(nullptr, ini_nextentry(&entries));
    EXPECT_STREQ("A", ini_cursection(&sections)) << "cursors walk independently";
    EXPECT_STREQ("B", ini_nextsection(&sections));
    EXPECT_EQ(nullptr, ini_nextsection(&sections));
    EXPECT_EQ(nullptr, ini_firstentry(ini.handle, &entries, "missing"));
    EXPECT_EQ(nullptr, ini_nextentry(&entries));
    EXPECT_EQ(nullptr, ini_curvalue(&entries));
}

TEST(IniHandleTest, Merges) {
    WriteFile("dest.ini", "[S]\na=1\nb=2\nd=4\n");
    WriteFile("src.ini", "[s]\nB=3\nc=5\n[T]\nx=1\n");
    struct Case {
        bool replace;
        const char* want;
    };
    const Case kCases[] = {
        {false, "\n[S]\na=1\nb=2\nd=4\nc=5\n\n[T]\nx=1\n\n[U]\n"},
        {true, "\n[S]\na=1\nd=4\nB=3\nc=5\n\n[T]\nx=1\n\n[U]\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.replace ? "replace" : "keep");
        WriteFile("dest.ini", "[S]\na=1\nb=2\nd=4\n");
        Ini destination("dest.ini");
        Ini source("src.ini");
        EXPECT_EQ(2004, ini_put(source.handle, "U", "", "", -1)); // leaves U without entries
        EXPECT_EQ(
            0, (c.replace ? ini_mergereplace : ini_mergekeep)(destination.handle, source.handle));
        EXPECT_EQ(c.want, Saved(destination.handle, "dest.ini"));
    }

    Ini readonly("dest.ini", 1);
    Ini source("src.ini");
    EXPECT_EQ(2005, ini_mergekeep(readonly.handle, source.handle));
    EXPECT_EQ(0, ini_mergereplace(source.handle, source.handle));
    EXPECT_EQ("\n[s]\nB=3\nc=5\n\n[T]\nx=1\n", Saved(source.handle, "src.ini"));
}

TEST(IniHandleTest, MergeMarksModifiedAndCloseWritesIt) {
    WriteFile("dest.ini", "[S]\na=1\n");
    WriteFile("src.ini", "[S]\nb=2\n");
    IniHandle* destination = ini_open("dest.ini", 0);
    Ini source("src.ini");
    ASSERT_EQ(0, ini_mergekeep(destination, source.handle));
    EXPECT_EQ(0, ini_close(destination, 1));
    EXPECT_EQ("\n[S]\na=1\nb=2\n", ReadFile("dest.ini"));

    // Unchanged: close does not touch the file.
    WriteFile("dest.ini", "[S]\n; kept as it is\na=1\n");
    EXPECT_EQ(0, ini_close(ini_open("dest.ini", 0), 1));
    EXPECT_EQ("[S]\n; kept as it is\na=1\n", ReadFile("dest.ini"));
}

TEST(IniHandleTest, ReadOnlyChangesMemoryOnly) {
    const std::string text = "[S]\nk=v\n";
    WriteFile("ro.ini", text);
    IniHandle* ini = ini_open("ro.ini", 1);
    ASSERT_NE(nullptr, ini);
    EXPECT_EQ(0, ini_put(ini, "S", "k", "changed", -1));
    EXPECT_STREQ("changed", ini_get(ini, "S", "k"));
    EXPECT_EQ(2005, ini_write(ini));
    EXPECT_EQ(text, ReadFile("ro.ini"));
    EXPECT_EQ(0, ini_close(ini, 1));
    EXPECT_EQ(text, ReadFile("ro.ini"));
}

TEST(IniHandleTest, TheReadOnlyMarkCanBeSwitched) {
    WriteFile("switch.ini", "[S]\nk=v\n");
    IniHandle* ini = ini_open("switch.ini", 1);
    ASSERT_NE(nullptr, ini);
    EXPECT_EQ(0, ini_setreadonly(ini, 0));
    EXPECT_EQ(0, ini_put(ini, "S", "k", "w", -1));
    EXPECT_EQ(0, ini_write(ini));
    EXPECT_EQ("\n[S]\nk=w\n", ReadFile("switch.ini"));
    EXPECT_EQ(0, ini_setreadonly(ini, 1));
    EXPECT_EQ(0, ini_put(ini, "S", "k", "x", -1));
    EXPECT_EQ(2005, ini_write(ini));
    EXPECT_EQ(0, ini_close(ini, 1));
    EXPECT_EQ("\n[S]\nk=w\n", ReadFile("switch.ini"));
    EXPECT_EQ(2001, ini_setreadonly(nullptr, 1));
}

TEST(IniHandleTest, SaveReplacesTheFileWholeKeepingItsMode) {
    WriteFile("mode.ini", "[S]\nk=v\n");
    ASSERT_EQ(0, chmod("mode.ini", 0640));
    Ini ini("mode.ini");
    ASSERT_EQ(0, ini_put(ini.handle, "S", "k", "w", -1));
    EXPECT_EQ("\n[S]\nk=w\n", Saved(ini.handle, "mode.ini"));
    struct stat status;
    ASSERT_EQ(0, stat("mode.ini", &status));
    EXPECT_EQ(0640u, status.st_mode & 07777);

    // A name that cannot be replaced by a file (a directory): 2010, nothing left behind, and
    // the ini stays modified.
    std::filesystem::create_directory("dir.ini");
    IniHandle* blocked = ini_open("dir.ini", 0);
    ASSERT_NE(nullptr, blocked);
    ASSERT_EQ(0, ini_put(blocked, "S", "k", "v", -1));
    EXPECT_EQ(2010, ini_write(blocked));
    EXPECT_EQ(2010, ini_close(blocked, 1)) << "still modified, so close tries again";
    EXPECT_TRUE(std::filesystem::is_directory("dir.ini"));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        files += entry.path().filename().string().rfind("dir.ini", 0) == 0 ? 1 : 0;
    EXPECT_EQ(1, files);
}

// Another process writes the file between this ini's reading and its write: the other's change
// stays and this write is refused (2010, logged); read again, the ini writes its change on top.
// The same for a file that was missing when it was read and is made meanwhile.
TEST(IniHandleTest, AWriteNeverUndoesAChangeMadeSinceTheRead) {
    const auto otherProcessSets = [](const char* path, const char* key) {
        const pid_t child = fork();
        if (child == 0) {
            IniHandle* other = ini_open(path, 0);
            _exit(other != nullptr && ini_put(other, "S", key, "other", -1) == 0 &&
                          ini_close(other, 1) == 0
                      ? 0
                      : 1);
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "a file there" : "no file yet");
        std::remove("shared.ini");
        std::remove("errlog.err");
        if (existed)
            WriteFile("shared.ini", "[S]\nk=v\n");
        IniHandle* mine = ini_open("shared.ini", 0);
        ASSERT_NE(nullptr, mine);
        ASSERT_EQ(0, ini_put(mine, "S", "mine", "1", -1));
        ASSERT_TRUE(otherProcessSets("shared.ini", "theirs"));
        EXPECT_EQ(2010, ini_write(mine));
        EXPECT_EQ(1, LinesWithCode(2010));
        EXPECT_EQ(0, ini_close(mine, 0));
        EXPECT_NE(ReadFile("shared.ini").find("theirs=other"), std::string::npos);
        EXPECT_EQ(ReadFile("shared.ini").find("mine"), std::string::npos);

        mine = ini_open("shared.ini", 0);
        ASSERT_EQ(0, ini_put(mine, "S", "mine", "1", -1));
        EXPECT_EQ(0, ini_write(mine));
        // Its own write is the file it replaces next.
        ASSERT_EQ(0, ini_put(mine, "S", "mine", "2", -1));
        EXPECT_EQ(0, ini_close(mine, 1));
        EXPECT_NE(ReadFile("shared.ini").find("theirs=other"), std::string::npos);
        EXPECT_NE(ReadFile("shared.ini").find("mine=2"), std::string::npos);
    }
}

// A pipe in the ini's place is not waited for: it reads as no file (2010), and is not written.
TEST(IniHandleTest, APipeIsNoIniFile) {
    ASSERT_EQ(0, mkfifo("pipe.ini", 0600));
    IniHandle* ini = ini_open("pipe.ini", 0);
    ASSERT_NE(nullptr, ini);
    EXPECT_EQ(2010, ini_lasterror());
    ASSERT_EQ(0, ini_put(ini, "S", "k", "v", -1));
    EXPECT_EQ(2010, ini_close(ini, 1));
    struct stat status {};
    ASSERT_EQ(0, lstat("pipe.ini", &status));
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(IniHandleTest, ErrorCodeBelongsToTheCallingThread) {
    EXPECT_EQ(nullptr, ini_open("", 0));
    ASSERT_EQ(2000, ini_lasterror());
    int other = -5;
    std::thread([&] {
        other = ini_lasterror();
        ini_check(nullptr);
    }).join();
    EXPECT_EQ(0, other);
    EXPECT_EQ(2000, ini_lasterror());
}

TEST(IniHandleTest, TextsThatWouldReadBackAsOtherLinesAreRefused) {
    const std::string text = "[CONNECT]\nDBUSER=owner\n";
    WriteFile("safe.ini", text);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case kCases[] = {
        {"S", "k", "line1\nDBUSER=intruder\n[CONNECT]\nCONNECTSTRING=x"},
        {"S", "k", "a\rb"},
        {"S", "k", "ends in a line feed\n"},
        {"S", "a=b", "v"},
        {"S", "[CONNECT]", "v"},
        {"S", " [CONNECT", "v"},
        {"S", "k\n[CONNECT]\nDBUSER", "intruder"},
        {"S]\n[CONNECT", "DBUSER", "intruder"},
        {"CONNECT]x", "k", "v"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "[" << c.section << "] " << c.key << "=" << c.value);
        const int logged = LinesWithCode(2006);
        IniHandle* ini = ini_open("safe.ini", 0);
        ASSERT_NE(nullptr, ini);
        EXPECT_EQ(2006, ini_put(ini, c.section, c.key, c.value, -1));
        EXPECT_EQ(2006, ini_lasterror());
        EXPECT_EQ(1, LinesWithCode(2006) - logged);
        EXPECT_EQ(nullptr, ini_get(ini, c.section, c.key));
        EXPECT_STREQ("owner", ini_get(ini, "CONNECT", "DBUSER"));
        EXPECT_EQ(0, ini_close(ini, 1)) << "nothing changed, nothing written";
        EXPECT_EQ(text, ReadFile("safe.ini"));
    }

    // The length given counts: a line feed beyond it is not part of the value.
    Ini ini("safe.ini");
    EXPECT_EQ(0, ini_put(ini.handle, "S", "k", "kept\ncut", 4));
    EXPECT_EQ(0, ini_put(ini.handle, "S", "blanks", " = [x] ", -1));
    EXPECT_EQ("\n[CONNECT]\nDBUSER=owner\n\n[S]\nk=kept\nblanks= = [x] \n",
              Saved(ini.handle, "safe.ini"));
}

// The ini's sections and entries as the file would hold them, read through the cursors.
std::string Walked(IniHandle* ini) {
    std::string text;
    IniCursor sections;
    IniCursor entries;
    for (const char* name = ini_firstsection(ini, &sections); name;
         name = ini_nextsection(&sections)) {
        text += "\n[" + std::string(name) + "]\n";
        for (const char* entry = ini_firstentry(ini, &entries, name); entry;
             entry = ini_nextentry(&entries))
            text += std::string(entry) + "\n";
    }
    return text;
}

TEST(IniHandleTest, LargeFilesLoadWholeWithRepeatedNamesInTheirFirstPlaces) {
    // 40,000 lines of one section and 40,000 sections (how their load time grows with their
    // size is measured by bench/ini_load_bench).
    constexpr int kLines = 40000;
    struct Case {
        const char* what;
        std::string file;
        std::string saved;
    };
    Case one{"one section of 40,000 entries", "[Big]\n", "\n[Big]\n"};
    Case many{"40,000 sections", "", ""};
    for (int i = 0; i < kLines; ++i) {
        const std::string n = std::to_string(i);
        one.file += "Key" + n + "=value " + n + "\n";
        one.saved += "Key" + n + "=value " + n + "\n";
        many.file += "[Section " + n + "]\nkey=" + n + "\n";
        many.saved += "\n[Section " + n + "]\nkey=" + n + "\n";
    }
    // Repeated keys and sections in other spellings keep their first places.
    one.file += "KEY0=first again\n";
    one.saved.replace(one.saved.find("Key0=value 0"), 12, "KEY0=first again");
    many.file += "[SECTION 7]\nkey=seven\n";
    many.saved.replace(many.saved.find("key=7\n"), 6, "key=seven\n");
    for (const Case& c : {one, many}) {
        testsupport::WriteFile("large.ini", c.file);
        Ini ini("large.ini");
        ASSERT_NE(nullptr, ini.handle) << c.what;
        EXPECT_EQ(0, ini_lasterror()) << c.what;
        EXPECT_EQ(c.saved, Walked(ini.handle)) << c.what;
    }
}

// A model of an ini: the sections and their entries in order, names compared as the ini compares
// them.
class IniModel {
public:
    static std::string Fold(std::string name) {
        for (char& c : name)
            c = c == '\\' ? '/' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return name;
    }

    const char* Get(const std::string& section, const std::string& key) {
        Section* s = Find(section);
        const Entry* e = s ? Find(*s, key) : nullptr;
        return e ? e->value.c_str() : nullptr;
    }
    // Sets the value; with move, an existing key goes to the end (as a replacing merge does).
    void Put(const std::string& section, const std::string& key, const std::string& value,
             bool move = false) {
        Section* s = Find(section);
        if (s == nullptr)
            s = &m_sections.emplace_back(Section{section, {}});
        Entry* e = Find(*s, key);
        if (e != nullptr && move) {
            s->entries.erase(s->entries.begin() + (e - s->entries.data()));
            e = nullptr;
        }
        if (e == nullptr)
            s->entries.push_back({key, value});
        else
            *e = {key, value};
    }
    // The code ini_delete answers.
    int Delete(const std::string& section, const std::string& key) {
        Section* s = Find(section);
        if (s == nullptr)
            return 2003;
        Entry* e = Find(*s, key);
        if (e == nullptr)
            return 2004;
        s->entries.erase(s->entries.begin() + (e - s->entries.data()));
        return 0;
    }
    void Merge(const IniModel& source, bool replace) {
        for (const Section& from : source.m_sections) {
            if (Find(from.name) == nullptr)
                m_sections.push_back({from.name, {}});
            for (const Entry& entry : from.entries) {
                if (replace || Get(from.name, entry.key) == nullptr)
                    Put(from.name, entry.key, entry.value, true);
            }
        }
    }
    std::string Text() const {
        std::string text;
        for (const Section& s : m_sections) {
            text += "\n[" + s.name + "]\n";
            for (const Entry& e : s.entries)
                text += e.key + "=" + e.value + "\n";
        }
        return text;
    }

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };

    Section* Find(const std::string& name) {
        for (Section& s : m_sections)
            if (Fold(s.name) == Fold(name))
                return &s;
        return nullptr;
    }
    static Entry* Find(Section& section, const std::string& key) {
        for (Entry& e : section.entries)
            if (Fold(e.key) == Fold(key))
                return &e;
        return nullptr;
    }

    std::vector<Section> m_sections;
};

TEST(IniHandleTest, LookupsFollowEveryChange) {
    // Puts, removals, replacements of values of other lengths and merges in a fixed random order,
    // on a few sections and keys in several spellings, against the model.
    const char* const kSections[] = {"S0", "s0", "Sub\\A", "sub/a", "T", "Other"};
    const char* const kKeys[] = {"k0", "K1", "k2", "K2", "a\\b", "A/B", "k3",   "k4",
                                 "k5", "K5", "k6", "k7", "k8",   "k9",  "Key10"};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    Ini ini("model.ini");
    IniModel model;
    for (int step = 0; step < 3000; ++step) {
        const std::string section = kSections[next(6)];
        const std::string key = kKeys[next(15)];
        const std::string value = "v" + std::to_string(step) + std::string(next(9), 'x');
        const std::string label = "step " + std::to_string(step) + ": [" + section + "] " + key;
        switch (next(10)) {
        case 0:
        case 1:
            EXPECT_EQ(model.Delete(section, key),
                      ini_delete(ini.handle, section.c_str(), key.c_str()))
                << label;
            break;
        case 2: {
            // A merge of a small ini of its own, keeping or replacing.
            Ini other("other.ini");
            IniModel source;
            for (int i = 0; i < 4; ++i) {
                const std::string s = kSections[next(6)];
                const std::string k = kKeys[next(15)];
                ASSERT_EQ(0, ini_put(other.handle, s.c_str(), k.c_str(), value.c_str(), -1));
                source.Put(s, k, value);
            }
            const bool replace = next(2) == 1;
            EXPECT_EQ(0, (replace ? ini_mergereplace : ini_mergekeep)(ini.handle, other.handle))
                << label;
            model.Merge(source, replace);
            break;
        }
        default:
            EXPECT_EQ(0, ini_put(ini.handle, section.c_str(), key.c_str(), value.c_str(), -1))
                << label;
            model.Put(section, key, value);
            break;
        }
        for (const char* probe : kKeys) {
            const char* want = model.Get(section, probe);
            const char* got = ini_get(ini.handle, section.c_str(), probe);
            EXPECT_EQ(std::string(want ? want : "(missing)"), std::string(got ? got : "(missing)"))
                << label << ", get " << probe;
        }
        if (step % 100 == 99) {
            ASSERT_EQ(model.Text(), Walked(ini.handle)) << label;
        }
    }
    // What was saved loads back the same.
    ASSERT_EQ(model.Text(), Saved(ini.handle, "model.ini"));
    Ini loaded("model.ini");
    EXPECT_EQ(model.Text(), Walked(loaded.handle));
    EXPECT_STREQ(model.Get("sub/a", "A/B"), ini_get(loaded.handle, "SUB\\a", "a\\B"));
}

} // namespace
