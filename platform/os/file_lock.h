#pragma once
// The one lock of a file that several processes share: an exclusive advisory lock (flock) on the
// file itself, which every process of the system takes for a change that depends on the file's
// old content or identity: an append (AppendingFile), a read-modify-write cycle (the registry, an
// archive, a settings file), a replace by rename (ReplacingFile, just around its rename), a move
// that copies and removes the source, a removal of a file judged by its age. Whoever holds it may
// rely on the name standing for the file it locked until it gives the lock back, as every other
// writer of the system waits for it first.
//
// As the system replaces a file by a rename, a lock taken on a file that lost its name meanwhile
// is given back and taken again on the file the name stands for now. The lock is taken on a
// read-only descriptor, so every user who may read the file may lock it; a name that stands for
// no file (yet) is locked through its folder, which every writer that makes it locks too. A name
// that is no plain file (a pipe, a device, a folder) is never opened. Any thread; one object per
// lock; flock locks of one process on two descriptors exclude each other as those of two
// processes do: a lock the thread holds already counts as held at once when the thread takes it
// again (a writer called by the holder), and a caller that holds the lock hands it to the
// ReplacingFile it calls (WithLock), which then checks the name before its rename. Other threads
// of the process wait as other processes do.

#include <string>
#include <sys/stat.h>

namespace platform::os {

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Locks the file the path on disk stands for (a symbolic link followed), waiting for its
    // holder: 0, or an errno value (EINVAL for an entry that is no plain file, EISDIR for a
    // folder). A file the process may not read is locked when it may write it, else left unlocked
    // (0, Held() false): its writers cannot be waited for.
    [[nodiscard]] int Lock(const std::string& path);
    // Locks the entry name of the open folder (a descriptor the caller keeps), no link followed:
    // an entry that is a symbolic link is no plain file (EINVAL). Without wait it does not wait
    // for another holder: EWOULDBLOCK, and nothing held, when another holds it.
    [[nodiscard]] int LockAt(int folder, const std::string& name, bool wait = true);
    // Whether the calling thread holds the lock of any file (a caller that would wait for a
    // second lock while it holds one could wait for a process that waits for it).
    static bool ThreadHoldsALock();
    // Gives the lock back.
    void Unlock();

    // Whether a lock is held.
    bool Held() const { return m_fd >= 0; }
    // Whether the name stood for a file when it was locked; File() is then that file's status.
    bool Exists() const { return m_exists; }
    const struct stat& File() const { return m_file; }
    // The locked file, -1 when none (a name without a file, locked through its folder).
    int Descriptor() const { return m_exists ? m_fd : -1; }
    // Whether the name still stands for the file locked (or still for none): always so while
    // every writer keeps to the lock; false when one that does not changed it.
    bool StillNamed() const;
    // Removes the locked file's name, while the name still stands for it (else ESTALE, and the
    // entry of the name stays): 0 or an errno value. The lock stays held until Unlock.
    [[nodiscard]] int Remove() const;

private:
    int Take(bool follow, bool wait);
    // The name's status now: 0, or the errno value of the look (ENOENT: no entry).
    int Look(struct stat& status, bool follow) const;

    int m_fd = -1;
    int m_folder = -1; // LockAt's folder, a duplicate owned here; -1 for a path
    std::string m_name;
    bool m_follow = true;
    bool m_exists = false;
    struct stat m_file {};
    struct stat m_locked {}; // what the descriptor locks: the file, or the folder of none
};

// The lock of a file that is open already, for a writer that holds its own descriptor (an
// append): taken on construction, when the file system has locks, and given back on Release or
// destruction.
class OpenFileLock {
public:
    explicit OpenFileLock(int fd);
    ~OpenFileLock() { Release(); }
    OpenFileLock(const OpenFileLock&) = delete;
    OpenFileLock& operator=(const OpenFileLock&) = delete;
    void Release();
    bool Held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
    bool m_nested = false; // this thread held the file's lock already
    struct stat m_file {};
};

} // namespace platform::os
