/*
 * Turns records and their field names into text lines, either joined by tabs or padded into
 * columns. SelectionLines drives the tab form: it waits for the reader, takes the names from the
 * folder, then fetches records by position and ends with a count. The number of names sets how
 * many fields are read from each record, so header and records have the same columns. AlignedLines
 * works on cells already made and needs all rows at once, since a late row can widen a column.
 */
#include "client/record_listing.h"

#include "client/terminal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A value as one cell of a line.
std::string Cell(const VARIANT& value) {
    if (value.vt == VT_NULL || value.vt == VT_EMPTY)
        return {};
    CComVariant text;
    // A value with no text form shows as "?", which keeps it apart from a null.
    if (FAILED(text.ChangeType(VT_BSTR, &value)))
        return "?";
    std::string cell = CComBSTR(text.bstrVal).ToAnsi();
    // Replacing comes before trimming, so a line end that closes the value vanishes too: "ab\r\n"
    // becomes "ab" and two blanks, then "ab".
    std::replace_if(
        cell.begin(), cell.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return std::string(WithoutTrailingBlanks(cell));
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    // Empty cells keep their tab, so "a", "" and "c" give two tabs in a row and later cells stay
    // in their column.
    for (std::size_t i = 0; i < cells.size(); ++i)
        line += (i == 0 ? "" : "\t") + cells[i];
    return line;
}

} // namespace

std::vector<std::string> FieldNames(IVantrelFolder& folder) {
    std::vector<std::string> names;
    // The field count is asked of a fresh buffer, so the names are available even when the
    // selection has no records.
    CComPtr<IRecordBuffer> empty;
    LONG count = 0;
    if (FAILED(folder.CreateBuffer(&empty)) || !empty || FAILED(empty->get_FieldCount(&count)))
        return names;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR name;
        folder.GetFieldName(i, &name);
        // A name is added for each index even if it is empty, because the position in the list is
        // the field's index.
        names.push_back(name.ToAnsi());
    }
    return names;
}

std::string HeaderLine(const std::vector<std::string>& names) {
    return Joined(names);
}

std::vector<std::string> RecordCells(IRecordBuffer& record, std::size_t fieldCount) {
    std::vector<std::string> cells;
    for (LONG field = 0; field < static_cast<LONG>(fieldCount); ++field) {
        CComVariant value;
        record.GetValue(CComVariant(field), &value);
        cells.push_back(Cell(value));
    }
    return cells;
}

std::string RecordLine(IRecordBuffer& record, std::size_t fieldCount) {
    return Joined(RecordCells(record, fieldCount));
}

std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& rows) {
    // Code page 1252 has one byte per character: a cell's size is its width.
    std::vector<std::size_t> widths;
    for (const std::vector<std::string>& row : rows) {
        // Rows may differ in length: the list only grows, and a new column starts at width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    }
    const auto line = [&widths](const std::vector<std::string>& cells, char fill,
                                const char* separator) {
        std::string text;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const std::string cell = i < cells.size() ? cells[i] : std::string();
            // The padding cannot go below one, as each cell was measured above. With widths 2 and
            // 4, "7" and "Ann" give " 7  | Ann", and the empty row filled with "-" gives
            // "----+------", its plus sign under the bar.
            text += (i == 0 ? std::string(1, fill) : separator) + cell +
                    std::string(widths[i] - cell.size() + 1, fill);
        }
        return std::string(WithoutTrailingBlanks(text));
    };
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        lines.push_back(line(rows[i], ' ', "| "));
        if (i == 0)
            lines.push_back(line({}, '-', "+-"));
    }
    return lines;
}

std::string CountLine(long shown, long total) {
    // The noun follows the total, not the number shown: 1 of 5 gives "1 of 5 records", 0 of 1
    // gives "0 of 1 record".
    const std::string noun = total == 1 ? " record" : " records";
    return shown < total ? std::to_string(shown) + " of " + std::to_string(total) + noun
                         : std::to_string(total) + noun;
}

void WaitForReader(IVantrelSelection& selection) {
    VARIANT_BOOL running = VARIANT_TRUE;
    // A failing call ends the wait too, so returning does not prove that the read succeeded.
    while (SUCCEEDED(selection.IsUpdateRunning(&running)) && running != VARIANT_FALSE)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

std::vector<std::string> SelectionLines(IVantrelSelection& selection) {
    std::vector<std::string> lines;
    CComPtr<IVantrelFolder> folder;
    if (FAILED(selection.get_Folder(&folder)) || folder == nullptr)
        return lines;
    // Must precede get_Count, since a count taken while the reader runs could miss records.
    WaitForReader(selection);
    const std::vector<std::string> names = FieldNames(*folder);
    lines.push_back(HeaderLine(names));
    // A selection whose read failed lists nothing.
    LONG count = 0;
    if (FAILED(selection.get_Count(&count)))
        return {};
    LONG listed = 0;
    for (; listed < count; ++listed) {
        CComPtr<IRecordBuffer> record;
        // The listing stops at the first record that cannot be fetched, and the last line counts
        // only those listed: if the third of five fails, it says "2 records".
        if (FAILED(selection.GetRecordAt(listed, &record)) || record == nullptr)
            break;
        lines.push_back(RecordLine(*record, names.size()));
    }
    lines.push_back(CountLine(listed, listed));
    return lines;
}
