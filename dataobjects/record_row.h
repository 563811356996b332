#pragma once
// dataobjects::RecordRow: the current row of a rowset as a reader has bound it, column by column
// (counted from 1), each column bound as a narrow text (kText) or an 8-byte float (kDouble), the
// key columns first. The folder forms a row's record id through it; the reader implements it. Calls
// come from the reader's thread, one at a time.

namespace dataobjects {

class RecordRow {
public:
    // The bound types of the columns.
    static constexpr int kText = 129;
    static constexpr int kDouble = 5;
    // The status of a value that was read as it is.
    static constexpr long kStatusOk = 0;

    virtual ~RecordRow() = default;

    // How many columns at the row's start (1 to n) hold the key fields, in key order. Fixed when
    // the reader began, so that the folder's key description may change during the read.
    virtual int KeyColumnCount() const = 0;

    // The column's status in *status (kStatusOk, or a code saying why there is no value, such as
    // a null); false when the status cannot be read.
    virtual bool ColumnStatus(int column, long* status) const = 0;
    // The type the column is bound as.
    virtual int ColumnType(int column) const = 0;
    // The value of a kText column: NUL-terminated text in the ANSI code page, valid until the row
    // changes.
    virtual const char* ColumnText(int column) const = 0;
    // The value of a kDouble column.
    virtual double ColumnDouble(int column) const = 0;
};

} // namespace dataobjects
