/*
 * Each function checks that the text is its own call, reads one value, formats it if asked and
 * reports how many characters of the text it replaced. A closed call in parentheses is used up
 * through its closing parenthesis and may carry a format behind a colon; a bare one ends with its
 * name and has no format. The reported length is zeroed on entry and set only just before a
 * replaced result, so a declined call leaves it at 0.
 */
#include "script/subst_record_fields.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"
#include "script/qel_token.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <cstring>

namespace {

// A field name is read up to this many characters.
constexpr std::size_t kMaxFieldName = 63;

// Where the name of a call stands: behind "(" (and the blanks after it when the call is closed),
// else at the start; close is the closing parenthesis, or null.
const char* name_start(const char* text, const char*& close) {
    close = nullptr;
    if (*text != '(')
        return text;
    close = find_closing(text, '(', ')');
    // With no closing parenthesis the call is treated as a bare name behind "(". The length is
    // still counted from text, so the parenthesis is replaced along with the name.
    return close != nullptr ? skipspace(text + 1) : text + 1;
}

void set_consumed(int* consumed, const char* text, const char* end) {
    if (consumed != nullptr)
        *consumed = static_cast<int>(end - text);
}

} // namespace

SubstResult subst_RecordSymbol::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || text == nullptr)
        return SubstResult::declined();
    const char* close = nullptr;
    const char* p = name_start(text, close);
    if (!subst_starts_nocase(p, "Symbol"))
        return SubstResult::declined();
    p = skipspace(p + 6);
    // The separator is required: a longer word that merely begins with the keyword, such as
    // "SymbolText", is declined.
    if (*p != ':' && *p != '.')
        return SubstResult::declined();
    p = skipspace(p + 1);
    const char* restEnd = close != nullptr ? close : p + std::strlen(p);
    IRecordBuffer* record = wd->getIRecordBuffer();
    if (p >= restEnd || record == nullptr)
        return SubstResult::declined();
    QEL_TOKEN tokens(p, static_cast<unsigned>(restEnd - p), 0);
    const char* symbol = tokens.current();
    const std::string symbolName(symbol, tokens.length());
    // The bare form measures its length as nameEnd minus text, so the tokens must point into text
    // itself and not into a copy.
    const char* nameEnd = symbol + tokens.length();
    if (symbolName.empty())
        return SubstResult::declined();
    CComVariant value;
    // The ".." in front of the name is part of the lookup key. A failed read, a value that cannot
    // become text and an empty value all decline the call.
    if (FAILED(record->GetValue(CComVariant(std::string_view(".." + symbolName)), &value)) ||
        FAILED(value.ChangeType(VT_BSTR)))
        return SubstResult::declined();
    std::string result = CComBSTR(value.bstrVal).ToAnsi();
    if (result.empty())
        return SubstResult::declined();
    if (close != nullptr) {
        const char* after = tokens.next();
        // A format counts only when the token right behind the name is a single colon:
        // "(Symbol:NAME:t)" formats with "t".
        if (tokens.length() == 1 && *after == ':')
            subst_format(result, std::string(after + 1, close));
        set_consumed(consumed, text, close + 1);
    } else {
        set_consumed(consumed, text, nameEnd);
    }
    return SubstResult::replaced(std::move(result));
}

SubstResult subst_DBField::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || text == nullptr)
        return SubstResult::declined();
    const char* close = nullptr;
    const char* name = name_start(text, close);
    const char* end = name;
    while (subst_name_char(*end) && static_cast<std::size_t>(end - name) < kMaxFieldName)
        ++end;
    if (end == name)
        return SubstResult::declined();
    const std::string field(name, end);
    const int n = wd->getFieldNo(field.c_str());
    if (n < 0)
        return SubstResult::declined();
    std::string result;
    // A null value and an empty one differ: an empty text is inserted as it is, only null leads to
    // the padding below. The returned text is copied before it is freed.
    if (char* value = wd->getFieldValueAt(n)) {
        result = value;
        str_free(&value);
    } else {
        // Without a value the field stands for its width in blanks; a long text is never padded.
        const int length = wd->getFieldLen(n);
        if (length <= 0)
            return SubstResult::declined();
        if (length <= VTL_DB_WD::kFieldPaddingLimit)
            result.assign(static_cast<std::size_t>(length), ' ');
    }
    if (close != nullptr) {
        // The first colon behind the name starts the format, and later colons belong to it:
        // "(IDENT:a:b)" formats with "a:b". For "(IDENT:t)" the length reported is 9, for a bare
        // "IDENT" it is 5.
        const char* colon = static_cast<const char*>(std::memchr(end, ':', close - end));
        if (colon != nullptr)
            subst_format(result, std::string(colon + 1, close));
        set_consumed(consumed, text, close + 1);
    } else {
        set_consumed(consumed, text, end);
    }
    return SubstResult::replaced(std::move(result));
}

SubstResult subst_RecId::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr || *text != '(')
        return SubstResult::declined();
    const char* close = find_closing(text, '(', ')');
    if (close == nullptr)
        return SubstResult::declined();
    const char* p = skipspace(text + 1);
    if (!subst_starts_nocase(p, "recid"))
        return SubstResult::declined();
    p = skipspace(p + 5);
    if (*p != ':' && *p != ')')
        return SubstResult::declined();
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    // Without a working-data context the call is not declined but yields "0".
    std::string result = std::to_string(wd != nullptr ? wd->getRecId() : 0);
    if (*p == ':')
        subst_format(result, std::string(p + 1, close));
    set_consumed(consumed, text, close + 1);
    return SubstResult::replaced(std::move(result));
}
