#include "platform/os/registry.h"

#include "platform/os/file_lock.h"
#include "platform/os/file_writer.h"
#include "platform/os/registry_tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

// An opened key: its root and the names of the keys on its path.
struct HKEY__ {
    std::size_t root;
    std::vector<std::string> path;
    REGSAM access;
};

namespace {

using platform::os::RegistryKey;
using platform::os::RegistryTree;
using platform::os::RegistryValue;

constexpr REGSAM kAllRights =
    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS;

// Why this thread's last set of changes failed on the registry file itself.
thread_local std::string t_failure;

// Notes why the file cannot be used ("<file> <what>: <the system's reason>"): the answer.
LSTATUS FileFailure(LSTATUS status, const std::string& file, const char* what, int error) {
    t_failure = "the registry " + file + " " + what + (error != 0 ? ": " : "") +
                (error != 0 ? std::strerror(error) : "");
    return status;
}

// The registry file; empty when the user has no home directory to keep it in.
std::string RegistryPath() {
    if (const char* path = std::getenv("VANTREL_REGISTRY"); path && *path)
        return path;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    return home && *home ? std::string(home) + "/.vantrel/registry" : std::string();
}

// The file a registry name stands for: the name itself, or the file its symbolic links lead to,
// so that every process that reaches one file by whatever name takes the same lock, reads it and
// replaces it (a link stays a link). A link that leads nowhere stays the name: it reads as an
// empty registry, and a save through it fails.
std::string RegistryFile(const std::string& path) {
    struct stat status {};
    char resolved[PATH_MAX];
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) ||
        realpath(path.c_str(), resolved) == nullptr)
        return path;
    return resolved;
}

// Which version of the file the cached tree was read from.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileIdentity IdentityOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The process's view of the registry file: the tree as last read or written, the open keys, and
// the set of changes open on the thread that holds the mutex (ApplyRegistryChanges). The mutex is
// recursive so that the calls of a set reach the store while the set holds it.
struct Store {
    std::recursive_mutex mutex;
    std::string cachedPath;           // the file the tree belongs to; empty: nothing cached
    std::optional<FileIdentity> read; // the file's version; none: the file did not exist
    RegistryTree tree;
    std::unordered_set<HKEY> openKeys;
    bool inSet = false;      // a set of changes is open: the lock is held, the tree was read
    std::string setFile;     // the file the open set changes
    bool setChanged = false; // the open set changed the tree
};

Store& TheStore() {
    static Store* const store = new Store; // never destroyed: keys may be closed at exit
    return *store;
}

// Brings the cached tree up to the file as it is now; the caller holds the store's mutex.
LSTATUS Refresh(Store& store, const std::string& path) {
    // Without waiting: a registry that is a pipe or a device, no file, is refused at once.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT)
            return FileFailure(ERROR_REGISTRY_IO_FAILED, path, "cannot be read", errno);
        store.cachedPath = path;
        store.read.reset();
        store.tree = RegistryTree();
        return ERROR_SUCCESS;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISREG(status.st_mode) || status.st_mode == 0 ? errno : 0;
        close(fd);
        return FileFailure(ERROR_REGISTRY_IO_FAILED, path,
                           error != 0 ? "cannot be read" : "is no plain file", error);
    }
    if (store.cachedPath == path && store.read && *store.read == IdentityOf(status)) {
        close(fd);
        return ERROR_SUCCESS;
    }
    std::string text;
    char buffer[65536];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    const int error = errno;
    close(fd);
    if (n < 0)
        return FileFailure(ERROR_REGISTRY_IO_FAILED, path, "cannot be read", error);
    std::optional<RegistryTree> tree = platform::os::ParseRegistry(text);
    if (!tree)
        return FileFailure(ERROR_REGISTRY_CORRUPT, path, "is no registry file", 0);
    store.cachedPath = path;
    store.read = IdentityOf(status);
    store.tree = std::move(*tree);
    return ERROR_SUCCESS;
}

