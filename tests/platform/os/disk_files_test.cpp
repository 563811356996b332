// The file calls by the system's names against hostile names on disk (a scanned name is one name
// and acts on its own entry only, or is refused) and against names that differ only in case (one
// rule for every kind of call: the exact name, else the one entry equal without regard to case,
// else ambiguous).
#include "platform/os/disk_files.h"
#include "platform/os/file_copy.h"
#include "platform/os/file_find.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace os = platform::os;

// The names of the folder on disk, sorted, joined by "|" (empty for none); with contents, each file
// as "name=text" and each folder as "name/".
std::string OnDisk(const std::string& folder, bool contents = false) {
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        std::string name = entry.path().filename().string();
        if (contents)
            name += entry.is_directory() ? "/" : "=" + testsupport::ReadFile(entry.path().string());
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "|") + name;
    return joined;
}

// What a call answers: "0", or "-1 " and the errno's name.
std::string Answer(int result) {
    if (result == 0)
        return "0";
    switch (errno) {
    case EILSEQ:
        return "-1 EILSEQ";
    case ENOTUNIQ:
        return "-1 ENOTUNIQ";
    case EEXIST:
        return "-1 EEXIST";
    case ENOENT:
        return "-1 ENOENT";
    default:
        return "-1 errno " + std::to_string(errno);
    }
}

// Removes the entry and everything below it, the way a recursive delete walks a scanned folder.
int RemoveWalking(const std::string& path) {
    struct stat status {};
    if (os::FileStat(path.c_str(), status, false) != 0)
        return -1;
    if (!S_ISDIR(status.st_mode))
        return os::UnlinkFile(path.c_str());
    std::vector<std::string> entries;
    if (!os::FolderEntries(path.c_str(), entries))
        return -1;
    for (const std::string& entry : entries) {
        if (RemoveWalking(path + "/" + entry) != 0)
            return -1;
    }
    return os::RemoveDirectory(path.c_str());
}

TEST(DiskFiles, AScannedNameActsOnItsOwnEntryOnly) {
    const testsupport::TempDir dir;
    const std::string w = dir.path().string() + "/w";
    struct Name {
        const char* what;
        const char* onDisk;
        bool refused; // the system cannot name it: every call fails with EILSEQ
    };
    const Name kNames[] = {
        {"a backslash", "\\", true},
        {"a way out of the folder", "..\\b", true},
        {"a way to a file of another folder", "..\\b\\keep.txt", true},
        {"a star", "*", false},
        {"a question mark", "?", true},
        {"a character outside code page 1252", "\xce\xa9", true},
        {"a sibling in case", "KEEP.TXT", false},
    };
    // Each call acts on the entry that the scan of w/a gives for the name; 0 or -1 and errno.
    struct Call {
        const char* what;
        std::function<int(const std::string& entry)> call;
        const char* after; // w/a afterwards, the hostile name as "@", when the call succeeds
    };
    const Call kCalls[] = {
        {"delete", [](const std::string& e) { return os::RemoveFile(e.c_str()); }, "other.txt"},
        {"walk and delete", RemoveWalking, "other.txt"},
        {"copy",
         [&](const std::string& e) {
             errno = os::CopyFileContents(e.c_str(), (w + "/a/copy.txt").c_str());
             return errno == 0 ? 0 : -1;
         },
         "@|copy.txt|other.txt"},
        {"rename",
         [&](const std::string& e) { return os::RenameFile(e.c_str(), (w + "/a/new").c_str()); },
         "new|other.txt"},
    };
    for (const Name& name : kNames) {
        for (const Call& call : kCalls) {
            const std::string context = std::string(name.what) + ", " + call.what;
            fs::remove_all(w);
            fs::create_directories(w + "/a");
            fs::create_directories(w + "/b");
            testsupport::WriteFile(w + "/b/keep.txt", "keep");
            testsupport::WriteFile(w + "/a/other.txt", "other");
            testsupport::WriteFile(w + "/a/" + name.onDisk, "hostile");
            // Scanned both ways: the folder's entries and a search of it.
            std::vector<std::string> entries;
            ASSERT_TRUE(os::FolderEntries((w + "/a").c_str(), entries)) << context;
            std::string entry;
            for (const std::string& e : entries) {
                if (e != "other.txt")
                    entry = e;
            }
            bool searched = false;
            for (const os::FileData& data : os::FindFiles(w + "/a/*"))
                searched = searched || data.name == entry;
            EXPECT_TRUE(searched) << context << ": " << entry;

            errno = 0;
            const std::string answer = Answer(call.call(w + "/a/" + entry));
            std::string want = call.after;
            const std::size_t at = want.find('@');
            if (at != std::string::npos)
                want.replace(at, 1, name.onDisk);
            if (name.refused) {
                EXPECT_EQ(answer, "-1 EILSEQ") << context;
                EXPECT_EQ(testsupport::ReadFile(w + "/a/" + name.onDisk), "hostile") << context;
            } else {
                EXPECT_EQ(answer, "0") << context;
                if (call.what == std::string("copy"))
                    EXPECT_EQ(testsupport::ReadFile(w + "/a/copy.txt"), "hostile") << context;
                else
                    EXPECT_EQ(OnDisk(w + "/a"), want) << context;
            }
            EXPECT_EQ(OnDisk(w), "a|b") << context;
            EXPECT_EQ(OnDisk(w + "/b"), "keep.txt") << context;
            EXPECT_EQ(testsupport::ReadFile(w + "/b/keep.txt"), "keep") << context;
        }
    }
}

