#include "exchange/unpacked_package_move.h"

#include <stdlib.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace exchange {

namespace {

namespace fs = std::filesystem;

// One entry of the source moved to its place in the target.
struct Move {
    fs::path from;
    fs::path to;
    bool replaces = false; // something of the name is in the target: it is put aside first
};

// The moves that bring the source into the target, in name order; the reason when a file of the
// source would replace a folder of the target, or a folder cannot be read.
std::string PlanMoves(const fs::path& source, const fs::path& target, std::vector<Move>& moves) {
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error))
        entries.push_back(entry);
    if (error)
        return "the unpacked folder cannot be read: " + source.string() + " (" + error.message() +
               ")";
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const fs::path to = target / entry.path().filename();
        const fs::file_status there = fs::symlink_status(to, error);
        const bool folderThere = fs::is_directory(there);
        if (entry.is_directory(error) && !entry.is_symlink(error) && folderThere) {
            if (std::string reason = PlanMoves(entry.path(), to, moves); !reason.empty())
                return reason;
        } else if (folderThere) {
            return "a file of the archive would replace the folder " + to.string();
        } else {
            moves.push_back({entry.path(), to, fs::exists(there)});
        }
    }
    return "";
}

// A new empty folder beside the folder, for what the moves put aside; empty when none can be
// made.
fs::path AsideFolder(const fs::path& folder) {
    std::string pattern = folder.string() + ".replaced-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

} // namespace

std::string MoveUnpackedPackage(const fs::path& source, const fs::path& target) {
    std::error_code error;
    const bool made = !fs::exists(fs::symlink_status(target, error));
    fs::create_directories(target, error);
    if (!fs::is_directory(fs::symlink_status(target, error)))
        return "the package folder cannot be made: " + target.string();
    std::vector<Move> moves;
    if (std::string reason = PlanMoves(source, target, moves); !reason.empty()) {
        if (made)
            fs::remove(target, error);
        return reason;
    }
    const fs::path aside = AsideFolder(target);
    if (aside.empty())
        return "no folder for the replaced files can be made beside " + target.string();
    // What was put aside and could not be put back stays in the aside folder; the reason says
    // where each such entry is.
    std::string notPutBack;
    const auto putBack = [&](std::size_t index) {
        const fs::path kept = aside / std::to_string(index);
        std::error_code back;
        fs::rename(kept, moves[index].to, back);
        if (!back)
            return;
        std::error_code unknown;
        const fs::path where = fs::absolute(kept, unknown);
        notPutBack += "; " + moves[index].to.string() + " cannot be put back (" + back.message() +
                      ") and is kept as " + (unknown ? kept : where).string();
    };
    std::size_t done = 0;
    std::string reason;
    for (; done < moves.size(); ++done) {
        const Move& move = moves[done];
        error.clear();
        if (move.replaces)
            fs::rename(move.to, aside / std::to_string(done), error);
        const bool putAside = move.replaces && !error;
        if (!error)
            fs::rename(move.from, move.to, error);
        if (error) {
            reason = move.from.filename().string() + " cannot be moved into the package folder (" +
                     error.message() + ")";
            // A replaced entry whose successor did not come is put back with the others.
            if (putAside)
                putBack(done);
            break;
        }
    }
    // Taken back in reverse: each moved entry leaves, what it replaced returns.
    for (std::size_t i = reason.empty() ? 0 : done; i-- > 0;) {
        fs::remove_all(moves[i].to, error);
        if (moves[i].replaces)
            putBack(i);
    }
    if (notPutBack.empty())
        fs::remove_all(aside, error);
    reason += notPutBack;
    if (!reason.empty() && made)
        fs::remove_all(target, error);
    return reason;
}

} // namespace exchange
