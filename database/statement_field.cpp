// Reading a record's fields for the base-table statements.
#include "database/statement_field.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "database/db_trace.h"
#include "database/db_trace_mask.h"
#include "database/sql_literal.h"
#include "interfaces/db_record.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_variant.h"

namespace database {

namespace {

// The modified flag of the field object behind the interface; false for a foreign object.
bool IsModified(IWydField* field) {
    IDBField* object = DBFieldOf(field);
    if (object == nullptr)
        return false;
    // Preset to 0 because the call's result is not checked: if it fails without setting the flag,
    // the field counts as unmodified.
    short flag = 0;
    object->GetModifiedFlag(&flag);
    return flag != 0;
}

constexpr int kTraceStatements = 0x1;

// The callers pass c_str() of the returned temporary straight to a format call; it lives until
// that full expression ends, so the pointer must not be kept longer.
std::string Ansi(const std::u16string& text) {
    return platform::com::WideToAnsi(text);
}

// The field's value as the trace and the error log may show it: never a password.
std::string Shown(const StatementField& field) {
    const std::string name = Ansi(field.name);
    return IsPasswordColumn(name) ? std::string("***") : Ansi(field.text);
}

} // namespace

StatementField ReadStatementField(IRecordBuffer* record, IVantrelFolder* folder, LONG index) {
    HResultCheck hr;
    CComPtr<IWydField> field;
    hr = record->GetField(CComVariant(index), &field);
    // A call that succeeds but hands back no field is turned into a failure too; the assignment to
    // hr throws, so the code below can use field without a test.
    if (field == nullptr)
        hr = E_FAIL;
    StatementField read;
    CComBSTR name;
    hr = field->get_Name(&name);
    read.name.assign(name.m_str ? name.m_str : u"", name.Length());
    CComVariant value;
    hr = field->get_value(&value);
    // Unlike the calls around it, a failed conversion is stored and not thrown, so one value
    // without a text form does not stop the reading of the record. Check textResult before taking
    // an empty text for an empty value.
    read.textResult = ValueText(value, read.text);
    CComVariant original;
    hr = field->get_OriginalValue(&original);
    read.originalText = FieldValueText(original);
    read.modified = IsModified(field);
    hr = field->get_Type(&read.ownType);
    folder->GetFieldNo(name, &read.number);
    // The result of GetFieldNo is not checked; the number, which starts at -1, decides. Without a
    // valid number the folder is asked nothing more and the struct's defaults stay.
    if (read.number >= 0) {
        folder->GetFieldLen(read.number, &read.length);
        folder->GetFieldDec(read.number, &read.scale);
        FieldTypeEnum type = vtlEmpty;
        folder->GetFieldType(read.number, &type);
        read.folderType = type;
    }
    return read;
}

std::u16string CurrentValueText(IRecordBuffer* record, const std::u16string& name) {
    HResultCheck hr;
    CComVariant value;
    // A failing GetValue is thrown here, whereas IsFieldModified answers false when the field
    // cannot be had.
    hr = record->GetValue(CComVariant(name.c_str()), &value);
    return FieldValueText(value);
}

bool IsFieldModified(IRecordBuffer* record, const std::u16string& name) {
    CComPtr<IWydField> field;
    if (FAILED(record->GetField(CComVariant(name.c_str()), &field)) || field == nullptr)
        return false;
    return IsModified(field);
}

HRESULT NewValueLiteral(CVantrelConnection& connection, const StatementField& field,
                        ValueClass valueClass, LONG type, bool insert, int traceFlags, int logCode,
                        std::u16string& literal) {
    const bool trace = (traceFlags & kTraceStatements) != 0;
    switch (valueClass) {
    case ValueClass::kNumeric:
        // On overflow RenderNumber leaves literal as it was, so it may still hold an earlier
        // field's text: use it only after S_OK. The error log line is written whether or not
        // tracing is on.
        if (RenderNumber(field.text, type, field.length, field.scale, literal))
            return S_OK;
        if (trace)
            DBTrace(base::FormatTextF(
                "Overflow while converting numeric value %s; Fieldname %s; Precision %d; "
                "Scale %d%s",
                Shown(field).c_str(), Ansi(field.name).c_str(), static_cast<int>(field.length),
                static_cast<int>(field.scale), insert ? "" : " (field not updated)"));
        errplog(logCode,
                "Value %s does not fit the numeric field %s (precision %d, scale %d); the record "
                "is not written",
                Shown(field).c_str(), Ansi(field.name).c_str(), static_cast<int>(field.length),
                static_cast<int>(field.scale));
        return DISP_E_OVERFLOW;
    case ValueClass::kDate:
        return DateLiteral(connection, field.text, literal);
    // GUIDs come here along with the texts and are written as quoted literals.
    default: {
        std::u16string text = field.text;
        // The cut comes before the quoting, so doubled quotes do not count against the column and
        // no pair is split: O'Brien in a varchar of 5 becomes O'Bri and is written as 'O''Bri'. It
        // works on a copy, because the log line below reports the full length of field.text.
        if (CutToColumn(text, type, field.length)) {
            if (trace)
                DBTrace(base::FormatTextF(
                    "Overflow while converting string value %s; Fieldname %s; Precision %d; "
                    "Scale %d",
                    Shown(field).c_str(), Ansi(field.name).c_str(), static_cast<int>(field.length),
                    static_cast<int>(field.scale)));
            errplog(logCode, "Text of %u characters cut to the %d characters of the field %s",
                    static_cast<unsigned>(field.text.size()), static_cast<int>(field.length),
                    Ansi(field.name).c_str());
        }
        literal = TextLiteral(connection, text, insert);
        return S_OK;
    }
    }
}

} // namespace database