// Writes the cached tree to the file (RegistryFile: never a link) as every file is replaced
// (file_writer.h): a file shared by several users on purpose keeps its mode, owner, group and
// attributes; a new one is private.
LSTATUS Save(Store& store, const std::string& file, const platform::os::FileLock& lock) {
    const std::string text = platform::os::FormatRegistry(store.tree);
    struct stat status {};
    const std::size_t slash = file.find_last_of('/');
    const std::string folderPath = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const int folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return FileFailure(ERROR_REGISTRY_IO_FAILED, file, "cannot be written", errno);
    platform::os::ReplacingFile out;
    out.WithLock(lock);
    int error = out.OpenAt(folder, name.c_str(), platform::os::Existing::Replace, 0600);
    close(folder);
    if (error == 0)
        error = out.Write(text);
    if (error == 0 && fstat(out.Descriptor(), &status) != 0)
        error = errno;
    if (error == 0)
        error = out.Commit();
    if (error != 0)
        return FileFailure(ERROR_REGISTRY_IO_FAILED, file, "cannot be written", error);
    store.read = IdentityOf(status);
    return ERROR_SUCCESS;
}

// The writers' lock: the registry file's own lock (file_lock.h; RegistryFile: the file itself,
// never a link to it), taken on a read-only descriptor so that every user who may read a registry
// shared with them may wait for the others; a registry not made yet is locked through its folder.
// No lock file is made: none can be planted as a link, and none keeps a second user out.
class WriterLock {
public:
    explicit WriterLock(const std::string& path) {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        const std::size_t slash = path.find_last_of('/');
        const std::string folderPath = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const int folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_error = folder < 0 ? errno : m_lock.LockAt(folder, name);
        if (folder >= 0)
            close(folder);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool Held() const { return m_error == 0; }
    int Error() const { return m_error; }
    const platform::os::FileLock& Lock() const { return m_lock; }

private:
    platform::os::FileLock m_lock;
    int m_error = 0;
};

std::vector<std::string> SplitPath(const char* subKey) {
    std::vector<std::string> names;
    std::string name;
    for (const char* p = subKey ? subKey : ""; *p; ++p) {
        if (*p != '\\') {
            name += *p;
        } else if (!name.empty()) {
            names.push_back(std::move(name));
            name.clear();
        }
    }
    if (!name.empty())
        names.push_back(std::move(name));
    return names;
}

constexpr std::size_t kLocalMachine = 2; // HKEY_LOCAL_MACHINE's place among the roots

// A path below HKEY_LOCAL_MACHINE as the 32-bit view sees it: SOFTWARE\... is kept under
// SOFTWARE\WOW6432Node\..., and a path that names WOW6432Node itself stays as it is.
std::vector<std::string> ThirtyTwoBitView(std::vector<std::string> path) {
    constexpr const char* kRedirected = "WOW6432Node";
    if (!path.empty() && platform::os::RegistryNamesEqual(path[0], "SOFTWARE") &&
        !(path.size() > 1 && platform::os::RegistryNamesEqual(path[1], kRedirected)))
        path.insert(path.begin() + 1, kRedirected);
    return path;
}

// What a handle stands for, resolved under the store's mutex.
struct KeyRef {
    std::size_t root = 0;
    std::vector<std::string> path;
    REGSAM access = 0;
};

std::optional<KeyRef> Resolve(const Store& store, HKEY key) {
    const HKEY roots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (std::size_t r = 0; r < std::size(roots); ++r) {
        if (key == roots[r])
            return KeyRef{r, {}, kAllRights};
    }
    if (!store.openKeys.contains(key))
        return std::nullopt;
    return KeyRef{key->root, key->path, key->access};
}

// The key at root and path in the cached tree, or null.
RegistryKey* Find(Store& store, std::size_t root, const std::vector<std::string>& path) {
    RegistryKey* key = &store.tree.roots[root];
    for (std::size_t i = 0; key && i < path.size(); ++i)
        key = key->FindSubkey(path[i]);
    return key;
}

HKEY NewHandle(std::size_t root, std::vector<std::string> path, REGSAM access) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    HKEY handle = new HKEY__{root, std::move(path), access};
    store.openKeys.insert(handle);
    return handle;
}

