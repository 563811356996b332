#pragma once
// Whether the system can name a folder of the file system. The system names files in code page
// 1252 and reads "\" as a separator; a path the file system holds in UTF-8 with a character that
// code page lacks, with bytes that are not UTF-8, or with "?" or "\" in a name cannot be named
// (the boundary refuses a name holding "?"), so nothing built from it reaches the same file.
// Pure functions; any thread.

#include <optional>
#include <string>

namespace tools {

// Why the system cannot name the path (UTF-8, as the file system holds it): a sentence in code
// page 1252 naming the path as the system reads it ("?" where it has no form); none when it can.
std::optional<std::string> UnnameableReason(const std::string& diskPath);

} // namespace tools
