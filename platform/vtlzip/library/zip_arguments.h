#pragma once
// The argument texts of the archive library's two entries (syntax in platform/vtlzip/vtlzip.h),
// parsed into what the packing and unpacking need. Pure functions.

#include <string>
#include <vector>

namespace vtlzip {

struct ZipArguments {
    bool anew = false;              // -o: the archive is made anew
    int level = 6;                  // 0 stores; 1 to 9 compress
    std::string archive;            // never empty once parsed
    std::string prefix;             // the folder entry names are taken below; empty: none
    std::vector<std::string> files; // at least one once parsed
};

struct UnzipArguments {
    bool overwrite = false; // -o: existing files are replaced
    std::string archive;    // never empty once parsed
    std::string folder;     // where the entries go: "." when none is given
};

// kDone, or kBadArguments for no archive, no file or an option it does not know. Paths written
// with "\" are taken with "/".
int ParseZipArguments(const char* text, ZipArguments& arguments);
// kDone, or kBadArguments for no archive, an option it does not know or a word too many.
int ParseUnzipArguments(const char* text, UnzipArguments& arguments);

} // namespace vtlzip