// Runs an operation on the key of a handle (and the subkey path below it) in the tree as the
// file holds it now. A writing operation runs under the writers' lock and saves the tree when it
// reports that it changed it.
template <typename Operation> LSTATUS WithKey(HKEY key, bool writing, Operation&& operation) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    const std::optional<KeyRef> ref = Resolve(store, key);
    if (!ref)
        return ERROR_INVALID_HANDLE;
    // In an open set the lock is held and the tree is the file's with the set's changes.
    std::optional<WriterLock> writer;
    std::string path = store.setFile;
    if (!store.inSet) {
        const std::string name = RegistryPath();
        if (name.empty())
            return ERROR_REGISTRY_IO_FAILED;
        path = RegistryFile(name);
        if (writing) {
            writer.emplace(path);
            if (!writer->Held())
                return ERROR_REGISTRY_IO_FAILED;
        }
        if (const LSTATUS status = Refresh(store, path); status != ERROR_SUCCESS)
            return status;
    }
    RegistryKey* node = Find(store, ref->root, ref->path);
    if (!node)
        return ERROR_KEY_DELETED;
    bool changed = false;
    const LSTATUS status = operation(*ref, *node, changed);
    if (!changed)
        return status;
    if (store.inSet) {
        store.setChanged = true; // saved with the whole set
        return status;
    }
    if (!writer)
        return ERROR_REGISTRY_IO_FAILED; // a change that did not ask for the lock is not saved
    const LSTATUS saved = Save(store, path, writer->Lock());
    if (saved != ERROR_SUCCESS) {
        store.cachedPath.clear(); // the tree holds a change the file does not: read it again
        return saved;
    }
    return status;
}

// Ends the open set: a set not kept leaves the tree to be read again from the file, which it never
// changed.
class OpenSet {
public:
    OpenSet(Store& store, std::string file) : m_store(store) {
        m_store.inSet = true;
        m_store.setFile = std::move(file);
        m_store.setChanged = false;
    }
    ~OpenSet() {
        if (!m_kept && m_store.setChanged)
            m_store.cachedPath.clear();
        m_store.inSet = false;
        m_store.setFile.clear();
        m_store.setChanged = false;
    }
    OpenSet(const OpenSet&) = delete;
    OpenSet& operator=(const OpenSet&) = delete;
    void Keep() { m_kept = true; }

private:
    Store& m_store;
    bool m_kept = false;
};

} // namespace

