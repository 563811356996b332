#pragma once
// Records as the console client lists them: a line of the folder's field names, then one line per
// record with one cell per field, joined by tabs (null and empty values as nothing, tabs and line
// ends inside a value as blanks, trailing blanks cut), or at a terminal in aligned columns. Texts
// are code page 1252. Plain functions on the caller's thread.

#include <string>
#include <vector>

struct IRecordBuffer;
struct IVantrelFolder;
struct IVantrelSelection;

// The folder's field names, in field order.
std::vector<std::string> FieldNames(IVantrelFolder& folder);
// The line of the names.
std::string HeaderLine(const std::vector<std::string>& names);
// The record's values of that many fields, one cell each (trailing blanks cut).
std::vector<std::string> RecordCells(IRecordBuffer& record, std::size_t fieldCount);
// The line of the record's values of that many fields.
std::string RecordLine(IRecordBuffer& record, std::size_t fieldCount);
// The rows (the names first) as a terminal shows them: each column as wide as its widest cell,
// the columns parted by " | ", the names underlined ("---+---"), no trailing blanks.
std::vector<std::string> AlignedLines(const std::vector<std::vector<std::string>>& rows);
// The last line of a listing: "<total> records" ("1 record"), or "<shown> of <total> records"
// when fewer were listed.
std::string CountLine(long shown, long total);
// Waits until the selection's reader has read every record.
void WaitForReader(IVantrelSelection& selection);
// The lines of a selection: its folder's names, then each of its records in order, then
// "<n> records" ("1 record"). A selection without a folder gives no lines.
std::vector<std::string> SelectionLines(IVantrelSelection& selection);
