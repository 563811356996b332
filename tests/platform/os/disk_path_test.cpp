// The boundary of names between the system (code page 1252) and the file system (UTF-8): each
// kind of call by a name holding "ä", "ß", "€" and a blank, checked on disk (the name is UTF-8
// there) and from the system's side (the name comes back in code page 1252); a name found
// without regard to case; a name on disk that the system cannot name.
#include "platform/os/current_dir.h"
#include "platform/os/disk_files.h"
#include "platform/os/disk_path.h"
#include "platform/os/dynamic_library.h"
#include "platform/os/file_copy.h"
#include "platform/os/file_find.h"
#include "platform/os/process.h"
#include "platform/os/wait_result.h"
#include "support/disk_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

// "Ärger ß/Grüße €ä.txt" as the system writes it and as it is on disk.
const std::string kFolder = "\xc4rger \xdf";
const std::string kFolderOnDisk = "\xc3\x84rger \xc3\x9f";
const std::string kFile = "Gr\xfc\xdf"
                          "e \x80\xe4.txt";
const std::string kFileOnDisk = "Gr\xc3\xbc\xc3\x9f"
                                "e \xe2\x82\xac\xc3\xa4.txt";
const std::string kPath = kFolder + "/" + kFile;
const std::string kPathOnDisk = kFolderOnDisk + "/" + kFileOnDisk;

std::string Joined(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "|") + name;
    return joined;
}

std::string ReadThrough(const std::string& name) {
    std::FILE* file = os::OpenFile(name.c_str(), "rb");
    if (file == nullptr)
        return "(none)";
    char buffer[64];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    return std::string(buffer, got);
}

// Starts the program with the argument and waits for its end: its exit code, or the errno of
// the start.
std::string RunProgram(const std::string& program, const std::string& argument) {
    PROCESS_INFORMATION info{};
    os::SpawnOptions options;
    options.searchPath = false;
    if (const int error = os::SpawnProcess({program, argument}, info, nullptr, options))
        return "errno " + std::to_string(error);
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return std::to_string(code);
}

// A program that writes its argument into "argument.txt" beside itself.
void WriteEchoProgram(const std::string& diskPath) {
    testsupport::WriteFile(diskPath, "#!/bin/sh\nprintf %s \"$1\" > \"${0%/*}/argument.txt\"\n");
    fs::permissions(diskPath, fs::perms::owner_all);
}

TEST(DiskPath, EachKindOfCallNamesTheFileOnDiskInUtf8) {
    const std::string program = kFolder + "/Pr\xfc"
                                          "f \x80.sh";
    const std::string programOnDisk = kFolderOnDisk + "/Pr\xc3\xbc"
                                                      "f \xe2\x82\xac.sh";
    const fs::path archiveLibrary = testsupport::ModuleFolder() / "vtlzip.so";
    struct Case {
        const char* kind;
        std::function<std::string()> call; // by the system's names; what it gives back
        std::string want;
        std::vector<std::string> onDisk; // after the call
        std::vector<std::string> gone;
    };
    const Case kCases[] = {
        {"create",
         [] {
             std::FILE* file = os::OpenFile(kPath.c_str(), "wb");
             return std::string(file != nullptr && std::fputs("x", file) >= 0 &&
                                        std::fclose(file) == 0
                                    ? "made"
                                    : "failed");
         },
         "made",
         {kPathOnDisk},
         {}},
        {"read", [] { return ReadThrough(kPath); }, "x", {kPathOnDisk}, {}},
        {"status",
         [] {
             struct stat status {};
             const int result = os::FileStat(kPath.c_str(), status);
             return std::to_string(result) + " " + std::to_string(status.st_size);
         },
         "0 1",
         {kPathOnDisk},
         {}},
        {"copy",
         [] {
             const std::string to = kFolder + "/Kopie \xe4.txt";
             return std::to_string(os::CopyFileContents(kPath.c_str(), to.c_str()));
         },
         "0",
         {kPathOnDisk, kFolderOnDisk + "/Kopie \xc3\xa4.txt"},
         {}},
        {"rename",
         [] {
             const std::string to = kFolder + "/\x80 neu.txt";
             return std::to_string(
                 os::RenameFile((kFolder + "/Kopie \xe4.txt").c_str(), to.c_str()));
         },
         "0",
         {kFolderOnDisk + "/\xe2\x82\xac neu.txt"},
         {kFolderOnDisk + "/Kopie \xc3\xa4.txt"}},
        {"scan",
         [] {
             std::vector<std::string> names;
             return os::FolderEntries(kFolder.c_str(), names) ? Joined(names) : "failed";
         },
         kFile + "|\x80 neu.txt",
         {},
         {}},
        {"search",
         [] {
             std::vector<std::string> names;
             for (const os::FileData& data : os::FindFiles(kFolder + "/*\x80*"))
                 names.push_back(data.name);
             return Joined(names);
         },
         kFile + "|\x80 neu.txt",
         {},
         {}},
        {"delete",
         [] { return std::to_string(os::RemoveFile((kFolder + "/\x80 neu.txt").c_str())); },
         "0",
         {kPathOnDisk},
         {kFolderOnDisk + "/\xe2\x82\xac neu.txt"}},
        {"start a program with an argument",
         [&] {
             WriteEchoProgram(programOnDisk);
             return RunProgram(program, kFile);
         },
         "0",
         {programOnDisk, kFolderOnDisk + "/argument.txt"},
         {}},
        {"open a plug-in",
         [&] {
             fs::copy_file(archiveLibrary, kFolderOnDisk + "/Plug \xc3\xa4\xe2\x82\xac.so");
             HMODULE library = LoadLibrary((kFolder + "/Plug \xe4\x80.dll").c_str());
             const bool found = library != nullptr && GetProcAddress(library, "vtlshzip1");
             if (library != nullptr)
                 FreeLibrary(library);
             return std::string(found ? "loaded" : os::LastLoadErrorText());
         },
         "loaded",
         {},
         {}},
        {"remove the folder",
         [] {
             for (const char* name : {"/Plug \xe4\x80.so",
                                      "/Pr\xfc"
                                      "f \x80.sh",
                                      "/argument.txt"})
                 os::RemoveFile((kFolder + name).c_str());
             os::RemoveFile(kPath.c_str());
             return std::to_string(os::RemoveDirectory(kFolder.c_str()));
         },
         "0",
         {},
         {kFolderOnDisk}},
    };
    ASSERT_EQ(os::MakeDirectory(kFolder.c_str(), 0777), 0);
    ASSERT_TRUE(fs::is_directory(kFolderOnDisk));
    for (const Case& c : kCases) {
        EXPECT_EQ(c.call(), c.want) << c.kind;
        for (const std::string& name : c.onDisk)
            EXPECT_TRUE(fs::exists(name)) << c.kind << ": " << name;
        for (const std::string& name : c.gone)
            EXPECT_FALSE(fs::exists(name)) << c.kind << ": " << name;
        if (std::string(c.kind) == "start a program with an argument") {
            EXPECT_EQ(testsupport::ReadFile(kFolderOnDisk + "/argument.txt"), kFileOnDisk);
        }
    }
}

