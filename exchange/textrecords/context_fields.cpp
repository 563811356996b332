// The text record fields of a script context.
#include "exchange/textrecords/context_fields.h"

#include "base/heap_text.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "script/vtl_db_wd.h"

namespace {

// The heap text as a string (none for null), freed.
std::optional<std::string> Take(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string taken = text;
    str_free(&text);
    return taken;
}

} // namespace

int ContextFields::FieldCount() {
    return m_context.getFieldCount();
}

std::string ContextFields::FieldName(int n) {
    return Take(m_context.getFieldName(n)).value_or("");
}

int ContextFields::FieldLen(int n) {
    return m_context.getFieldLen(n);
}

int ContextFields::FieldDec(int n) {
    return m_context.getFieldDec(n);
}

char ContextFields::FieldTypeLetter(int n) {
    return n >= 0 && n < FieldCount() ? m_context.getFieldTypeLetter(n) : '\0';
}

int ContextFields::FieldNo(const char* name) {
    return m_context.getFieldNo(name);
}

std::optional<std::string> ContextFields::FieldValue(int n) {
    std::optional<std::string> padded = Take(m_context.getFieldValueAt(n));
    if (!padded || FieldTypeLetter(n) == 'D')
        return padded;
    // The context cuts a value to the defined length; a number whose text is longer than its
    // column's size (an integer reports the size of its bytes) keeps its whole text.
    CComVariant value;
    IRecordBuffer* record = m_context.getIRecordBuffer();
    if (record != nullptr &&
        SUCCEEDED(record->GetValue(CComVariant(static_cast<LONG>(n)), &value)) &&
        SUCCEEDED(value.ChangeType(VT_BSTR))) {
        const std::string whole = CComBSTR(value.bstrVal).ToAnsi();
        if (whole.size() > padded->size())
            return whole;
    }
    return padded;
}

int ContextFields::SetFieldValue(int n, const char* text) {
    return m_context.setFieldValueAt(n, text);
}

void ContextFields::ClearRecord() {
    if (ISession* session = m_context.getCU())
        session->DispatchFunction(&m_context, "___RecordBuffer", "Init __CURRENT__", nullptr);
}