namespace platform::os {

std::string RegistryFailureReason() {
    return t_failure;
}

LSTATUS ApplyRegistryChanges(const std::function<LSTATUS()>& changes) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (store.inSet)
        return changes(); // a part of the set already open
    t_failure.clear();
    const std::string name = RegistryPath();
    if (name.empty()) {
        t_failure = "no registry file: the user has no home folder and VANTREL_REGISTRY names none";
        return ERROR_REGISTRY_IO_FAILED;
    }
    const std::string path = RegistryFile(name);
    WriterLock writer(path);
    if (!writer.Held())
        return FileFailure(ERROR_REGISTRY_IO_FAILED, path, "cannot be locked", writer.Error());
    if (const LSTATUS status = Refresh(store, path); status != ERROR_SUCCESS)
        return status;
    OpenSet set(store, path);
    const LSTATUS status = changes();
    if (status != ERROR_SUCCESS || !store.setChanged)
        return status;
    if (const LSTATUS saved = Save(store, path, writer.Lock()); saved != ERROR_SUCCESS)
        return saved;
    set.Keep();
    return ERROR_SUCCESS;
}

} // namespace platform::os

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyRef opened;
    const LSTATUS status = WithKey(key, false, [&](const KeyRef& ref, RegistryKey& node, bool&) {
        opened = ref;
        RegistryKey* target = &node;
        std::vector<std::string> names = SplitPath(subKey);
        if ((desired & KEY_WOW64_32KEY) && ref.root == kLocalMachine) {
            // The 32-bit view moves the whole path, so it is walked again from the root (whose
            // tree WithKey holds under the store's mutex).
            std::vector<std::string> full = ref.path;
            full.insert(full.end(), names.begin(), names.end());
            names = ThirtyTwoBitView(std::move(full));
            target = &TheStore().tree.roots[ref.root];
            opened.path.clear();
        }
        for (const std::string& name : names) {
            target = target->FindSubkey(name);
            if (!target)
                return ERROR_FILE_NOT_FOUND;
            opened.path.push_back(target->name);
        }
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS)
        *result = NewHandle(opened.root, std::move(opened.path), desired);
    return status;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired,
                        const SECURITY_ATTRIBUTES*, PHKEY result, DWORD* disposition) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyRef opened;
    bool created = false;
    const LSTATUS status =
        WithKey(key, true, [&](const KeyRef& ref, RegistryKey& node, bool& changed) {
            opened = ref;
            RegistryKey* target = &node;
            for (const std::string& name : SplitPath(subKey)) {
                RegistryKey* next = target->FindSubkey(name);
                if (!next) {
                    if (!(ref.access & KEY_CREATE_SUB_KEY))
                        return ERROR_ACCESS_DENIED;
                    target->subkeys.push_back(std::make_unique<RegistryKey>());
                    next = target->subkeys.back().get();
                    next->name = name;
                    changed = true;
                }
                target = next;
                opened.path.push_back(target->name);
            }
            created = changed;
            return ERROR_SUCCESS;
        });
    if (status != ERROR_SUCCESS)
        return status;
    *result = NewHandle(opened.root, std::move(opened.path), desired);
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (!Resolve(store, key))
        return ERROR_INVALID_HANDLE;
    if (store.openKeys.erase(key) != 0)
        delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size) {
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, false, [&](const KeyRef& ref, RegistryKey& node, bool&) {
        if (!(ref.access & KEY_QUERY_VALUE))
            return ERROR_ACCESS_DENIED;
        const RegistryValue* value = node.FindValue(valueName ? valueName : "");
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        const auto length = static_cast<DWORD>(value->data.size());
        if (type)
            *type = value->type;
        LSTATUS status = ERROR_SUCCESS;
        if (data && *size < length)
            status = ERROR_MORE_DATA;
        else if (data)
            std::memcpy(data, value->data.data(), length);
        if (size)
            *size = length;
        return status;
    });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
    if (!data && size > 0)
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, true, [&](const KeyRef& ref, RegistryKey& node, bool& changed) {
        if (!(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        const std::string name = valueName ? valueName : "";
        std::string bytes(reinterpret_cast<const char*>(data), data ? size : 0);
        if (RegistryValue* value = node.FindValue(name)) {
            value->type = type;
            value->data = std::move(bytes);
        } else {
            node.values.push_back({name, type, std::move(bytes)});
        }
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                      LPSTR keyClass, DWORD* classSize, FILETIME* lastWrite) {
    if (!name || !nameSize || reserved)
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, false, [&](const KeyRef& ref, RegistryKey& node, bool&) {
        if (!(ref.access & KEY_ENUMERATE_SUB_KEYS))
            return ERROR_ACCESS_DENIED;
        if (index >= node.subkeys.size())
            return ERROR_NO_MORE_ITEMS;
        const std::string& subkeyName = node.subkeys[index]->name;
        if (*nameSize <= subkeyName.size())
            return ERROR_MORE_DATA;
        std::memcpy(name, subkeyName.c_str(), subkeyName.size() + 1);
        *nameSize = static_cast<DWORD>(subkeyName.size());
        if (keyClass && classSize && *classSize > 0)
            keyClass[0] = '\0';
        if (classSize)
            *classSize = 0;
        if (lastWrite)
            *lastWrite = FILETIME{0, 0};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    const std::vector<std::string> names = SplitPath(subKey);
    if (names.empty())
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, true, [&](const KeyRef&, RegistryKey& node, bool& changed) {
        RegistryKey* parent = &node;
        for (std::size_t i = 0; parent && i + 1 < names.size(); ++i)
            parent = parent->FindSubkey(names[i]);
        RegistryKey* target = parent ? parent->FindSubkey(names.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (!target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        std::erase_if(parent->subkeys, [&](const auto& subkey) { return subkey.get() == target; });
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    return WithKey(key, true, [&](const KeyRef& ref, RegistryKey& node, bool& changed) {
        if (!(ref.access & KEY_SET_VALUE))
            return ERROR_ACCESS_DENIED;
        const RegistryValue* value = node.FindValue(valueName ? valueName : "");
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        std::erase_if(node.values, [&](const RegistryValue& v) { return &v == value; });
        changed = true;
        return ERROR_SUCCESS;
    });
}
