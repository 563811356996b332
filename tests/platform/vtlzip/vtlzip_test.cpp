// The archive library as its callers use it: loaded from beside the module, its two entries
// called with argument texts. Round trips, adding to an archive, failures that leave the archive
// as it was, damaged archives and entries that would write outside their folder, names outside
// ASCII on disk and in archives, names that pass the boundary of names, the reasons of failures,
// files and archives kept whole through failed writes and ends of the process, and an archive
// that would be its own file or entry.
#include "platform/os/own_module.h"
#include "platform/vtlzip/vtlzip.h"
#include "platform/vtlzip/vtlzip_loader.h"
#include "platform/vtlzip/zip_archive_maker.h"
#include "support/fault_rename.h"
#include "support/fault_write.h"
#include "support/process_meeting.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;
using ziptest::MakeArchive;

class VtlZipTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string moduleFolder = fs::path(platform::os::OwnModuleFile()).parent_path();
        const platform::vtlzip::ArchiveLibrary library =
            platform::vtlzip::LoadArchiveLibrary(moduleFolder.c_str(), nullptr);
        ASSERT_EQ(library.outcome, platform::vtlzip::ArchiveLibrary::Outcome::kLoaded);
        m_zip = library.zip;
        m_unzip = library.unzip;
        m_reason = library.reason;
        ASSERT_NE(m_zip, nullptr);
        ASSERT_NE(m_unzip, nullptr);
        ASSERT_NE(m_reason, nullptr);
    }
    int Zip(const std::string& arguments) { return m_zip(arguments.c_str()); }
    int Unzip(const std::string& arguments) { return m_unzip(arguments.c_str()); }
    std::string Reason() { return m_reason(); }

    vtlzip::ArchiveEntry m_zip = nullptr;
    vtlzip::ArchiveEntry m_unzip = nullptr;
    vtlzip::ReasonEntry m_reason = nullptr;
};

// "Grüße €.txt" in a folder "Ördner 1": as the file system holds it (UTF-8) and as the system
// names it (code page 1252).
constexpr const char* kUtf8Folder = "\xC3\x96rdner 1";
constexpr const char* kUtf8File = "Gr\xC3\xBC\xC3\x9F"
                                  "e \xE2\x82\xAC.txt";
constexpr const char* kAnsiFolder = "\xD6rdner 1";
constexpr const char* kAnsiFile = "Gr\xFC\xDF"
                                  "e \x80.txt";

// The general-purpose flags of an archive's first entry in its central directory.
unsigned FirstEntryFlags(const std::string& archive) {
    const std::string bytes = ReadFile(archive);
    const std::size_t header = bytes.find("PK\x01\x02");
    if (header == std::string::npos || header + 10 > bytes.size())
        return 0xFFFF;
    return static_cast<unsigned char>(bytes[header + 8]) |
           static_cast<unsigned char>(bytes[header + 9]) << 8;
}

