#include "script/subst_max_key.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/qel_token.h"
#include "script/subst_func_list.h"
#include "script/subst_keyword_call.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kKeyword = "GetMaxKey";

// The field name and the arguments after "=" of a call's substituted text; none when the text
// does not read FIELD = ... (an empty field name when the "=" comes first).
struct MaxKeyArguments {
    std::string field;
    std::string start;
    std::string offset = "0";
    std::string length = "0";
};

std::optional<MaxKeyArguments> read_arguments(const std::string& text) {
    QEL_TOKEN token(text.c_str(), static_cast<unsigned>(text.size()), 0);
    MaxKeyArguments arguments;
    const auto isEquals = [&token] { return token.length() == 1 && *token.current() == '='; };
    if (!isEquals()) {
        arguments.field.assign(token.current(), token.length());
        token.next();
        if (!isEquals())
            return std::nullopt;
    }
    std::string rest(token.current() + 1);
    char* cursor = rest.data();
    for (std::string* value : {&arguments.start, &arguments.offset, &arguments.length}) {
        const char* argument = getnextarg(&cursor);
        if (argument == nullptr)
            break;
        *value = argument;
    }
    return arguments;
}

// The start value of the compared range fitted to a field of length fieldLength, with the offset
// and the length of the compared part adjusted as the start value requires (logged 4717).
void fit_start(const char* call, std::string& start, long& offset, long& length, long fieldLength) {
    const long size = static_cast<long>(start.size());
    const auto padded = [&] { start.append(static_cast<std::size_t>(fieldLength - size), ' '); };
    if (size == fieldLength)
        return;
    if (size < offset) {
        length += offset - size;
        offset = size;
        errplog(4717, "#(GetMaxKey %s) error Startvalue \"%s\" to short. offset adjusted to %ld",
                call, start.c_str(), offset);
    } else if (size < offset + length && offset + length < fieldLength) {
        errplog(4717, "#(GetMaxKey %s) error Startvalue \"%s\" to short. Postfix removed ", call,
                start.c_str());
        padded();
        length = fieldLength - offset;
    } else if (size < offset + length) {
        padded();
    } else if (size > fieldLength) {
        start.resize(static_cast<std::size_t>(fieldLength));
    }
}

} // namespace

SubstResult SubstGetMaxKey::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const std::optional<SubstKeywordCall> call = wd != nullptr && wd->getIFolder() != nullptr
                                                     ? subst_keyword_call(text, kKeyword, false)
                                                     : std::nullopt;
    if (!call || skipspace(call->after) >= call->close)
        return SubstResult::declined();
    SubstFuncList* list = getList();
    const std::optional<std::string> substituted =
        list != nullptr ? list->Substitute(context, std::string(call->after, call->close).c_str())
                        : std::nullopt;
    if (!substituted || substituted->empty())
        return SubstResult::declined();
    subst_consume_to(consumed, text, call->close);

    std::optional<MaxKeyArguments> arguments = read_arguments(*substituted);
    if (!arguments)
        return SubstResult::removed();
    const char* callText = skipspace(substituted->c_str());
    if (arguments->field.empty()) {
        errplog(4717, "#(GetMaxKey %s) error Fieldname missing", callText);
        return SubstResult::removed();
    }
    const int field = wd->getFieldNo(arguments->field.c_str());
    if (field < 0) {
        errplog(4717, "#(GetMaxKey %s) error Fieldname \"%s\" unknown", callText,
                arguments->field.c_str());
        return SubstResult::removed();
    }
    // A long text reports a length of about 2^31 characters: no start value is padded to that.
    const long fieldLength = wd->getFieldLen(field);
    if (fieldLength < 0 || fieldLength > VTL_DB_WD::kFieldPaddingLimit)
        return SubstResult::removed();

    long offset = bounded_atoi(arguments->offset.c_str());
    long length = bounded_atoi(arguments->length.c_str());
    if (offset < 0 || offset >= fieldLength)
        offset = 0;
    if (length <= 0 || offset + length > fieldLength)
        length = fieldLength - offset;
    fit_start(callText, arguments->start, offset, length, fieldLength);

    CComBSTR view;
    if (FAILED(wd->getIFolder()->get_DBViewName(&view))) {
        errplog(4717, "#(GetMaxKey %s) error the folder's view cannot be named", callText);
        return SubstResult::failed();
    }
    // The values are bound to the function's parameters, never written into a call text, so a
    // start value holding a comma, a quote or a bracket reaches the function whole.
    ISession* session = wd->getCU();
    if (session == nullptr)
        return SubstResult::removed();
    ReadResult<std::string> highest = session->ExecStoredFunction(
        wd, "tlvr_get_maxkey",
        {arguments->start, platform::com::BstrToAnsi(view), arguments->field,
         std::to_string(offset), std::to_string(length)});
    // A read that fails is no "no key of that start": the call fails and the text it is in is
    // not used (an empty result, no such key, inserts nothing).
    if (highest.failed()) {
        errplog(4717, "#(GetMaxKey %s) error the highest key cannot be read", callText);
        return SubstResult::failed();
    }
    return SubstResult::replaced(std::move(highest).valueOr(""));
}
