#pragma once
// StatementField: one field of a record as the base-table statements read it: its name, current
// and original value as text, modified flag, its own ADO type and the folder's number, length,
// scale and type for it, and the literal of its new value. Read through the record's and the
// folder's COM interfaces on the caller's thread; a failing call is thrown as a long HRESULT.

#include "database/sql_literal.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"

#include <string>

namespace database {

struct StatementField {
    std::u16string name;
    std::u16string text;
    // S_OK, or the conversion's failure when the current value has no text form (text empty).
    HRESULT textResult = S_OK;
    std::u16string originalText;
    bool modified = false;
    LONG ownType = 0;
    LONG number = -1;
    LONG length = 0;
    LONG scale = 0;
    LONG folderType = 0;
};

// Field index (0 to the field count - 1) of the record with the folder's information about it.
// A field the folder does not know keeps number -1, length and scale 0 and folder type 0.
StatementField ReadStatementField(IRecordBuffer* record, IVantrelFolder* folder, LONG index);

// The current value of the record's field of that name as text (GetValue).
std::u16string CurrentValueText(IRecordBuffer* record, const std::u16string& name);
// Whether the record's field of that name has its modified flag set; false for no such field.
bool IsFieldModified(IRecordBuffer* record, const std::u16string& name);

// The literal of the field's (non-empty) new value in the class of type: S_OK; DISP_E_OVERFLOW
// for a number that does not fit the field (logged under logCode); FormatVariantDate's failure
// for a text that is no date (not logged). A char or varchar text longer than the field is cut
// and logged under logCode. An insert writes a text that reads NULL as the SQL null. Trace bit
// 0x1 of traceFlags adds the database trace lines of overflows and cuts.
HRESULT NewValueLiteral(CVantrelConnection& connection, const StatementField& field,
                        ValueClass valueClass, LONG type, bool insert, int traceFlags, int logCode,
                        std::u16string& literal);

} // namespace database
