/*
 * Replaces calls with configuration values that the type model holds for the current record. Both
 * functions locate the call with read_call, substitute its argument, take the first token as the
 * name or prefix, and keep it on their own stack while values are substituted, which stops endless
 * recursion. The attribute function then searches the record's types and formats the one value;
 * the map function collects the matching properties and fills a new named map. A text that is not
 * their call is declined, while errors behind the keyword remove the call, or fail it where a map
 * substitution failed.
 */
#include "script/subst_cfg_attribute.h"

#include "base/ansi_case.h"
#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/named_maps.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "script/qel_token.h"
#include "script/subst_func_list.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The error number logged by the single attribute; the map has its own below, so the log tells the
// two calls apart.
constexpr int kAttributeCode = 4721;
constexpr int kMapCode = 4731;

// The keyword at text (any case) with the rest of the text behind it: when the next non-blank
// character is a colon, its length covers the blanks, the colon and the blanks behind it;
// otherwise white space must follow right away and the length covers it. None otherwise.
std::optional<std::size_t> match_keyword(const char* text, std::string_view keyword) {
    if (!subst_starts_nocase(text, keyword) || text[keyword.size()] == '\0')
        return std::nullopt;
    const char* after = text + keyword.size();
    const char* next = skipspace(after);
    // For "CFGAttribute : NAME" the length is 15: 12 for the keyword and 3 for the blank, the
    // colon and the blank behind it.
    if (*next == ':')
        return static_cast<std::size_t>(skipspace(next + 1) - text);
    // This keeps "CFGAttribute" from matching the start of "CFGAttributeMap X": the "M" is neither
    // a colon nor white space.
    if (!subst_white(*after))
        return std::nullopt;
    return static_cast<std::size_t>(next - text);
}

// A call of the keyword: "(" after blanks with its closing parenthesis, the keyword behind "("
// and its blanks; the argument starts behind the keyword's length.
struct AttributeCall {
    // The three pointers lead into the caller's text, so an AttributeCall must not outlive it.
    // This one is the start of the text, before blanks in front of "(".
    const char* text = nullptr;
    // At the closing parenthesis itself, so the range from argument to close leaves it out.
    const char* close = nullptr;
    const char* argument = nullptr;

    // The length of the call with its leading blanks and ")". It serves as the consumed count and
    // as the print width in messages.
    int shown() const { return static_cast<int>(close - text + 1); }
    // Logs the message with the call ("%*.*s") and gives the call's result: nothing.
    SubstResult fail(int code, const char* message) const {
        // The length goes in twice, as width and as precision; the precision ends the output at
        // ")", since the text runs on behind the call.
        errplog(code, message, shown(), shown(), text);
        return SubstResult::removed();
    }
};

std::optional<AttributeCall> read_call(const char* text, std::string_view keyword) {
    if (text == nullptr)
        return std::nullopt;
    const char* open = skipspace(text);
    const char* close = *open == '(' ? find_closing(open, '(', ')') : nullptr;
    if (close == nullptr)
        return std::nullopt;
    const char* start = skipspace(open + 1);
    const std::optional<std::size_t> length = match_keyword(start, keyword);
    if (!length)
        return std::nullopt;
    return AttributeCall{text, close, skipspace(start + *length)};
}

// Trims within the string's own buffer, then shortens the string to the new terminator, because
// writing through data() leaves its size as it was.
std::string trimmed(std::string text) {
    trim(text.data(), text.c_str());
    text.resize(std::char_traits<char>::length(text.c_str()));
    return text;
}

// Serves the recursion check alone; the type model is asked with the spelling of the call.
std::string upper(std::string text) {
    base::ansi_upper(text);
    return text;
}

// Keeps the name on the stack of names being resolved while it lives.
class Resolving {
public:
    Resolving(std::vector<std::string>& stack, std::string name) : m_stack(stack) {
        m_stack.push_back(std::move(name));
    }
    ~Resolving() { m_stack.pop_back(); }
    Resolving(const Resolving&) = delete;
    Resolving& operator=(const Resolving&) = delete;

private:
    std::vector<std::string>& m_stack;
};