// The names in the folder and below it, "/" separated, in name order.
std::vector<std::string> NamesBelow(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().lexically_relative(folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// The entries of an archive: name and compression method.
std::map<std::string, int> Entries(const std::string& archive) {
    std::map<std::string, int> entries;
    int error = 0;
    zip_t* opened = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (opened == nullptr)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(opened, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(opened, static_cast<zip_uint64_t>(i), 0, &stat);
        entries[stat.name] = stat.comp_method;
    }
    zip_discard(opened);
    return entries;
}

TEST_F(VtlZipTest, RoundTripsWithPrefixFoldersAndLevels) {
    fs::create_directories("z/sub/deeper");
    fs::create_directories("z/empty");
    WriteFile("z/x.txt", std::string(5000, 'x'));
    WriteFile("z/sub/y.txt", "why");
    WriteFile("z/sub/deeper/d.txt", "deep");
    WriteFile("other.txt", "other");
    ASSERT_EQ(Zip("-o -9 a.zip -Prefix=z z/x.txt z/sub z/empty other.txt"), 0);
    EXPECT_EQ(Entries("a.zip"), (std::map<std::string, int>{{"x.txt", ZIP_CM_DEFLATE},
                                                            {"sub/", ZIP_CM_STORE},
                                                            {"sub/y.txt", ZIP_CM_DEFLATE},
                                                            {"sub/deeper/", ZIP_CM_STORE},
                                                            {"sub/deeper/d.txt", ZIP_CM_DEFLATE},
                                                            {"empty/", ZIP_CM_STORE},
                                                            {"other.txt", ZIP_CM_DEFLATE}}));
    EXPECT_LT(fs::file_size("a.zip"), 1000u);
    ASSERT_EQ(Unzip("a.zip out/new"), 0);
    EXPECT_EQ(ReadFile("out/new/x.txt"), std::string(5000, 'x'));
    EXPECT_EQ(ReadFile("out/new/sub/y.txt"), "why");
    EXPECT_EQ(ReadFile("out/new/sub/deeper/d.txt"), "deep");
    EXPECT_EQ(ReadFile("out/new/other.txt"), "other");
    EXPECT_TRUE(fs::is_directory("out/new/empty"));

    // Stored, and a folder given outside a prefix keeps its own name.
    ASSERT_EQ(Zip("-o -0 b.zip z\\sub"), 0);
    EXPECT_EQ(Entries("b.zip"), (std::map<std::string, int>{{"sub/", ZIP_CM_STORE},
                                                            {"sub/y.txt", ZIP_CM_STORE},
                                                            {"sub/deeper/", ZIP_CM_STORE},
                                                            {"sub/deeper/d.txt", ZIP_CM_STORE}}));
    EXPECT_GT(fs::file_size("b.zip"), 0u);
}

TEST_F(VtlZipTest, AddsToAnExistingArchiveAndMakesItAnewWithO) {
    WriteFile("f1", "first");
    WriteFile("f2", "second");
    ASSERT_EQ(Zip("a.zip f1"), 0);
    WriteFile("f1", "first, changed");
    ASSERT_EQ(Zip("a.zip f1 f2"), 0);
    ASSERT_EQ(Entries("a.zip").size(), 2u);
    ASSERT_EQ(Unzip("a.zip out"), 0);
    EXPECT_EQ(ReadFile("out/f1"), "first, changed");
    EXPECT_EQ(ReadFile("out/f2"), "second");

    ASSERT_EQ(Zip("-o a.zip f2"), 0);
    EXPECT_EQ(Entries("a.zip"), (std::map<std::string, int>{{"f2", ZIP_CM_DEFLATE}}));
}

// Two processes that add to one archive at once: the first is held just before its new archive
// takes the old one's place, the second starts then. The second waits for the first and adds to
// its result, so the archive keeps both adds.
TEST_F(VtlZipTest, TwoAddsAtOnceKeepBothAdds) {
    fs::create_directory("t");
    for (const char* name : {"t/a", "t/b", "t/c"})
        WriteFile(name, name);
    ASSERT_EQ(Zip("t/arch.zip t/a"), 0);
    const std::string archive = fs::canonical("t/arch.zip").string();
    testsupport::Meeting meeting;
    const pid_t first = testsupport::ForkCall([&] {
        testsupport::FaultRename renames;
        renames.CallBeforeInto(archive, 1, [&] { meeting.Arrive(); });
        return Zip("t/arch.zip t/b");
    });
    const auto [firstCode, secondCode] =
        testsupport::MeetWhileHeld(meeting, first, [&] { return Zip("t/arch.zip t/c"); });
    EXPECT_EQ(firstCode, 0);
    EXPECT_EQ(secondCode, 0);
    std::vector<std::string> names;
    for (const auto& [name, method] : Entries("t/arch.zip"))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(VtlZipTest, TheDiagnosticsUtilitysCall) {
    fs::create_directory("dir");
    WriteFile("dir/f1", "one");
    WriteFile("dir/f2", "two");
    ASSERT_EQ(Zip("-o -9 \"x.zip\"  -Prefix=\"dir\" \"dir/f1\" \"dir/f2\""), 0);
    EXPECT_EQ(Entries("x.zip"),
              (std::map<std::string, int>{{"f1", ZIP_CM_DEFLATE}, {"f2", ZIP_CM_DEFLATE}}));
}

TEST_F(VtlZipTest, UnzipKeepsExistingFilesWithoutO) {
    WriteFile("a", "new a");
    WriteFile("b", "new b");
    ASSERT_EQ(Zip("n.zip a b"), 0);
    fs::create_directory("out");
    WriteFile("out/a", "old a");
    EXPECT_EQ(Unzip("n.zip out"), -4);
    EXPECT_EQ(ReadFile("out/a"), "old a");
    EXPECT_EQ(ReadFile("out/b"), "new b");
    EXPECT_EQ(Unzip("-o n.zip out"), 0);
    EXPECT_EQ(ReadFile("out/a"), "new a");
}

TEST_F(VtlZipTest, FailuresLeaveTheArchiveAsItWas) {
    WriteFile("f", "contents");
    WriteFile("no-zip.zip", "this is no archive");
    ASSERT_EQ(Zip("a.zip f"), 0);
    const std::string before = ReadFile("a.zip");
    fs::create_directory("locked");
    WriteFile("locked/secret", "s");
    chmod("locked/secret", 0);
    struct Case {
        const char* arguments;
        int want;
    };
    const Case kCases[] = {
        {"a.zip f missing", -4},
        {"-o a.zip missing", -4},
        {"a.zip f .", -4},  // a folder with a file that cannot be read...
        {"-x a.zip f", -2}, // an unknown option
        {"a.zip", -2},      // no file
        {"", -2},
        {"no-zip.zip f", -3},     // an existing file that is no archive
        {"nofolder/a.zip f", -3}, // an archive that cannot be written
    };
    const bool root = geteuid() == 0; // root reads what it likes
    for (const Case& c : kCases) {
        if (root && std::string(c.arguments) == "a.zip f .")
            continue;
        EXPECT_EQ(Zip(c.arguments), c.want) << c.arguments;
        EXPECT_EQ(ReadFile("a.zip"), before) << c.arguments;
    }
    EXPECT_EQ(ReadFile("no-zip.zip"), "this is no archive");
    EXPECT_FALSE(fs::exists("nofolder"));
}

TEST_F(VtlZipTest, DamagedArchivesGiveMinusThreeAndKeepWhatWasWritten) {
    WriteFile("first", "first file");
    WriteFile("second", std::string(20000, 's'));
    ASSERT_EQ(Zip("-o -0 a.zip first second"), 0);
    std::string bytes = ReadFile("a.zip");
    // The stored data of the second entry, changed: its check sum no longer matches.
    const std::size_t data = bytes.find(std::string(100, 's'));
    ASSERT_NE(data, std::string::npos);
    bytes[data + 50] = 'X';
    WriteFile("damaged.zip", bytes);
    EXPECT_EQ(Unzip("damaged.zip out"), -3);
    EXPECT_EQ(ReadFile("out/first"), "first file");
    EXPECT_FALSE(fs::exists("out/second")); // no half-written file stays

    WriteFile("truncated.zip", bytes.substr(0, bytes.size() / 2));
    WriteFile("no.zip", "no archive at all");
    for (const char* arguments : {"truncated.zip t", "no.zip t", "missing.zip t"})
        EXPECT_EQ(Unzip(arguments), -3) << arguments;
    EXPECT_FALSE(fs::exists("t"));
    EXPECT_EQ(Unzip("-q a.zip"), -2);
    EXPECT_EQ(Unzip("a.zip b c"), -2);
}

TEST_F(VtlZipTest, UnsafeEntriesRefuseTheArchiveBeforeAnythingIsWritten) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Case kCases[] = {
        {"parent", {{"fine.txt", "f"}, {"../x", "escaped"}}},
        {"deep parent", {{"fine.txt", "f"}, {"a/../../x", "escaped"}}},
        {"absolute", {{"fine.txt", "f"}, {"/tmp/vtlzip-escaped", "escaped"}}},
        {"drive", {{"fine.txt", "f"}, {"C:x", "escaped"}}},
        {"link", {{"fine.txt", "f"}, {"@link", "/etc"}}},
    };
    for (const Case& c : kCases) {
        MakeArchive("bad.zip", c.entries);
        EXPECT_EQ(Unzip("-o bad.zip out"), -5) << c.label;
        EXPECT_FALSE(fs::exists("out")) << c.label;
        EXPECT_FALSE(fs::exists("x")) << c.label;
    }
    EXPECT_FALSE(fs::exists("/tmp/vtlzip-escaped"));

    // A link already in the folder where an entry goes.
    fs::create_directories("out");
    fs::create_directories("elsewhere");
    fs::create_directory_symlink(fs::absolute("elsewhere"), "out/sub");
    MakeArchive("linked.zip", {{"fine.txt", "f"}, {"sub/x", "through the link"}});
    EXPECT_EQ(Unzip("-o linked.zip out"), -5);
    EXPECT_FALSE(fs::exists("out/fine.txt"));
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    fs::create_symlink(fs::absolute("elsewhere/target"), "out/fine.txt");
    MakeArchive("file.zip", {{"fine.txt", "f"}});
    EXPECT_EQ(Unzip("-o file.zip out"), -5);
    EXPECT_TRUE(fs::is_empty("elsewhere"));
}

TEST_F(VtlZipTest, EntryNamesBecomeTheirNamesOnDiskWhetherMarkedAsUtf8OrNot) {
    const std::string utf8 = std::string(kUtf8Folder) + "/" + kUtf8File;
    const std::string ansi = std::string(kAnsiFolder) + "/" + kAnsiFile;
    // A name of the same length as the UTF-8 one, replaced in the archive's bytes afterwards: a
    // UTF-8 name that the archive does not mark, as some programs write them.
    const std::string stand_in(utf8.size(), 'n');
    MakeArchive("unmarked-utf8.zip", {{stand_in, "unmarked UTF-8"}});
    std::string bytes = ReadFile("unmarked-utf8.zip");
    for (std::size_t at = bytes.find(stand_in); at != std::string::npos; at = bytes.find(stand_in))
        bytes.replace(at, stand_in.size(), utf8);
    WriteFile("unmarked-utf8.zip", bytes);
    // libzip marks a UTF-8 name and leaves a name of code page 1252 bytes unmarked.
    MakeArchive("marked-utf8.zip", {{utf8, "marked UTF-8"}});
    MakeArchive("code-page.zip", {{ansi, "code page 1252"}});
    struct Case {
        const char* archive;
        const char* contents;
        bool marked;
    };
    const Case kCases[] = {
        {"marked-utf8.zip", "marked UTF-8", true},
        {"unmarked-utf8.zip", "unmarked UTF-8", false},
        {"code-page.zip", "code page 1252", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ((FirstEntryFlags(c.archive) & 0x800) != 0, c.marked) << c.archive;
        const std::string folder = std::string("out-") + c.archive;
        ASSERT_EQ(Unzip(std::string("-o ") + c.archive + " " + folder), 0) << c.archive;
        EXPECT_EQ(NamesBelow(folder), (std::vector<std::string>{kUtf8Folder, utf8})) << c.archive;
        EXPECT_EQ(ReadFile(folder + "/" + utf8), c.contents) << c.archive;
    }
}

TEST_F(VtlZipTest, TheSystemsNamesAreItsCodePageAndTheArchiveMarksThemAsUtf8) {
    // The files as a Linux program made them.
    fs::create_directory(kUtf8Folder);
    WriteFile(std::string(kUtf8Folder) + "/" + kUtf8File, "packed");
    const std::string archive = "\xC4rchiv \x80.zip"; // "Ärchiv €.zip" as the system names it
    const std::string file = std::string(kAnsiFolder) + "/" + kAnsiFile;
    ASSERT_EQ(Zip("-o \"" + archive + "\" -Prefix=\"" + kAnsiFolder + "\" \"" + file + "\""), 0)
        << Reason();
    const std::string onDisk = "\xC3\x84rchiv \xE2\x82\xAC.zip";
    ASSERT_TRUE(fs::exists(onDisk));
    EXPECT_EQ(FirstEntryFlags(onDisk) & 0x800, 0x800u) << "the name is marked as UTF-8";
    int error = 0;
    zip_t* opened = zip_open(onDisk.c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(opened, nullptr);
    EXPECT_STREQ(zip_get_name(opened, 0, ZIP_FL_ENC_RAW), kUtf8File);
    zip_discard(opened);

    // Unpacked into a folder the system names: everything on disk in UTF-8.
    ASSERT_EQ(Unzip("-o \"" + archive + "\" \"Zi\xEBl\""), 0) << Reason(); // "Ziël"
    EXPECT_EQ(ReadFile(std::string("Zi\xC3\xABl/") + kUtf8File), "packed");
    EXPECT_EQ(NamesBelow("Zi\xC3\xABl"), std::vector<std::string>{kUtf8File});
}

TEST_F(VtlZipTest, FailuresTellTheirReasonNamingTheEntryFileOrArchive) {
    MakeArchive("parent.zip", {{"fine.txt", "f"},
                               {"../Gr\xC3\xBC\xC3\x9F"
                                "e",
                                "escaped"}});
    MakeArchive("link.zip", {{"fine.txt", "f"}, {"@l", "/etc"}});
    WriteFile("no.zip", "no archive at all");
    WriteFile("first", "first file");
    WriteFile("second", std::string(20000, 's'));
    ASSERT_EQ(Zip("-o -0 a.zip first second"), 0);
    EXPECT_EQ(Reason(), "");
    std::string bytes = ReadFile("a.zip");
    bytes[bytes.find(std::string(100, 's')) + 50] = 'X';
    WriteFile("damaged.zip", bytes);
    fs::create_directory("kept");
    WriteFile("kept/first", "old");
    struct Case {
        bool zip;
        const char* arguments;
        int result;
        const char* reason; // code page 1252, as the system reads it
    };
    const Case kCases[] = {
        {false, "-o parent.zip out", -5,
         "an entry that would be written outside the folder: ../Gr\xFC\xDF"
         "e"},
        {false, "-o link.zip out", -5, "an entry that is a symbolic link: l"},
        {false, "no.zip out", -3, "the archive cannot be opened: no.zip (Not a zip archive)"},
        {false, "missing.zip out", -3, "the archive cannot be opened: missing.zip ("},
        {false, "-o damaged.zip out", -3,
         "the archive is damaged: the entry second cannot be read"},
        {false, "a.zip kept", -4, "a file that exists already is kept: first"},
        {false, "-q a.zip", -2, "an option that unzip does not know"},
        {true, "a.zip first m\xFC", -4, "a file that does not exist: m\xFC"},
        {true, "nofolder/a.zip first", -3, "the archive cannot be written: nofolder/a.zip ("},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(c.zip ? Zip(c.arguments) : Unzip(c.arguments), c.result) << c.arguments;
        EXPECT_NE(Reason().find(c.reason), std::string::npos)
            << c.arguments << "\n  reason: " << Reason();
    }
    EXPECT_FALSE(fs::exists("out/fine.txt"));
    EXPECT_EQ(ReadFile("kept/first"), "old");
}

// A file in a folder whose name the system cannot name would be an entry that unzip refuses, or
// unpacks under another name: the zip fails as for a file that cannot be read, names it and
// writes nothing. What is no file or folder is passed over and told after the result 0. The
// sentinel archive stays as it was.
TEST_F(VtlZipTest, AFolderIsPackedOnlyWhereItsUnzipCanRestoreIt) {
    WriteFile("keep.zip", "sentinel");
    struct Case {
        const char* what;
        const char* file; // in docs/ beside plan.txt; a link when target is set
        const char* target;
        int result;
        const char* reason; // a part of the reason (code page 1252)
    };
    const Case kCases[] = {
        {"a backslash", "..\\note.txt", nullptr, -4,
         "a file that the system cannot name: docs/..\\note.txt"},
        {"a question mark", "what?.txt", nullptr, -4, "a file that the system cannot name: docs/"},
        {"a letter outside the code page", "\xCE\xA9mega.txt", nullptr, -4,
         "a file that the system cannot name: docs/"},
        {"bytes that are not UTF-8",
         "Gr\xFC\xDF"
         "e.txt",
         nullptr, -4, "a file that the system cannot name: docs/"},
        {"a link to a folder", "sub", "..", 0, "skipped a link to a folder: docs/sub"},
        {"a broken link", "dead", "nowhere", 0, "skipped a broken link: docs/dead"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("docs");
        fs::remove("docs.zip");
        fs::remove_all("restore");
        fs::create_directory("docs");
        WriteFile("docs/plan.txt", "plan");
        if (c.target != nullptr)
            fs::create_symlink(c.target, std::string("docs/") + c.file);
        else
            WriteFile(std::string("docs/") + c.file, "n");
        EXPECT_EQ(Zip("-o docs.zip docs"), c.result);
        EXPECT_NE(Reason().find(c.reason), std::string::npos) << Reason();
        if (c.result == 0) {
            EXPECT_EQ(Unzip("-o docs.zip restore"), 0) << Reason();
            EXPECT_EQ(NamesBelow("restore"), (std::vector<std::string>{"docs", "docs/plan.txt"}));
        } else {
            EXPECT_FALSE(fs::exists("docs.zip"));
        }
        EXPECT_EQ(ReadFile("keep.zip"), "sentinel");
    }
}

// The names of the arguments pass the module's boundary of names: one holding "?" (a character
// outside the code page, as the system writes it) is refused before anything is read or written,
// "*" is a character of a name, and a name not found as written is the file of another case.
// Each row leaves the files around it as they were.
TEST_F(VtlZipTest, TheArgumentsNamesPassTheBoundaryOfNames) {
    WriteFile("drawing.txt", "drawing");
    WriteFile("?mega.txt", "another file");
    WriteFile("\xCE\xA9mega.txt", "omega");
    WriteFile("twin.txt", "lower");
    WriteFile("Twin.txt", "upper");
    fs::create_directories("sentinel");
    WriteFile("sentinel/keep.txt", "keep");
    ASSERT_EQ(Zip("-o arch.zip twin.txt"), 0);
    fs::create_directory("ziel");
    struct Case {
        bool zip;
        const char* arguments;
        int result;
        const char* reason;               // in the reason; "" for none
        const char* archive;              // the archive to list; null: none
        std::vector<std::string> entries; // its entries
        std::vector<std::string> notMade; // names that must not exist afterwards
    };
    const Case kCases[] = {
        {true,
         "-o om.zip ?mega.txt",
         -2,
         "a name with a character outside the system's code page: ?mega.txt",
         nullptr,
         {},
         {"om.zip"}},
        {true, "-o om.zip -Prefix=?x drawing.txt", -2, "?x", nullptr, {}, {"om.zip"}},
        {true, "-o ?m.zip drawing.txt", -2, "?m.zip", nullptr, {}, {"?m.zip"}},
        {false, "arch.zip ?ziel", -2, "?ziel", nullptr, {}, {"?ziel"}},
        {true,
         "-o star.zip *.txt",
         -4,
         "a file that does not exist: *.txt",
         nullptr,
         {},
         {"star.zip"}},
        {true, "-o x1.zip DRAWING.TXT", 0, "", "x1.zip", {"drawing.txt"}, {"DRAWING.TXT"}},
        {true,
         "ARCH.ZIP drawing.txt",
         0,
         "",
         "arch.zip",
         {"drawing.txt", "twin.txt"},
         {"ARCH.ZIP"}},
        {true, "-o tw.zip twin.txt", 0, "", "tw.zip", {"twin.txt"}, {}},
        {false, "-o ARCH.ZIP ZIEL", 0, "", nullptr, {}, {"ZIEL", "ARCH.ZIP"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(c.zip ? Zip(c.arguments) : Unzip(c.arguments), c.result);
        EXPECT_NE(Reason().find(c.reason), std::string::npos) << Reason();
        if (c.archive) {
            std::vector<std::string> names;
            for (const auto& [name, method] : Entries(c.archive))
                names.push_back(name);
            EXPECT_EQ(names, c.entries);
        }
        for (const std::string& name : c.notMade)
            EXPECT_FALSE(fs::exists(name)) << name;
        EXPECT_EQ(NamesBelow("sentinel"), std::vector<std::string>{"keep.txt"});
        EXPECT_EQ(ReadFile("sentinel/keep.txt"), "keep");
        EXPECT_EQ(ReadFile("?mega.txt"), "another file");
        EXPECT_EQ(ReadFile("\xCE\xA9mega.txt"), "omega");
    }
    EXPECT_EQ(ReadFile("ziel/twin.txt"), "lower");
    EXPECT_EQ(ReadFile("ziel/drawing.txt"), "drawing");
}

// Each part of an entry's path is found in its folder as every name of the system is: a file or
// folder that differs only in case is the one written (one file, keeping its name), several such
// and none exact fail the entry, and a link found that way refuses the archive. Each row unpacks
// into a folder of its own beside a sentinel file that must survive.
TEST_F(VtlZipTest, EntriesAreFoundOnDiskWithoutRegardToCase) {
    using Files = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* label;
        Files before;  // the folder's files before (an empty folder for a name ending in "/")
        Files entries; // the archive's
        const char* option;
        int result;
        const char* reason; // in the reason; "" for none
        Files after;        // the folder's files afterwards, the sentinel's aside
    };
    const Case kCases[] = {
        {"a file in another case",
         {{"a.txt", "old"}},
         {{"A.txt", "new"}},
         "-o",
         0,
         "",
         {{"a.txt", "new"}}},
        {"kept without -o",
         {{"a.txt", "old"}},
         {{"A.TXT", "new"}},
         "",
         -4,
         "a file that exists already is kept: A.TXT",
         {{"a.txt", "old"}}},
        {"a folder in another case",
         {{"Sub/x.txt", "x"}},
         {{"SUB/y.txt", "y"}, {"sub/Z/", ""}},
         "-o",
         0,
         "",
         {{"Sub/Z/", ""}, {"Sub/x.txt", "x"}, {"Sub/y.txt", "y"}}},
        {"entries that differ only in case",
         {},
         {{"b.txt", "first"}, {"B.txt", "second"}},
         "-o",
         0,
         "",
         {{"b.txt", "second"}}},
        {"ambiguous",
         {{"twin.txt", "lower"}, {"TWIN.txt", "upper"}},
         {{"Twin.txt", "new"}, {"other.txt", "o"}},
         "-o",
         -4,
         "a file that cannot be written: Twin.txt (Name not unique on network)",
         {{"TWIN.txt", "upper"}, {"other.txt", "o"}, {"twin.txt", "lower"}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const std::string folder = "row " + std::to_string(&c - kCases);
        fs::create_directories(folder);
        WriteFile(folder + "/sentinel.txt", "keep");
        for (const auto& [name, text] : c.before) {
            fs::create_directories(fs::path(folder + "/" + name).parent_path());
            WriteFile(folder + "/" + name, text);
        }
        MakeArchive(folder + ".zip", c.entries);
        EXPECT_EQ(Unzip(std::string(c.option) + " \"" + folder + ".zip\" \"" + folder + "\""),
                  c.result);
        EXPECT_NE(Reason().find(c.reason), std::string::npos) << Reason();
        Files after;
        for (const std::string& name : NamesBelow(folder)) {
            const std::string path = folder + "/" + name;
            if (name == "sentinel.txt" || (fs::is_directory(path) && !fs::is_empty(path)))
                continue;
            after.emplace_back(fs::is_directory(path) ? name + "/" : name,
                               fs::is_directory(path) ? "" : ReadFile(path));
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(ReadFile(folder + "/sentinel.txt"), "keep");
    }

    // A link that an entry names in another case refuses the archive before anything is written.
    fs::create_directories("linked");
    fs::create_directories("elsewhere");
    WriteFile("linked/sentinel.txt", "keep");
    fs::create_directory_symlink(fs::absolute("elsewhere"), "linked/sub");
    MakeArchive("linked.zip", {{"fine.txt", "f"}, {"SUB/x", "through the link"}});
    EXPECT_EQ(Unzip("-o linked.zip linked"), -5);
    EXPECT_NE(Reason().find("through a symbolic link in the folder: SUB/x"), std::string::npos)
        << Reason();
    EXPECT_FALSE(fs::exists("linked/fine.txt"));
    EXPECT_TRUE(fs::is_empty("elsewhere"));
    EXPECT_EQ(ReadFile("linked/sentinel.txt"), "keep");
}

// Runs the call in a child whose files may not grow beyond a few bytes, as on a full disk.
int OnAFullDisk(vtlzip::ArchiveEntry entry, const char* arguments) {
    const pid_t child = fork();
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(entry(arguments) + 10);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) - 10 : 1000;
}

TEST_F(VtlZipTest, AFullDisk) {
    WriteFile("big", std::string(10000, 'b'));
    ASSERT_EQ(Zip("-o -0 a.zip big"), 0);
    EXPECT_EQ(OnAFullDisk(m_unzip, "a.zip out"), -4);
    EXPECT_FALSE(fs::exists("out/big"));
    const std::string before = ReadFile("a.zip");
    WriteFile("other", std::string(10000, 'o'));
    EXPECT_EQ(OnAFullDisk(m_zip, "-0 a.zip other"), -3);
    EXPECT_EQ(ReadFile("a.zip"), before);
}

// unzip -o over a file writes the entry whole beside it first: a damaged entry, a full disk, a
// failed write or an end of the process at any write leaves the old file whole, and nothing else
// in the folder.
TEST_F(VtlZipTest, UnzipOverAFileKeepsItUntilTheEntryIsWhole) {
    const std::string contents(200000, 'n');
    WriteFile("big", contents);
    ASSERT_EQ(Zip("-o -0 a.zip big"), 0);
    std::string bytes = ReadFile("a.zip");
    bytes[bytes.find(std::string(100, 'n')) + 150000] = 'X';
    WriteFile("damaged.zip", bytes);
    const auto oldFileStays = [](const std::string& what) {
        EXPECT_EQ(ReadFile("out/big"), "old") << what;
        EXPECT_EQ(NamesBelow("out"), std::vector<std::string>{"big"}) << what;
    };
    fs::create_directory("out");
    WriteFile("out/big", "old");
    EXPECT_EQ(Unzip("-o damaged.zip out"), -3);
    oldFileStays("a damaged entry");
    EXPECT_EQ(OnAFullDisk(m_unzip, "-o a.zip out"), -4);
    oldFileStays("a full disk");
    // The entry is written in four pieces.
    for (int nth = 1; nth <= 4; ++nth) {
        {
            testsupport::FaultWrite fault("out");
            fault.FailFrom(nth, EIO);
            EXPECT_EQ(Unzip("-o a.zip out"), -4) << "write " << nth;
            EXPECT_NE(Reason().find("a file that cannot be written: big"), std::string::npos)
                << Reason();
        }
        oldFileStays("a failed write " + std::to_string(nth));
        const pid_t child = fork();
        if (child == 0) {
            testsupport::FaultWrite fault("out");
            fault.EndProcessAt(nth, 9);
            _exit(Unzip("-o a.zip out") + 10);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 9) << "write " << nth;
        oldFileStays("an end at write " + std::to_string(nth));
    }
    EXPECT_EQ(Unzip("-o a.zip out"), 0);
    EXPECT_EQ(ReadFile("out/big"), contents);
}

// An entry whose file would be the archive being read, by its name or another case of it, is
// refused with its reason: the archive stays whole and the other entries are extracted.
TEST_F(VtlZipTest, UnzipNeverWritesTheArchiveItReads) {
    for (const char* entry : {"self.zip", "SELF.ZIP"}) {
        for (const char* options : {"-o", ""}) {
            const std::string what = std::string(options) + " " + entry;
            fs::remove_all("s");
            fs::create_directory("s");
            MakeArchive("s/self.zip", {{entry, "inner"}, {"other.txt", "other"}});
            const std::string before = ReadFile("s/self.zip");
            EXPECT_EQ(Unzip(std::string(options) + " s/self.zip s"), -4) << what;
            EXPECT_EQ(Reason(),
                      std::string("an entry that would replace the archive being read: ") + entry)
                << what;
            EXPECT_EQ(ReadFile("s/self.zip"), before) << what;
            EXPECT_EQ(NamesBelow("s"), (std::vector<std::string>{"other.txt", "self.zip"})) << what;
        }
    }
}

// zip writes the new archive into a file without a name beside it: a failed write or an end of
// the process at any write leaves the archive as it was and nothing else in its folder. An archive
// that is a link keeps its link.
TEST_F(VtlZipTest, ZipKeepsTheArchiveAndLeavesNoTemporaryFile) {
    fs::create_directory("z");
    WriteFile("z/small", "small");
    ASSERT_EQ(Zip("-o z/keep.zip z/small"), 0);
    const std::string before = ReadFile("z/keep.zip");
    WriteFile("z/huge.bin", std::string(300000, 'h'));
    const std::vector<std::string> names{"huge.bin", "keep.zip", "small"};
    for (const int nth : {1, 2, 10, 30}) {
        {
            testsupport::FaultWrite fault("z");
            fault.FailFrom(nth, ENOSPC);
            EXPECT_EQ(Zip("-o -0 z/keep.zip z/huge.bin"), -3) << "write " << nth;
        }
        EXPECT_EQ(ReadFile("z/keep.zip"), before) << "write " << nth;
        EXPECT_EQ(NamesBelow("z"), names) << "write " << nth;
        const pid_t child = fork();
        if (child == 0) {
            testsupport::FaultWrite fault("z");
            fault.EndProcessAt(nth, 9);
            _exit(Zip("-o -0 z/keep.zip z/huge.bin") + 10);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(WEXITSTATUS(status), 9) << "write " << nth;
        EXPECT_EQ(ReadFile("z/keep.zip"), before) << "write " << nth;
        EXPECT_EQ(NamesBelow("z"), names) << "write " << nth;
    }
    fs::create_symlink("keep.zip", "z/link.zip");
    ASSERT_EQ(Zip("-0 z/link.zip z/huge.bin"), 0);
    EXPECT_TRUE(fs::is_symlink("z/link.zip"));
    EXPECT_EQ(Entries("z/keep.zip").size(), 2u);
}

// An archive named among its own files, by its name, another case of it or a link, is refused
// and the file stays as it was; in a folder that is packed it is passed over and told.
TEST_F(VtlZipTest, AnArchiveNeverHoldsItself) {
    fs::create_directory("t");
    WriteFile("t/a.txt", "text");
    fs::create_symlink("a.txt", "t/link.txt");
    for (const char* arguments :
         {"-o t/a.txt t/a.txt", "-o t/a.txt t/A.TXT", "-o t/link.txt t/a.txt",
          "-o t/A.TXT t/link.txt", "t/a.txt t/a.txt"}) {
        EXPECT_EQ(Zip(arguments), -2) << arguments;
        EXPECT_NE(Reason().find("the archive cannot hold itself: t/"), std::string::npos)
            << arguments << "\n  reason: " << Reason();
        EXPECT_EQ(ReadFile("t/a.txt"), "text") << arguments;
        EXPECT_TRUE(fs::is_symlink("t/link.txt")) << arguments;
    }
    fs::remove("t/link.txt");
    ASSERT_EQ(Zip("-o t/t.zip t/a.txt"), 0);
    EXPECT_EQ(Zip("t/t.zip t"), 0);
    EXPECT_EQ(Reason(), "skipped the archive itself: t/t.zip");
    EXPECT_EQ(Entries("t/t.zip"),
              (std::map<std::string, int>{
                  {"a.txt", ZIP_CM_DEFLATE}, {"t/", ZIP_CM_STORE}, {"t/a.txt", ZIP_CM_DEFLATE}}));
}

} // namespace
