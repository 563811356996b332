#pragma once
// The argument texts of the export chain's public functions, the options they take from the rest
// of their argument, the words of an element's implicit parents, and the package folder's path
// and names. Pure functions over 8-bit texts, any thread.

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// "name [rest]": the data object's name upper-cased and the rest of the line from its first
// non-blank character (empty when none). None when there is no name.
struct ExportCall {
    std::string name;
    std::string rest;
};
std::optional<ExportCall> ReadExportCall(const std::string& line);

// "selection name [rest]" of the export dialog: the selection as given, the data object's name
// upper-cased and the rest. None when the selection or the name is missing.
struct ExportDlgCall {
    std::string selection;
    std::string name;
    std::string rest;
};
std::optional<ExportDlgCall> ReadExportDlgCall(const std::string& line);

// Whether the rest begins with the option word, compared without regard to case ("-sele",
// "-noconfirm", "-NoExecute": anything may follow).
bool BeginsWithOption(const std::string& rest, std::string_view option);
// Whether the rest is the word "-NoPack" alone, compared without regard to case.
bool IsNoPackOption(const std::string& rest);
// The argument for the next function of the chain: the name, then one blank and the rest when
// the rest is not blank.
std::string NextCallArgument(const std::string& name, const std::string& rest);

// The white-space separated words of a text, in order.
std::vector<std::string> WordsOf(std::string_view text);
// Whether the word is a key as criteria take it: decimal digits with at most one point, and at
// least one digit.
bool IsDecimalKey(std::string_view word);

// Why a package name or output folder is refused; empty when it is fine. The name must be a plain
// name: not blank, without "/", "\", "..", a double quote, "$", "#" or "@"; the folder must not be
// blank nor hold a double quote (the data-file writers get the package's paths as quoted words,
// their markers escaped).
std::string RefusedPackageName(const std::string& name);
std::string RefusedOutputDirectory(const std::string& directory);

// The package folder's path: the output folder with every "\" as "/" and one "/" at its end, the
// name, "_YYYYMMDD_HHMMSS" of the UTC time and "/".
std::string PackageFolderPath(const std::string& outputDirectory, const std::string& name,
                              const std::tm& utc);
// The archive beside the package folder: its path without the last "/", then ".zip".
std::string PackageArchivePath(const std::string& packageFolder);
// The staging tables' suffix from a new key's text: its first "." as "_", or its first "," when
// it has no "."; empty for a blank key.
std::string StagingTableSuffix(const std::string& key);

} // namespace exchange
