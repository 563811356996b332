#include "platform/os/registry.h"

#include "support/fault_rename.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Runs body in a forked child (a process without this one's cached tree); its result, or -1.
int InChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Registry : public testing::Test {
protected:
    void SetUp() override {
        m_path = (fs::current_path() / "reg" / "registry").string();
        setenv("VANTREL_REGISTRY", m_path.c_str(), 1);
    }
    void TearDown() override {
        for (HKEY key : m_keys)
            RegCloseKey(key);
    }

    HKEY Create(HKEY parent, const char* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, disposition),
                  ERROR_SUCCESS)
            << path;
        m_keys.push_back(key);
        return key;
    }
    HKEY Open(HKEY parent, const char* path, REGSAM access = KEY_READ) {
        HKEY key = nullptr;
        const LSTATUS status = RegOpenKeyExA(parent, path, 0, access, &key);
        if (status != ERROR_SUCCESS)
            return nullptr;
        m_keys.push_back(key);
        return key;
    }
    static std::vector<std::string> Subkeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                return names;
            names.emplace_back(name, size);
        }
    }
    static LSTATUS SetText(HKEY key, const char* name, const std::string& text,
                           DWORD type = REG_SZ) {
        return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    static std::string Text(HKEY key, const char* name) {
        char data[512] = {};
        DWORD size = sizeof data - 1;
        return RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                                &size) == ERROR_SUCCESS
                   ? data
                   : "<none>";
    }

    std::string m_path;
    std::vector<HKEY> m_keys;
};