TEST(DiskPath, TheCurrentFolderComesBackInTheSystemsCodePage) {
    fs::create_directory(kFolderOnDisk);
    const fs::path before = fs::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA(kFolder.c_str()));
    char buffer[4096];
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    fs::current_path(before);
    const std::string current(buffer, length);
    EXPECT_EQ(current.substr(current.rfind('/') + 1), kFolder) << current;
}

TEST(DiskPath, AMissingNameIsFoundWithoutRegardToCaseAndANewOneIsWrittenAsGiven) {
    fs::create_directories("Docs/" + kFolderOnDisk);
    testsupport::WriteFile("Docs/" + kPathOnDisk, "x");
    struct Case {
        const char* name;
        std::string want; // read through the name; "(none)" when nothing opens
    };
    const Case kCases[] = {
        {"the name as on disk", "x"},
        {"the folders in other case", "x"},
        {"every part in other case", "x"},
        {"a name that is not there", "(none)"},
    };
    const std::string names[] = {
        "Docs/" + kPath,
        "DOCS/" + kFolder + "/" + kFile,
        "docs\\\xc4RGER \xdf\\gR\xfc\xdf"
        "E \x80\xe4.TXT",
        "docs/" + kFolder +
            "/Gr\xfc\xdf"
            "e.txt",
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(ReadThrough(names[i]), kCases[i].want) << kCases[i].name;

    // Made: the name as given, in the folder found.
    std::FILE* made = os::OpenFile(("DOCS/" + kFolder + "/Neu \x80.txt").c_str(), "w");
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(fs::exists("Docs/" + kFolderOnDisk + "/Neu \xe2\x82\xac.txt"));
    EXPECT_EQ(os::MakeDirectory(("docs/" + kFolder + "/Unter").c_str(), 0777), 0);
    EXPECT_TRUE(fs::is_directory("Docs/" + kFolderOnDisk + "/Unter"));
    EXPECT_EQ(os::RenameFile(("docs/" + kFolder + "/neu \x80.TXT").c_str(),
                             ("DOCS/" + kFolder + "/Unter/B.txt").c_str()),
              0);
    EXPECT_TRUE(fs::exists("Docs/" + kFolderOnDisk + "/Unter/B.txt"));
}

TEST(DiskPath, ANameTheSystemCannotNameIsListedButOpensNothing) {
    fs::create_directory("f");
    testsupport::WriteFile("f/\xce\xa9.txt", "omega"); // a character outside code page 1252
    testsupport::WriteFile("f/\xff\xfe.txt", "bytes"); // bytes that are not UTF-8
    testsupport::WriteFile("f/?.txt", "question");     // a name the system's platform forbids
    std::vector<std::string> names;
    ASSERT_TRUE(os::FolderEntries("f", names));
    EXPECT_EQ(Joined(names), "?.txt|?.txt|??.txt");
    std::vector<std::string> found;
    for (const os::FileData& data : os::FindFiles("f/*.txt"))
        found.push_back(data.name);
    EXPECT_EQ(Joined(found), "?.txt|?.txt|??.txt");
    for (const std::string& name : names) {
        errno = 0;
        EXPECT_EQ(os::OpenFile(("f/" + name).c_str(), "r"), nullptr) << name;
        EXPECT_EQ(errno, EILSEQ) << name;
        EXPECT_NE(os::RemoveFile(("f/" + name).c_str()), 0) << name;
    }
    EXPECT_EQ(testsupport::ReadFile("f/?.txt"), "question");
}

} // namespace