// An exact comparison, so both the stack and the name must already be upper-cased.
bool is_resolving(const std::vector<std::string>& stack, const std::string& name) {
    return std::find(stack.begin(), stack.end(), name) != stack.end();
}

// The attribute's value in the first of the record's types that has it, substituted; an empty
// result when a type stores it empty; none when no type gives a text.
std::optional<std::string> attribute_value(SubstFuncList& list, VTL_DB_WD& wd, ITypeModel& model,
                                           const std::string& name) {
    // The order is the precedence: a folder type's value hides the same attribute of the file type
    // and the entity type.
    std::vector<std::string> types;
    types.push_back(wd.getFolderName());
    if (wd.getFieldNo("FILE_NAME") >= 0)
        types.push_back(wd.getFileType());
    // The returned text belongs to the caller: it is copied into the list and then freed.
    char* entityType = wd.getEntityType();
    types.push_back(entityType != nullptr ? entityType : "");
    str_free(&entityType);
    for (const std::string& type : types) {
        std::string value;
        if (type.empty() || !model.GetTypeSymbol(type.c_str(), name.c_str(), value))
            continue;
        // An empty stored value ends the search, so the types behind this one are not asked.
        if (value.empty())
            return std::string();
        // A value whose substitution gives no text does not end the search; the next type gets its
        // turn.
        std::optional<std::string> substituted = list.Substitute(&wd, value.c_str());
        if (substituted)
            return substituted;
    }
    return std::nullopt;
}

} // namespace

SubstResult SubstCFGAttribute::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const std::optional<AttributeCall> call = read_call(text, "CFGAttribute");
    // These misses leave consumed at 0. From the next step on the call counts as recognised, and
    // even a failure covers its whole length.
    if (wd == nullptr || wd->getIFolder() == nullptr || !call)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = call->shown();
    if (*call->argument == '\0' || *call->argument == ')')
        return call->fail(kAttributeCode, "invalid syntax:%*.*s");
    SubstFuncList* list = getList();
    // The name may itself be written as a call, so the text up to ")" is substituted before it is
    // split into tokens. Without a list there is no result, which also means that list is set in
    // the code below.
    std::optional<std::string> argument =
        list != nullptr
            ? list->Substitute(context, std::string(call->argument, call->close).c_str())
            : std::nullopt;
    if (!argument)
        return call->fail(kAttributeCode, "unknown Attribute Name:%*.*s");
    const std::string words = trimmed(std::move(*argument));
    QEL_TOKEN tokens(words.c_str(), static_cast<unsigned>(words.size()), 0);
    const char* first = tokens.current();
    // A colon as the first token means that a format follows but the name is missing.
    if (tokens.length() == 0 || (tokens.length() == 1 && *first == ':'))
        return call->fail(kAttributeCode, "unknown Error substituting #%*.*s");
    const std::string name(first, tokens.length());
    const std::string key = upper(name);
    // The stack holds names without their types. If A's value asks for B and B's value asks for A,
    // the second A is refused, even if another type would supply it.
    if (is_resolving(m_resolving, key))
        return call->fail(kAttributeCode, "recursive use not allowed:%*.*s");
    ITypeModel* model = wd->getTypeModel();
    std::optional<std::string> value;
    if (model != nullptr) {
        // The block limits the entry to the lookup and its substitutions; the name is off the
        // stack again before the value is formatted.
        const Resolving resolving(m_resolving, key);
        value = attribute_value(*list, *wd, *model, name);
    }
    if (!value) {
        ISession* session = getUser();
        if (session != nullptr && session->GetTestMask() != 0) {
            char* entityType = wd->getEntityType();
            const std::string type = entityType != nullptr ? entityType : "";
            str_free(&entityType);
            const std::string folder = wd->getFolderName();
            errplog(kAttributeCode, "(%s, Etype:%s)Attribute not found #%*.*s",
                    folder.empty() ? "??" : folder.c_str(), type.empty() ? "??" : type.c_str(),
                    call->shown(), call->shown(), call->text);
        }
        return SubstResult::removed();
    }
    if (value->empty())
        return SubstResult::removed();
    const char* format = tokens.next();
    // The format is the whole rest of the argument behind the colon and its blanks, not just the
    // next token.
    if (tokens.length() > 0 && *format == ':')
        subst_format(*value, skipspace(format + 1));
    return SubstResult::replaced(std::move(*value));
}

