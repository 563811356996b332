// The text record fields of a script context.
#include "exchange/textrecords/context_fields.h"

#include "base/heap_text.h"
#include "interfaces/session.h"
#include "interfaces/wyd_field_interface.h"
#include "script/vtl_db_wd.h"

#include <algorithm>

namespace {

// The heap text as a string (none for null), freed.
std::optional<std::string> Take(char* text) {
    if (text == nullptr)
        return std::nullopt;
    std::string taken = text;
    str_free(&text);
    return taken;
}

// The characters that the widest value of an integer or currency column takes (sign included);
// 0 for every other type. Such a column reports the size of its bytes as its length, too narrow
// for its digits.
int TextWidthOfType(int type) {
    switch (type) {
    case vtlTinyInt:
        return 4; // -128
    case vtlUnsignedTinyInt:
        return 3;
    case vtlSmallInt:
        return 6; // -32768
    case vtlUnsignedSmallInt:
        return 5;
    case vtlInteger:
        return 11; // -2147483648
    case vtlUnsignedInt:
        return 10;
    case vtlBigInt:
    case vtlUnsignedBigInt:
        return 20;
    case vtlCurrency:
        return 21; // -922337203685477.5808
    default:
        return 0;
    }
}

} // namespace

int ContextFields::FieldCount() {
    return m_context.getFieldCount();
}

std::string ContextFields::FieldName(int n) {
    return Take(m_context.getFieldName(n)).value_or("");
}

int ContextFields::FieldLen(int n) {
    const int length = m_context.getFieldLen(n);
    const int width = length > 0 ? TextWidthOfType(m_context.getFieldType(n)) : 0;
    return std::max(length, width);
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
    // An integer or currency column reports the size of its bytes: its value is padded to the
    // width the text records give the column.
    const int width = FieldLen(n);
    if (width > m_context.getFieldLen(n) && padded->size() < static_cast<std::size_t>(width))
        padded->append(static_cast<std::size_t>(width) - padded->size(), ' ');
    return padded;
}

int ContextFields::SetFieldValue(int n, const char* text) {
    return m_context.setFieldValueAt(n, text);
}

void ContextFields::ClearRecord() {
    if (ISession* session = m_context.getCU())
        session->DispatchFunction(&m_context, "___RecordBuffer", "Init __CURRENT__", nullptr);
}
