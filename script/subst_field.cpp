// subst_Field: recognising a keyword call, the keyword table and the format of the results, and
// the keywords "KeyGen", "FILETYPE:" and "ETYPE".
#include "script/subst_field.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/type_model.h"
#include "interfaces/vantrel_folder_interface.h"
#include "platform/com/com_bstr.h"
#include "script/drawing_file_type.h"
#include "script/qel_token.h"
#include "script/subst_field_call.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <cstring>
#include <iterator>
#include <string_view>

namespace {

using Action = SubstResult (*)(FieldCall&, int);

struct Keyword {
    std::string_view text;
    // Counts only when a colon, a closing parenthesis, a blank, a tab or the end follows it.
    bool wholeWord;
    // Declined in a call without parentheses.
    bool needsParentheses;
    Action action;
    int parameter;
};

// A new key of the context's folder for the argument that follows the keyword, blanks and one
// colon.
SubstResult new_key(FieldCall& call, int) {
    const char* p = skipspace(call.after);
    if (*p == ':')
        p = skipspace(p + 1);
    const std::optional<std::string> argument = call.substitute(call.textTo(p));
    IVantrelFolder* folder = call.wd->getIFolder();
    if (!argument || empty(argument->c_str()) || folder == nullptr)
        return SubstResult::declined();
    CComBSTR key;
    if (FAILED(folder->GetNewKey(CComBSTR(std::string_view(*argument)), &key))) {
        // No key could be drawn (the key table refused or locked, say): the text that needs it
        // is not used with an empty one.
        errplog(2084, "(%s) #(KeyGen %s): no new key", call.wd->getFolderName(), argument->c_str());
        return SubstResult::failed();
    }
    std::string text = key.ToAnsi();
    if (empty(text.c_str()))
        return SubstResult::declined();
    return SubstResult::replaced(std::move(text));
}

SubstResult file_type(FieldCall& call, int) {
    const std::string path = call.substitute(call.textTo(call.after)).value_or("");
    return SubstResult::replaced(getFileType(path.c_str()));
}

std::string token_text(QEL_TOKEN& tokens) {
    return std::string(tokens.current(), tokens.length());
}

// The entity type, or the value of one of its symbols: "(ETYPE)", "(ETYPE:FMT)",
// "(ETYPE NAME[:FMT])".
SubstResult entity_type(FieldCall& call, int) {
    char* type = call.wd->getEntityType();
    const std::string entity = type != nullptr ? type : "";
    str_free(&type);
    if (entity.empty())
        return SubstResult::declined();
    const std::string text = call.substitute(call.textTo(call.keyword)).value_or("");
    const char* const textEnd = text.c_str() + text.size();
    QEL_TOKEN tokens(text.c_str(), static_cast<unsigned>(text.size()), 0);
    const char* second = tokens.next();
    if (tokens.length() == 0)
        return SubstResult::replaced(entity);
    if (token_text(tokens) == ":") {
        call.format.assign(tokens.next(), textEnd);
        return SubstResult::replaced(entity);
    }
    std::string rest(second, textEnd);
    tokens.next();
    if (token_text(tokens) == ":")
        call.format.assign(tokens.next(), textEnd);
    trim(rest.data(), rest.c_str());
    const std::string substituted = call.substitute(rest.c_str()).value_or("");
    QEL_TOKEN nameToken(substituted.c_str(), static_cast<unsigned>(substituted.size()), 0);
    const std::string symbol = token_text(nameToken);
    ITypeModel* model = call.wd->getTypeModel();
    std::string value;
    if (symbol.empty() || model == nullptr ||
        !model->GetTypeSymbol(entity.c_str(), symbol.c_str(), value))
        return SubstResult::replaced("");
    return SubstResult::replaced(call.substitute(value).value_or(""));
}

// In the order of the search: "==" before "=", and the whole-word rule keeps "StatusNextUID" from
// being taken for "StatusNext" and "StatusUID" for "status".
constexpr Keyword kKeywords[] = {
    {"KeyGen", true, true, new_key, 0},
    {"FILETYPE:", false, true, file_type, 0},
    {"subst:", false, true, field_variable, 0},
    // Logs its own complaint about missing parentheses.
    {"Tx:", false, false, field_text_ids, 0},
    {"==", false, true, field_expression, 0},
    {"=", false, true, field_expression, 1},
    {"FileNameGen", false, true, field_file_name, 0},
    {"StatusNext", true, false, field_status_next, 0},
    {"status", true, false, field_status, 0},
    {"ETYPE", true, true, entity_type, 0},
    {"StatusNextUID", true, true, field_status_next_ids, 0},
    {"StatusUID", true, true, field_status_transition, 0},
};
static_assert(std::size(kKeywords) == 12);

bool ends_word(char c) {
    return c == ':' || c == ')' || c == ' ' || c == '\t' || c == '\0';
}

const Keyword* find_keyword(const char* text) {
    for (const Keyword& keyword : kKeywords) {
        if (subst_starts_nocase(text, keyword.text) &&
            (!keyword.wholeWord || ends_word(text[keyword.text.size()])))
            return &keyword;
    }
    return nullptr;
}

} // namespace

std::string FieldCall::textTo(const char* p) const {
    return close != nullptr ? std::string(p, close) : std::string(p);
}

std::optional<std::string> FieldCall::substitute(const std::string& text) const {
    if (list == nullptr)
        return std::nullopt;
    return list->Substitute(wd, text.c_str());
}

SubstResult subst_Field::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    if (wd == nullptr || text == nullptr)
        return SubstResult::declined();
    const char* close = *text == '(' ? find_closing(text, '(', ')') : nullptr;
    const char* start = close != nullptr ? skipspace(text + 1) : text + (*text == '(' ? 1 : 0);
    const Keyword* keyword = find_keyword(start);
    if (keyword == nullptr || (keyword->needsParentheses && close == nullptr))
        return SubstResult::declined();
    const char* after = start + keyword->text.size();
    FieldCall call{m_state, getList(), getUser(), wd, start, after, close, {}};
    SubstResult result = keyword->action(call, keyword->parameter);
    if (result.outcome == SubstResult::Outcome::Declined)
        return result;
    if (result.outcome == SubstResult::Outcome::Replaced && close != nullptr &&
        !call.format.empty())
        subst_format(result.text, call.format);
    if (consumed != nullptr)
        *consumed = static_cast<int>(close != nullptr ? close - text + 1 : after - text);
    return result;
}
