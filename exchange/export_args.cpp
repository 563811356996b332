// The argument texts of the export chain and the package folder's names.
#include "exchange/export_args.h"

#include "base/text_scan.h"
#include "exchange/line_words.h"

#include <cstdio>
#include <strings.h>
#include <vector>

namespace exchange {

namespace {

// Takes the export chain's argument lines apart and builds the names of the package it writes. A
// line is split into a data object name and an untouched rest, and NextCallArgument joins the two
// again so that the next function of the chain can read the same form. The checks on names and
// folders answer with a reason text, where an empty text means accepted. PackageFolderPath ends
// its result with "/", which PackageArchivePath takes off again before it adds its extension. The
// functions share no state.
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

std::optional<ExportCall> ReadExportCall(const std::string& line) {
    LineWords words(line);
    ExportCall call;
    call.name = UpperText(words.Next());
    if (call.name.empty())
        return std::nullopt;
    call.rest = words.Rest();
    return call;
}

std::optional<ExportDlgCall> ReadExportDlgCall(const std::string& line) {
    LineWords words(line);
    ExportDlgCall call;
    call.selection = words.Next();
    call.name = UpperText(words.Next());
    if (call.selection.empty() || call.name.empty())
        return std::nullopt;
    call.rest = words.Rest();
    return call;
}

bool BeginsWithOption(const std::string& rest, std::string_view option) {
    // The comparison is bounded by the option's size, so the view needs no terminator, and a
    // longer word that starts with the option matches too.
    return rest.size() >= option.size() &&
           strncasecmp(rest.c_str(), option.data(), option.size()) == 0;
}

bool IsNoPackOption(const std::string& rest) {
    std::string_view word(rest);
    // Only trailing blanks are dropped: "-nopack  " shrinks to 7 characters and matches, while
    // "-NoPack x" keeps 9 and does not.
    while (!word.empty() && IsWhite(word.back()))
        word.remove_suffix(1);
    return word.size() == 7 && strncasecmp(word.data(), "-NoPack", 7) == 0;
}

std::string NextCallArgument(const std::string& name, const std::string& rest) {
    return empty(rest.c_str()) ? name : name + " " + rest;
}

std::vector<std::string> WordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsWhite(text[at]))
            ++at;
        std::size_t end = at;
        while (end < text.size() && !IsWhite(text[end]))
            ++end;
        // The two are equal only when the text ends in white space, which must not give an empty
        // word.
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

bool IsDecimalKey(std::string_view word) {
    int digits = 0;
    int points = 0;
    for (const char c : word) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return false;
    }
    // "12", "12.5" and ".5" pass; "", ".", "1.2.3" and "-1" do not.
    return digits > 0 && points <= 1;
}

std::string RefusedPackageName(const std::string& name) {
    if (empty(name.c_str()))
        return "is blank";
    if (name.find_first_of("/\\\"$#@") != std::string::npos || name.find("..") != std::string::npos)
        return "is no plain name";
    return "";
}

std::string RefusedOutputDirectory(const std::string& directory) {
    if (empty(directory.c_str()))
        return "is blank";
    if (directory.find('"') != std::string::npos)
        return "holds a character the package paths may not hold";
    return "";
}

std::string PackageFolderPath(const std::string& outputDirectory, const std::string& name,
                              const std::tm& utc) {
    std::string path = outputDirectory;
    // Converted before the end is tested, so that a folder ending in "\" does not get a second
    // separator.
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.empty() || path.back() != '/')
        path += '/';
    char stamp[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 are written as "202401".
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return path + name + stamp + "/";
}

std::string PackageArchivePath(const std::string& packageFolder) {
    std::string path = packageFolder;
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    return path + ".zip";
}

std::string StagingTableSuffix(const std::string& key) {
    if (empty(key.c_str()))
        return "";
    std::string suffix = key;
    // Only one character is replaced: "12.5" and "12,5" both give "12_5", but "1.2,3" gives
    // "1_2,3".
    std::size_t at = suffix.find('.');
    if (at == std::string::npos)
        at = suffix.find(',');
    if (at != std::string::npos)
        suffix[at] = '_';
    return suffix;
}

} // namespace exchange
