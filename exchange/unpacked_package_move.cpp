#include "exchange/unpacked_package_move.h"

#include "base/file_ops.h"
#include "platform/os/disk_files.h"
#include "platform/os/path_case.h"
#include "platform/os/temp_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace exchange {

namespace {

// One entry of the source moved to its place in the target.
struct Move {
    std::string from;
    std::string to;        // the entry of the target the name stands for
    bool replaces = false; // something of the name is in the target: it is put aside first
};

// The text of errno, for a reason.
std::string Why() {
    return std::strerror(errno);
}

// The moves that bring the source into the target, in name order; the reason when an entry of
// the source cannot be named or read, a name is ambiguous in the target, or a file of the source
// would replace a folder of the target.
std::string PlanMoves(const std::string& source, const std::string& target,
                      std::vector<Move>& moves) {
    std::vector<std::string> entries;
    if (!platform::os::FolderEntries(source.c_str(), entries))
        return "the unpacked folder cannot be read: " + source + " (" + Why() + ")";
    std::sort(entries.begin(), entries.end());
    for (const std::string& name : entries) {
        const std::string from = source + "/" + name;
        struct stat own {};
        if (platform::os::FileStat(from.c_str(), own, false) != 0)
            return "a file of the archive cannot be moved: " + from + " (" + Why() + ")";
        const std::optional<std::string> to =
            platform::os::FindPathAsFarAsItGoes(target + "/" + name);
        if (!to)
            return "a name of the archive stands for several files of the package folder: " +
                   target + "/" + name + " (" + Why() + ")";
        struct stat there {};
        const bool exists = platform::os::FileStat(to->c_str(), there, false) == 0;
        const bool folderThere = exists && S_ISDIR(there.st_mode);
        if (S_ISDIR(own.st_mode) && folderThere) {
            if (std::string reason = PlanMoves(from, *to, moves); !reason.empty())
                return reason;
        } else if (folderThere) {
            return "a file of the archive would replace the folder " + *to;
        } else {
            moves.push_back({from, *to, exists});
        }
    }
    return "";
}

} // namespace

std::string MoveUnpackedPackage(const std::string& source, const std::string& target) {
    struct stat status {};
    const bool made = platform::os::FileStat(target.c_str(), status, false) != 0;
    // The folder's status below tells whether it is there.
    (void)f_mkpath((target + "/").c_str());
    if (platform::os::FileStat(target.c_str(), status, false) != 0 || !S_ISDIR(status.st_mode))
        return "the package folder cannot be made: " + target;
    std::vector<Move> moves;
    if (std::string reason = PlanMoves(source, target, moves); !reason.empty()) {
        if (made)
            platform::os::RemoveDirectory(target.c_str());
        return reason;
    }
    std::string aside;
    if (!platform::os::CreateUniqueFolder(target + ".replaced-", aside))
        return "no folder for the replaced files can be made beside " + target;
    // What was put aside and could not be put back stays in the aside folder; the reason says
    // where each such entry is.
    std::string notPutBack;
    const auto putBack = [&](std::size_t index) {
        const std::string number = std::to_string(index);
        if (platform::os::RenameFile((aside + "/" + number).c_str(), moves[index].to.c_str()) == 0)
            return;
        const std::string why = Why();
        const std::string folder = platform::os::ResolvedPath(aside.c_str());
        notPutBack += "; " + moves[index].to + " cannot be put back (" + why + ") and is kept as " +
                      (folder.empty() ? aside : folder) + "/" + number;
    };
    std::size_t done = 0;
    std::string reason;
    for (; done < moves.size(); ++done) {
        const Move& move = moves[done];
        const bool putAside =
            move.replaces &&
            platform::os::RenameFile(move.to.c_str(),
                                     (aside + "/" + std::to_string(done)).c_str()) == 0;
        if ((move.replaces && !putAside) ||
            platform::os::RenameFile(move.from.c_str(), move.to.c_str()) != 0) {
            const std::string name = move.from.substr(move.from.rfind('/') + 1);
            reason = name + " cannot be moved into the package folder (" + Why() + ")";
            // A replaced entry whose successor did not come is put back with the others.
            if (putAside)
                putBack(done);
            break;
        }
    }
    // Taken back in reverse: each moved entry leaves, what it replaced returns.
    for (std::size_t i = reason.empty() ? 0 : done; i-- > 0;) {
        platform::os::RemoveFolderTree(moves[i].to.c_str());
        if (moves[i].replaces)
            putBack(i);
    }
    if (notPutBack.empty())
        platform::os::RemoveFolderTree(aside.c_str());
    reason += notPutBack;
    if (!reason.empty() && made)
        platform::os::RemoveFolderTree(target.c_str());
    return reason;
}

} // namespace exchange
