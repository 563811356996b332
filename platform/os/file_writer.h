#pragma once
// The one way the system writes a file it makes or replaces: the new contents go to a temporary
// file beside the target (a file without a name until just before its rename, where the file
// system allows, so a writer that is killed leaves nothing behind but in that moment), every write
// and the close are checked, the file is flushed to the disk when the data is the user's, and it is
// renamed over the target only when it is whole. On any failure the target is as it was and the
// temporary file is gone. Names are the system's (disk_path.h); the target is found as every name
// is, or, for a caller that walks its folders by descriptors, named as an entry of an open folder.
// Results are 0 or an errno value. One object per file; any thread.
//
// What a replace keeps of the file it replaces: its mode, its extended attributes (its access
// control list among them), its owner where the process may give the file away and its group
// where the process may set it. Where the new file would take from the old one's owner or group
// an access they had (an owner that is no longer the owner keeps only what others have, and the
// group's access where it belongs to the group kept and the file has no access control list), the
// replace is refused (EPERM), as it would lock them out of their file. It is a new file: other hard
// links of the old one keep the old text, and a folder the process may not write refuses it
// (EACCES), even for a file it may write. Appends (AppendingFile) go on at the end of the file
// itself. Both keep to the file's lock (file_lock.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform::os {

class FileLock;

// Whether the new file is flushed to the disk before it takes the target's place: the user's
// data is; a file the system can make again need not be.
enum class Flush { ToDisk, No };

// What the commit does with an entry of the target's name that is there: it is replaced, or kept
// (the new file is then dropped, EEXIST).
enum class Existing { Replace, Keep };

// What a target that is a symbolic link stands for: the file it points to, which is replaced
// while the link stays; or the name itself, the link then replaced by the new file (as a move
// replaces the name it is given).
enum class Link { Follow, Replace };

class ReplacingFile {
public:
    ReplacingFile() = default;
    // A file not committed is abandoned: its temporary file goes, the target stays as it was.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the new contents of target. For a symbolic link the file it points to is replaced,
    // and the link stays. An existing file's mode and (where the process may set it) owner are
    // kept; a new file gets newMode less the umask. A folder is refused (EISDIR), an entry that
    // is no file (a device, a pipe) too (EINVAL), and a file the process may not write (EACCES).
    // With Link::Replace a link of the name is replaced itself, by a new file of newMode.
    [[nodiscard]] int Open(const char* target, mode_t newMode = 0666, Link link = Link::Follow);
    // Starts the new contents of the entry name (a name on disk, without "/") of the open folder
    // (a descriptor the caller keeps; it may close it once this returns). No symbolic link is
    // followed: a link of the name is refused (ELOOP). With Existing::Keep an entry of the name,
    // there now (EEXIST here) or made before the commit (EEXIST from Commit), is kept.
    [[nodiscard]] int OpenAt(int folder, const char* name, Existing existing = Existing::Replace,
                             mode_t newMode = 0666);
    // Appends to the new contents. After a failure every later write gives that failure again.
    [[nodiscard]] int Write(const void* data, size_t size);
    [[nodiscard]] int Write(std::string_view text) { return Write(text.data(), text.size()); }
    // The file's lock (file_lock.h) that the caller holds on the target's name for a change
    // made from the target's old content: the commit then renames only while the name still
    // stands for the file locked (else EAGAIN, the target as it was) and takes no lock of its
    // own. Without it the commit waits for the target's lock just around its rename. The lock
    // must outlive the commit.
    void WithLock(const FileLock& lock) { m_lock = &lock; }
    // The open temporary file, for a caller that sets its mode or times before the commit;
    // -1 when none is open.
    int Descriptor() const { return m_fd; }
    // Checks the writes, flushes as asked, closes and puts the new file in the target's place.
    // On a failure the target is as it was and nothing of the new file is left; but for a flush
    // of the folder that fails after the rename (asked with Flush::ToDisk): the new file is then
    // in place, and the failure is answered as its name may not outlast a crash.
    [[nodiscard]] int Commit(Flush flush = Flush::ToDisk);
    // Drops the new contents: the temporary file goes, the target stays as it was.
    void Abandon();

    // The commit in two steps, for a set of files flushed together (CommitStaged): Stage checks
    // the writes and keeps the new file beside the target, which is untouched (without a name
    // until it is placed, where the file system allows); the file is not flushed. 0, or the
    // failure, after which nothing of the new file is left. A staged file that is not placed is
    // abandoned as any other.
    [[nodiscard]] int Stage();

