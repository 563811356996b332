#pragma once
// Shared by the text record reader fuzz targets: the field table they read into, and the check
// that a reader gives a bounded number of records before it answers the end.

#include "exchange/textrecords/text_in.h"
#include "support/text_record_table.h"

#include <cstdlib>
#include <string>

namespace textinfuzz {

inline testsupport::TextRecordTable Folder() {
    return testsupport::TextRecordTable(
        {{"NAME", 'C', 10, 0}, {"NOTE", 'C', 40, 0}, {"PRICE", 'N', 8, 2}, {"MADE", 'D', 8, 0}});
}

// Reads the records of the text up to the end: at most one more than its line feeds.
inline void ReadThrough(TextIn& reader, const std::string& text) {
    reader.OpenText(text);
    std::size_t lines = 0;
    for (const char c : text)
        lines += c == '\n';
    std::size_t records = 0;
    while (reader.ReadAll() == 0)
        if (++records > lines + 1)
            std::abort();
}

} // namespace textinfuzz