TEST_F(Registry, KeysEnumerateInTheOrderTheyWereMade) {
    DWORD disposition = 0;
    Create(HKEY_CURRENT_USER, "Software\\Zeta\\Sub", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    Create(HKEY_CURRENT_USER, "SOFTWARE\\zeta\\sub", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    HKEY software = Create(HKEY_CURRENT_USER, "Software");
    Create(software, "Alpha");
    Create(software, "\\Middle\\"); // separators at the ends are nothing

    EXPECT_EQ(Subkeys(software), (std::vector<std::string>{"Zeta", "Alpha", "Middle"}));
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
    EXPECT_TRUE(Subkeys(HKEY_LOCAL_MACHINE).empty());
    EXPECT_TRUE(Subkeys(HKEY_CLASSES_ROOT).empty());

    HKEY zeta = Open(HKEY_CURRENT_USER, "software\\ZETA");
    ASSERT_NE(zeta, nullptr);
    EXPECT_EQ(Subkeys(zeta), std::vector<std::string>{"Sub"});
    EXPECT_NE(Open(zeta, nullptr), nullptr);
    EXPECT_NE(Open(zeta, ""), nullptr);
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Missing"), nullptr);
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Software"), nullptr);

    char small[5];
    DWORD size = sizeof small;
    EXPECT_EQ(RegEnumKeyExA(software, 0, small, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    size = sizeof small;
    EXPECT_EQ(RegEnumKeyExA(software, 2, small, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA); // "Middle" needs 7
    size = sizeof small;
    EXPECT_EQ(RegEnumKeyExA(software, 3, small, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

TEST_F(Registry, ValuesKeepTypeAndBytes) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Values");
    const DWORD number = 0x12345678;
    const BYTE bytes[] = {0, 1, 0xFF, 0};
    EXPECT_EQ(SetText(key, nullptr, "default text"), ERROR_SUCCESS);
    EXPECT_EQ(SetText(key, "Path", "%HOME%/bin", REG_EXPAND_SZ), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(Text(key, nullptr), "default text");
    EXPECT_EQ(Text(key, ""), "default text");
    EXPECT_EQ(Text(key, "PATH"), "%HOME%/bin");

    DWORD type = 0;
    DWORD read = 0;
    DWORD size = sizeof read;
    EXPECT_EQ(RegQueryValueExA(key, "count", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, number);
    BYTE blob[8] = {};
    size = 2;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, blob, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    size = sizeof blob;
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::memcmp(blob, bytes, sizeof bytes), 0);
    EXPECT_EQ(RegQueryValueExA(key, "Empty", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, blob, nullptr),
              ERROR_INVALID_PARAMETER);

    // Setting again replaces; deleting removes.
    EXPECT_EQ(SetText(key, "path", "/usr/bin"), ERROR_SUCCESS);
    EXPECT_EQ(Text(key, "Path"), "/usr/bin");
    EXPECT_EQ(RegDeleteValueA(key, "PATH"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Path"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    HKEY bare = Create(key, "Bare");
    EXPECT_EQ(RegQueryValueExA(bare, nullptr, nullptr, &type, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, KeysAllowOnlyWhatTheyWereOpenedFor) {
    HKEY made = Create(HKEY_CLASSES_ROOT, "Doc\\shell");
    SetText(made, nullptr, "x");
    HKEY reading = Open(HKEY_CLASSES_ROOT, "Doc\\shell", KEY_READ);
    HKEY writing = Open(HKEY_CLASSES_ROOT, "Doc\\shell", KEY_WRITE);
    ASSERT_NE(reading, nullptr);
    ASSERT_NE(writing, nullptr);
    HKEY created = nullptr;
    EXPECT_EQ(SetText(reading, nullptr, "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reading, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExA(reading, "open", 0, nullptr, 0, KEY_READ, nullptr, &created, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(Text(reading, nullptr), "x");

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writing, nullptr, nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    char name[16];
    size = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(writing, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetText(writing, nullptr, "z"), ERROR_SUCCESS);
}

TEST_F(Registry, DeletesLeafKeysOnly) {
    Create(HKEY_CLASSES_ROOT, "Parent\\Child\\Leaf");
    HKEY leaf = Open(HKEY_CLASSES_ROOT, "Parent\\Child\\Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Parent\\Child"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Parent\\Child\\leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Parent\\Child\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetText(leaf, nullptr, "x"), ERROR_KEY_DELETED);

    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Parent\\Child", 0, KEY_READ, &child),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Text(child, nullptr), "<none>");
    EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Parent", 0, KEY_READ, nullptr),
              ERROR_INVALID_PARAMETER);
}

// A registry file that is a symbolic link to a shared file stays a link: a change reaches the
// shared file, and no temporary file is left beside either.
TEST_F(Registry, ALinkedFileStaysALink) {
    const std::string shared = (fs::current_path() / "shared" / "registry").string();
    fs::create_directories("shared");
    fs::create_directories("reg");
    setenv("VANTREL_REGISTRY", shared.c_str(), 1);
    Create(HKEY_CURRENT_USER, "RegisteredBefore");
    fs::create_symlink(shared, m_path);
    setenv("VANTREL_REGISTRY", m_path.c_str(), 1);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "RegisteredBefore"), ERROR_SUCCESS);
    Create(HKEY_CURRENT_USER, "RegisteredAfter");
    EXPECT_TRUE(fs::is_symlink(m_path));
    const std::string text = ReadFile(shared);
    EXPECT_EQ(text.find("RegisteredBefore"), std::string::npos) << text;
    EXPECT_NE(text.find("RegisteredAfter"), std::string::npos) << text;
    // The lock is the file's own: no lock file beside it, the link's folder holds only the link.
    const std::pair<const char*, std::vector<std::string>> kFolders[] = {{"shared", {"registry"}},
                                                                         {"reg", {"registry"}}};
    for (const auto& [folder, want] : kFolders) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, want) << folder;
    }
}

TEST_F(Registry, OtherProcessesSeeTheFile) {
    // Names with blanks, "%", "@", a line feed and 8-bit characters survive the file.
    const char* oddKey = "key with blanks @100% \xE9";
    const char* oddValue = "value\nname @%";
    HKEY key = Create(HKEY_CURRENT_USER, oddKey);
    SetText(key, oddValue, "text \xFC\n@");
    SetText(key, nullptr, "");
    EXPECT_EQ(InChild([&] {
                  HKEY opened = nullptr;
                  if (RegOpenKeyExA(HKEY_CURRENT_USER, oddKey, 0, KEY_READ, &opened) !=
                      ERROR_SUCCESS)
                      return 1;
                  if (Text(opened, oddValue) != "text \xFC\n@" || Text(opened, nullptr) != "")
                      return 2;
                  // A change here reaches the parent.
                  return SetText(opened, nullptr, "") == ERROR_ACCESS_DENIED &&
                                 RegCreateKeyExA(HKEY_CURRENT_USER, "FromChild", 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &opened,
                                                 nullptr) == ERROR_SUCCESS
                             ? 0
                             : 3;
              }),
              0);
    EXPECT_EQ(Subkeys(HKEY_CURRENT_USER), (std::vector<std::string>{oddKey, "FromChild"}));
}

// Four processes write values at once, each to the registry through one of names; every value
// is kept.
void WriteFromProcesses(const std::vector<std::string>& names) {
    constexpr int kProcesses = 4;
    constexpr int kValues = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            setenv("VANTREL_REGISTRY", names[static_cast<size_t>(p) % names.size()].c_str(), 1);
            HKEY shared = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_ALL_ACCESS, &shared) !=
                ERROR_SUCCESS)
                _exit(1);
            for (int v = 0; v < kValues; ++v) {
                const std::string name = std::to_string(p) + "-" + std::to_string(v);
                if (RegSetValueExA(shared, name.c_str(), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(name.c_str()),
                                   static_cast<DWORD>(name.size() + 1)) != ERROR_SUCCESS)
                    _exit(2);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    std::string lost;
    for (int p = 0; p < kProcesses; ++p) {
        for (int v = 0; v < kValues; ++v) {
            const std::string name = std::to_string(p) + "-" + std::to_string(v);
            char data[64] = {};
            DWORD size = sizeof data - 1;
            if (RegQueryValueExA(shared, name.c_str(), nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(data), &size) != ERROR_SUCCESS ||
                name != data)
                lost += " " + name;
        }
    }
    EXPECT_EQ(lost, "");
    RegCloseKey(shared);
}

TEST_F(Registry, WritersInSeveralProcessesLoseNothing) {
    Create(HKEY_LOCAL_MACHINE, "Shared");
    WriteFromProcesses({m_path});
    // Only the file remains: no half-written file, and no lock file, is left behind.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(m_path).parent_path()))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"registry"}));
}

// The writers' lock is the registry file's own, so no file beside it is ever opened: a link
// planted where a lock file could be leads no write anywhere. A registry that is a pipe is
// refused at once, for reading and for writing.
TEST_F(Registry, NoLockFileAndNoPipe) {
    fs::create_directories("reg");
    fs::create_symlink((fs::current_path() / "nologin").string(), m_path + ".lock");
    Create(HKEY_CURRENT_USER, "Planted");
    EXPECT_FALSE(fs::exists("nologin"));
    EXPECT_NE(ReadFile(m_path).find("Planted"), std::string::npos);

    fs::create_directories("pipe");
    ASSERT_EQ(mkfifo("pipe/registry", 0600), 0);
    setenv("VANTREL_REGISTRY", (fs::current_path() / "pipe" / "registry").c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Planted", 0, KEY_READ, &key),
              ERROR_REGISTRY_IO_FAILED);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Any", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_REGISTRY_IO_FAILED);
    setenv("VANTREL_REGISTRY", m_path.c_str(), 1);
}

// A registry a group shares on purpose (its folder and file writable by the group) is written by
// each member of it, not only by the first writer, and stays the group's.
TEST_F(Registry, AGroupsRegistryIsWrittenByEachMember) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs to become another user";
    constexpr gid_t kGroup = 1234;
    ASSERT_EQ(chmod(".", 0755), 0);
    fs::create_directories("reg");
    ASSERT_EQ(chown("reg", 0, kGroup), 0);
    ASSERT_EQ(chmod("reg", 02775), 0);
    Create(HKEY_CURRENT_USER, "ByTheFirst");
    ASSERT_EQ(chown(m_path.c_str(), 0, kGroup), 0);
    ASSERT_EQ(chmod(m_path.c_str(), 0664), 0);
    EXPECT_EQ(testsupport::RunUnprivileged(
                  [] {
                      HKEY key = nullptr;
                      const LSTATUS status =
                          RegCreateKeyExA(HKEY_CURRENT_USER, "ByAMember", 0, nullptr, 0,
                                          KEY_ALL_ACCESS, nullptr, &key, nullptr);
                      if (status == ERROR_SUCCESS)
                          RegCloseKey(key);
                      return static_cast<int>(status);
                  },
                  {kGroup}),
              ERROR_SUCCESS);
    const std::string text = ReadFile(m_path);
    EXPECT_NE(text.find("ByTheFirst"), std::string::npos) << text;
    EXPECT_NE(text.find("ByAMember"), std::string::npos) << text;
    struct stat status {};
    ASSERT_EQ(stat(m_path.c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, kGroup);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    // The first writer writes after the member as before.
    Create(HKEY_CURRENT_USER, "ByTheFirstAgain");
    EXPECT_NE(ReadFile(m_path).find("ByAMember"), std::string::npos);
}

// Writers that reach one file through two symbolic links wait for each other as through one name.
TEST_F(Registry, WritersThroughTwoLinksLoseNothing) {
    Create(HKEY_LOCAL_MACHINE, "Shared");
    fs::create_directories("l1");
    fs::create_directories("l2");
    const std::string first = (fs::current_path() / "l1" / "reg").string();
    const std::string second = (fs::current_path() / "l2" / "reg").string();
    fs::create_symlink(m_path, first);
    fs::create_symlink("../reg/registry", second);
    WriteFromProcesses({first, second});
}

// A set of changes is one save: when the set fails or its save does, the file and what the process
// reads of it stay as they were; a set that succeeds is saved once, whole.
TEST_F(Registry, ASetOfChangesIsSavedOnceWholeOrNotAtAll) {
    HKEY kept = Create(HKEY_CLASSES_ROOT, "Kept");
    SetText(kept, "Value", "old");
    Create(HKEY_CLASSES_ROOT, "Removed");
    const std::string before = ReadFile(m_path);
    struct Case {
        const char* what;
        int failedRename; // the rename into the file that fails, from 1; 0: none
        LSTATUS last;     // the set's own answer after its changes
        LSTATUS want;
    };
    const Case kCases[] = {
        {"the save fails", 1, ERROR_SUCCESS, ERROR_REGISTRY_IO_FAILED},
        {"a change fails", 0, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        // Last: it applies the set. A second save would fail.
        {"saved once", 2, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::optional<testsupport::FaultRename> fault;
        if (c.failedRename > 0) {
            fault.emplace();
            fault->FailInto(m_path, c.failedRename);
        }
        const LSTATUS answer = platform::os::ApplyRegistryChanges([&] {
            HKEY made = nullptr;
            LSTATUS status = RegCreateKeyExA(HKEY_CLASSES_ROOT, "Made\\Below", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &made, nullptr);
            if (status != ERROR_SUCCESS)
                return status;
            status = SetText(made, "Value", "new");
            RegCloseKey(made);
            if (status == ERROR_SUCCESS)
                status = SetText(kept, "Value", "new");
            if (status == ERROR_SUCCESS)
                status = RegDeleteKeyA(HKEY_CLASSES_ROOT, "Removed");
            return status != ERROR_SUCCESS ? status : c.last;
        });
        EXPECT_EQ(answer, c.want);
        const bool applied = c.want == ERROR_SUCCESS;
        if (!applied) {
            EXPECT_EQ(ReadFile(m_path), before);
        }
        EXPECT_EQ(Text(kept, "Value"), applied ? "new" : "old");
        EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "Removed") == nullptr, applied);
        EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "Made\\Below") != nullptr, applied);
        if (fault) {
            EXPECT_EQ(fault->Failed(), applied ? 0 : 1);
        }
    }
}

// Sets run by two processes at once never mix: each reads a count and writes it one higher, and
// no count is lost.
TEST_F(Registry, SetsOfTwoProcessesNeverInterleave) {
    Create(HKEY_LOCAL_MACHINE, "Shared");
    constexpr int kProcesses = 2;
    constexpr int kSets = 30;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < kSets; ++i) {
                const LSTATUS status = platform::os::ApplyRegistryChanges([] {
                    HKEY shared = nullptr;
                    LSTATUS result =
                        RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Shared", 0, KEY_ALL_ACCESS, &shared);
                    if (result != ERROR_SUCCESS)
                        return result;
                    DWORD count = 0;
                    DWORD size = sizeof count;
                    if (RegQueryValueExA(shared, "Count", nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS)
                        count = 0;
                    ++count;
                    result = RegSetValueExA(shared, "Count", 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&count), sizeof count);
                    RegCloseKey(shared);
                    return result;
                });
                if (status != ERROR_SUCCESS)
                    _exit(1);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    HKEY shared = Open(HKEY_LOCAL_MACHINE, "Shared");
    ASSERT_NE(shared, nullptr);
    DWORD count = 0;
    DWORD size = sizeof count;
    ASSERT_EQ(
        RegQueryValueExA(shared, "Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(count, static_cast<DWORD>(kProcesses * kSets));
}

TEST_F(Registry, RefusesACorruptFileAndLeavesItAlone) {
    fs::create_directories(fs::path(m_path).parent_path());
    WriteFile(m_path, "not a registry\n");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Any", 0, KEY_READ, &key), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Any", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(ReadFile(m_path), "not a registry\n");
}

TEST_F(Registry, TheThirtyTwoBitViewReadsSoftwareFromItsOwnNode) {
    SetText(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker"), "Where", "64");
    SetText(Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker"), "Where", "32");
    SetText(Create(HKEY_LOCAL_MACHINE, "SYSTEM\\Maker"), "Where", "system");
    SetText(Create(HKEY_CURRENT_USER, "Software\\Maker"), "Where", "user");
    struct Case {
        HKEY parent;
        const char* path;
        REGSAM view;
        const char* want;
    };
    HKEY software = Open(HKEY_LOCAL_MACHINE, "Software");
    ASSERT_NE(software, nullptr);
    const Case kCases[] = {
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker", 0, "64"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\Maker", KEY_WOW64_64KEY, "64"},
        {HKEY_LOCAL_MACHINE, "software\\maker", KEY_WOW64_32KEY, "32"},
        {HKEY_LOCAL_MACHINE, "SOFTWARE\\WOW6432Node\\Maker", KEY_WOW64_32KEY, "32"},
        {software, "Maker", KEY_WOW64_32KEY, "32"},
        {software, "Maker", 0, "64"},
        {HKEY_LOCAL_MACHINE, "SYSTEM\\Maker", KEY_WOW64_32KEY, "system"},
        {HKEY_CURRENT_USER, "Software\\Maker", KEY_WOW64_32KEY, "user"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.path) + " view " + std::to_string(c.view));
        HKEY key = Open(c.parent, c.path, KEY_READ | c.view);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(Text(key, "Where"), c.want);
    }
    // A key that only the 64-bit view holds is missing from the 32-bit one.
    Create(HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64");
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Only64", KEY_READ | KEY_WOW64_32KEY), nullptr);
    HKEY node = Open(HKEY_LOCAL_MACHINE, "SOFTWARE", KEY_READ | KEY_WOW64_32KEY);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Subkeys(node), std::vector<std::string>{"Maker"});
}

TEST_F(Registry, LivesUnderTheHomeDirectoryByDefault) {
    unsetenv("VANTREL_REGISTRY");
    setenv("HOME", fs::current_path().c_str(), 1);
    Create(HKEY_CURRENT_USER, "Software");
    EXPECT_NE(ReadFile(".vantrel/registry").find("K HKEY_CURRENT_USER\\Software\n"),
              std::string::npos);
}

} // namespace
