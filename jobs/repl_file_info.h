#pragma once
// ReplFileInfo: the size and time of each document file of one document as one site last saw
// them, and its file-information text, the value of the site link's LONG_DESC:
//   "(" site ")" then, for every entry in index order, " (" index "=" time " " size ")".
// Pure values and functions; any thread.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct ReplFileInfoEntry {
    std::u16string site;
    std::uint32_t size = 0; // bytes
    std::uint32_t time = 0; // seconds
};

class ReplFileInfo {
public:
    // The document-type file numbers 0 to 9.
    static constexpr int kFileCount = 10;

    // Starts reset.
    ReplFileInfo() { Reset(); }
    // Entries 0 to 9 with an empty site name, size 0 and time 0; nothing else.
    void Reset();
    // Entry n, or an empty entry for an index the table does not hold.
    ReplFileInfoEntry At(int n) const;

    std::map<int, ReplFileInfoEntry> entries;
};

// The file-information text of the table as the site writes it.
std::u16string ReplFileInfoText(std::u16string_view site, const ReplFileInfo& table);

// The site name of a file-information text: the text between the opening parenthesis (after
// leading blanks) and the next closing one, trimmed; empty when the text names no site.
std::u16string ReplFileInfoSite(std::u16string_view text);

// Fills the table from a file-information text: the table is reset, then, after the site name
// (ReplFileInfoSite), for positions 0 to 9 in turn, the next group "(n=time size)" gives that
// position's entry, whatever its own number n says. A group whose time and size are not unsigned
// 32-bit decimals, or that is missing, ends the reading; the entries read before it stay. False,
// with the table reset, when the text names no site.
bool ConvertDBInfoToReplFileInfo(std::u16string_view text, ReplFileInfo& table);