SubstResult SubstCFGAttributeMap::Substitute(void* context, const char* text, int* consumed) {
    if (consumed != nullptr)
        *consumed = 0;
    VTL_DB_WD* wd = as_vtl_db_wd(context);
    const std::optional<AttributeCall> call = read_call(text, "CFGAttributeMap");
    if (wd == nullptr || !call)
        return SubstResult::declined();
    if (consumed != nullptr)
        *consumed = call->shown();
    if (*call->argument == '\0' || *call->argument == ')')
        return call->fail(kMapCode, "invalid syntax:%*.*s");
    SubstFuncList* list = getList();
    std::optional<std::string> argument =
        list != nullptr
            ? list->Substitute(context, std::string(call->argument, call->close).c_str())
            : std::nullopt;
    // A second pass, which the single attribute does not make: a prefix whose first substitution
    // yields another call is resolved here.
    if (argument)
        argument = list->Substitute(context, argument->c_str());
    if (!argument)
        return call->fail(kMapCode, "unknown Attribute Name:%*.*s");
    const std::string words = trimmed(std::move(*argument));
    QEL_TOKEN tokens(words.c_str(), static_cast<unsigned>(words.size()), 0);
    if (tokens.length() == 0)
        return call->fail(kMapCode, "unknown Attribute Name:%*.*s");
    const std::string prefix(tokens.current(), tokens.length());
    const std::string key = upper(prefix);
    if (is_resolving(m_resolving, key))
        return call->fail(kMapCode, "recursive use not allowed:%*.*s");
    // Unlike the single attribute's entry, this one stays until the method returns, because the
    // property values are substituted in the loop at the end.
    const Resolving resolving(m_resolving, key);

    std::map<std::string, std::string> properties;
    ITypeModel* model = wd->getTypeModel();
    // The model gets the prefix as written; the upper-cased key is for the stack.
    if (model == nullptr || !model->GetPropertiesBeginningWith(wd, prefix.c_str(), properties))
        return call->fail(kMapCode, "error in ObjectModel::GetPropertiesBeginningWith: #%*.*s");
    // With three properties this is "#(Map create 3)". The map is made by substituting that call,
    // and the text it yields is the map's name.
    const std::string create = "#(Map create " + std::to_string(properties.size()) + ")";
    // A value that could not be read fails the call (logged by the call that failed).
    const SubstitutionResult made = wd->substitute(create.c_str());
    if (made.failed())
        return SubstResult::failed();
    const std::string map = made.textOr(std::nullopt).value_or("");
    ISession* session = getUser();
    INamedMaps* maps = session != nullptr ? session->GetNamedMaps() : nullptr;
    // Confirms that the name really leads to a map of this session before values are stored; an
    // empty name from the step above is tested here too.
    if (maps == nullptr || maps->FindMap(map) == nullptr)
        return call->fail(kMapCode, "unknown Error substituting #%*.*s");
    for (const auto& [name, value] : properties) {
        const SubstitutionResult substituted = wd->substitute(value.c_str());
        if (substituted.failed())
            return SubstResult::failed();
        // A value without a text is stored as an empty one, so its name still appears in the map.
        maps->SetValue(map, name, substituted.textOr(std::nullopt).value_or(""));
    }
    return SubstResult::replaced(map);
}