    // The path on disk of the target being replaced (empty before Open; after OpenAt its name).
    const std::string& TargetOnDisk() const { return m_target; }
    // Whether the open found a file to replace, whose mode, owner and attributes the new one has.
    bool ReplacesAFile() const { return m_replaces; }

private:
    friend int CommitStaged(const std::vector<ReplacingFile*>& files, size_t& placed);

    int Start(Existing existing, mode_t newMode, Link link = Link::Follow);
    // Puts the staged file in the target's place; on a failure the target is as it was.
    int Place();
    int Fail(int error);
    // Closes the folder and forgets the target.
    void Release();

    int m_fd = -1;
    int m_error = 0;
    int m_folder = -1;       // the target's folder (O_PATH), owned
    std::string m_name;      // the target's name in its folder
    std::string m_target;    // the file replaced, on disk
    std::string m_temporary; // the named temporary file in the folder, empty while it has no name
    Existing m_existing = Existing::Replace;
    bool m_replaces = false;
    const FileLock* m_lock = nullptr; // the caller's lock of the target, or none
};

// Commits staged files (ReplacingFile::Stage) with one flush to the disk of each file system they
// are on, before any of them takes its target's place, and one flush of each folder after: each
// file keeps its safety (its target is replaced only by the whole new file, on the disk), for a
// flush per file system instead of one per file. The files are placed in order, up to the first
// failure; placed tells how many were. 0, or the first failure: a failed flush of the file
// systems places none, a failed rename leaves that target and the ones after it as they were,
// and a failed flush of a folder is answered with every file placed. Every file not placed is
// abandoned. Each staged file holds two descriptors (its folder, the file) until it is placed or
// abandoned, so a caller stages its files in bounded groups.
[[nodiscard]] int CommitStaged(const std::vector<ReplacingFile*>& files, size_t& placed);

// Replaces the target's contents with text, as ReplacingFile does.
[[nodiscard]] int ReplaceFileContents(const char* target, std::string_view text,
                                      Flush flush = Flush::ToDisk);

// The one way the system appends to a file: the text goes on at the end of the file itself
// (made when missing, with newMode, 0666 unless given, less the umask). Only a file is appended to:
// a folder is refused (EISDIR), and any other entry (a pipe, a device) at once, without waiting
// (EINVAL or ENXIO). The text is held and written in pieces of up to kAppendPiece bytes, each in
// one write under the file's lock (file_lock.h), so that appends side by side never mix within a
// piece, and no move, removal or replace of the file comes between. A piece finds the file of its
// name again when the file it opened lost the name before its first piece (its text then goes to
// the file the name stands for now, made when missing); an append whose earlier pieces went with
// the old file fails (ESTALE). A failed append is undone
// (its bytes taken back, under that lock) while nothing was appended after them; text another
// appender appended meanwhile is never taken back, and a file the failed append made goes again
// while nobody wrote to it. A process killed while it appends leaves what it wrote so far (a
// write is not whole under a kill: a part of a piece may be left), after the file's old text.
// The commit flushes the file to the disk as asked.
class AppendingFile {
public:
    static constexpr size_t kAppendPiece = 1 << 20;

    AppendingFile() = default;
    // An append not committed is undone.
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    [[nodiscard]] int Open(const char* target, mode_t newMode = 0666);
    // Goes on with the text. After a failure every later write gives that failure again.
    [[nodiscard]] int Write(const void* data, size_t size);
    [[nodiscard]] int Write(std::string_view text) { return Write(text.data(), text.size()); }
    // Writes what is held, flushes as asked and closes; on a failure the append is undone.
    [[nodiscard]] int Commit(Flush flush = Flush::ToDisk);
    // Takes the append back (as far as it may) and closes.
    void Abandon();

private:
    int OpenOnDisk(const std::string& path);
    int WriteOut(const char* data, size_t size);
    int Fail(int error);

    int m_fd = -1;
    int m_error = 0;
    mode_t m_newMode = 0666;    // the mode of a file the append makes
    bool m_made = false;        // the file was made by this append
    std::string m_path;         // the file on disk
    std::string m_folder;       // the file's folder, flushed when the file was made
    std::string m_held;         // text not yet written
    off_t m_start = -1;         // where this append's bytes begin; -1 before the first
    off_t m_end = -1;           // where they end
    bool m_interleaved = false; // another writer's bytes came between two of ours
};

// Appends text to the file as AppendingFile does.
[[nodiscard]] int AppendFileContents(const char* target, std::string_view text,
                                     Flush flush = Flush::ToDisk, mode_t newMode = 0666);

} // namespace platform::os
