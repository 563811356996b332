// The archive library as its callers use it: loaded from beside the module, its two entries
// called with argument texts. Round trips, adding to an archive, failures that leave the archive
// as it was, damaged archives and entries that would write outside their folder.
#include "platform/os/own_module.h"
#include "platform/vtlzip/vtlzip.h"
#include "platform/vtlzip/vtlzip_loader.h"
#include "platform/vtlzip/zip_archive_maker.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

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
        ASSERT_NE(m_zip, nullptr);
        ASSERT_NE(m_unzip, nullptr);
    }
    int Zip(const std::string& arguments) { return m_zip(arguments.c_str()); }
    int Unzip(const std::string& arguments) { return m_unzip(arguments.c_str()); }

    vtlzip::ArchiveEntry m_zip = nullptr;
    vtlzip::ArchiveEntry m_unzip = nullptr;
};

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

} // namespace
