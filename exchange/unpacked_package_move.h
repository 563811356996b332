#pragma once
// Moving an unpacked import package from the folder it was unpacked into to the package folder:
// all of it or nothing. Plain function; the caller's thread.

#include <filesystem>
#include <string>

namespace exchange {

// Moves what the source folder holds into the target folder (made when missing): a file of the
// source replaces a file or link of its name, a folder joins a folder of its name (never one
// that a link names) and replaces anything else. Empty when done; else the reason in words, and
// the target folder as it was: a file of the source that would replace a folder refuses the
// move before anything is moved, and a move that fails on the way is taken back. A replaced
// entry that cannot be put back is kept in a folder beside the target ("<target>.replaced-*"),
// which the reason names with the entry's place in it.
std::string MoveUnpackedPackage(const std::filesystem::path& source,
                                const std::filesystem::path& target);

} // namespace exchange