TEST(DiskFiles, ANameIsTheEntryAsWrittenElseTheOneInAnotherCaseElseAmbiguous) {
    const testsupport::TempDir dir;
    const std::string c = dir.path().string() + "/c";
    const auto write = [](const std::string& name, const char* mode) {
        std::FILE* file = os::OpenFile(name.c_str(), mode);
        if (file == nullptr)
            return -1;
        std::fputs("new", file);
        return std::fclose(file);
    };
    struct Case {
        const char* what;
        std::vector<const char*> before; // files in c, each holding its name; "name/" a folder
        std::function<int()> call;
        const char* after; // c's entries and the contents of each file, "name=text|..."
        const char* answer;
    };
    const Case kCases[] = {
        {"write in another case",
         {"a.txt"},
         [&] { return write(c + "/A.txt", "wb"); },
         "a.txt=new",
         "0"},
        {"append in another case",
         {"a.txt"},
         [&] { return write(c + "/A.TXT", "ab"); },
         "a.txt=a.txtnew",
         "0"},
        {"create through a descriptor",
         {"a.txt"},
         [&] {
             const int fd =
                 os::OpenFileDescriptor((c + "/A.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
             return fd < 0 ? -1 : close(fd);
         },
         "a.txt=",
         "0"},
        {"write a new name",
         {"a.txt"},
         [&] { return write(c + "/B.txt", "wb"); },
         "B.txt=new|a.txt=a.txt",
         "0"},
        {"make a folder in another case",
         {"sub/"},
         [&] { return os::MakeDirectory((c + "/SUB").c_str(), 0777); },
         "sub/",
         "-1 EEXIST"},
        {"rename onto another case",
         {"a.txt", "x.txt"},
         [&] { return os::RenameFile((c + "/x.txt").c_str(), (c + "/A.txt").c_str()); },
         "a.txt=x.txt",
         "0"},
        {"rename to its own name in another case",
         {"a.txt"},
         [&] { return os::RenameFile((c + "/a.txt").c_str(), (c + "/A.txt").c_str()); },
         "A.txt=a.txt",
         "0"},
        {"delete in another case",
         {"a.txt"},
         [&] { return os::RemoveFile((c + "/A.txt").c_str()); },
         "",
         "0"},
        {"delete the exact one of siblings",
         {"A.txt", "a.txt"},
         [&] { return os::RemoveFile((c + "/A.txt").c_str()); },
         "a.txt=a.txt",
         "0"},
        {"delete among siblings",
         {"A.txt", "a.txt"},
         [&] { return os::RemoveFile((c + "/a.TXT").c_str()); },
         "A.txt=A.txt|a.txt=a.txt",
         "-1 ENOTUNIQ"},
        {"write among siblings",
         {"A.txt", "a.txt"},
         [&] { return write(c + "/a.TXT", "wb"); },
         "A.txt=A.txt|a.txt=a.txt",
         "-1 ENOTUNIQ"},
        {"read among siblings",
         {"A.txt", "a.txt"},
         [&] {
             std::FILE* file = os::OpenFile((c + "/a.TXT").c_str(), "rb");
             return file == nullptr ? -1 : std::fclose(file);
         },
         "A.txt=A.txt|a.txt=a.txt",
         "-1 ENOTUNIQ"},
        {"rename onto siblings",
         {"A.txt", "a.txt", "x.txt"},
         [&] { return os::RenameFile((c + "/x.txt").c_str(), (c + "/a.TXT").c_str()); },
         "A.txt=A.txt|a.txt=a.txt|x.txt=x.txt",
         "-1 ENOTUNIQ"},
        {"a file in a folder among siblings",
         {"Dd/", "dD/"},
         [&] { return write(c + "/dd/new.txt", "wb"); },
         "Dd/|dD/",
         "-1 ENOTUNIQ"},
    };
    for (const Case& k : kCases) {
        fs::remove_all(c);
        fs::create_directories(c);
        for (const std::string name : k.before) {
            if (name.back() == '/')
                fs::create_directory(c + "/" + name);
            else
                testsupport::WriteFile(c + "/" + name, name);
        }
        errno = 0;
        EXPECT_EQ(Answer(k.call()), k.answer) << k.what;
        EXPECT_EQ(OnDisk(c, true), k.after) << k.what;
    }
}

} // namespace
