// The longer forms of CDTY_VTL::Substitute: DTY and DTYID (a symbol of the record's or another
// document type, guarded per thread against itself), Appl (a property of the context's types),
// DTYDocTypes and DTYSelection (document types by an attribute), and the backup forms.
#include "types/doc_type_definitions.h"

#include "base/error_log.h"
#include "base/number_text.h"
#include "base/text_scan.h"
#include "script/qel_token.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_guards.h"
#include "types/doc_type_support.h"
#include "types/doc_type_text.h"
#include "types/object_model.h"

#include <optional>
#include <utility>
#include <vector>

using types::Trimmed;

namespace {

constexpr int kRefused = 4717;
// The longest attribute name and value of DTYDocTypes and DTYSelection.
constexpr int kAttributeLength = 255;

// Behind the white space and one optional ':' at text.
const char* skip_separator(const char* text) {
    const char* p = skipspace(text);
    return *p == ':' ? p + 1 : p;
}

std::string token_text(QEL_TOKEN& tokens) {
    return std::string(tokens.current(), tokens.length());
}

// Cuts an attribute name or value to its longest length, logged with what.
void cut_attribute(std::string& text, const char* what, const char* keyword,
                   const std::string& argument, const std::string& substituted) {
    if (text.size() <= static_cast<std::size_t>(kAttributeLength))
        return;
    text.resize(kAttributeLength);
    errplog(kRefused, "#(%s%s) -> #(%s%s): %s too long, truncated to %d characters \"%*.*s\"",
            keyword, argument.c_str(), keyword, substituted.c_str(), what, kAttributeLength,
            kAttributeLength, kAttributeLength, text.c_str());
}

// "backup<b>path<n>" or "backup<b>name<n>" at p: true, the numbers and whether it is the name;
// *next behind it.
bool backup_form(const char* p, int& b, int& n, bool& name, const char** next) {
    if (!subst_starts_nocase(p, "backup") || p[6] < '0' || p[6] > '9')
        return false;
    p += 6;
    b = bounded_atoi(p);
    while (*p >= '0' && *p <= '9')
        ++p;
    name = subst_starts_nocase(p, "name");
    if ((!name && !subst_starts_nocase(p, "path")) || p[4] < '0' || p[4] > '9')
        return false;
    p += 4;
    n = bounded_atoi(p);
    while (*p >= '0' && *p <= '9')
        ++p;
    *next = p;
    return true;
}

} // namespace

std::optional<std::string> CDTY_VTL::DtyForm(VTL_DB_WD* context, bool byId, const char* text,
                                             const char** next) {
    const char* p = skip_separator(text);
    std::string id;
    if (byId) {
        p = dty_parse_id(p, id);
        if (id.empty()) {
            *next = p;
            errplog(kRefused, "empty id: %-20.20s \n", p);
            return "";
        }
    }
    p = skip_separator(p);
    std::string name;
    *next = dty_parse_id(p, name);
    if (name.empty()) {
        errplog(kRefused, "unknown: %-20.20s \n", p);
        return "";
    }

    // Held to the end of the form, so that its symbol's own DTYID forms are refused.
    std::optional<types::DtyIdGuard> idGuard;
    std::string docType;
    if (byId) {
        idGuard.emplace();
        if (!idGuard->Held()) {
            errplog(kRefused, "(%s) \"%s\": recursive Id definition!",
                    types::procedure_name(context), id.c_str());
            return "";
        }
        docType = Trimmed(SubstituteText(context, "@((" + id + "):t)").value_or(""));
    } else {
        docType = dty_getfiletype(context);
    }
    // A blank document type is the type "*".
    if (empty(docType.c_str()))
        docType.assign(1, '*');
    const std::string key = SubstituteText(context, "@((" + name + "):t)").value_or("");
    std::string symbol;
    GetKey(docType.c_str(), key.c_str(), symbol);
    if (symbol.empty())
        return "";
    const types::DtyStackGuard stackGuard(context != nullptr ? context->getRecId() : 0, symbol);
    if (!stackGuard.Pushed()) {
        errplog(kRefused, "(%s) \"%s\": recursive definition!", types::procedure_name(context),
                key.c_str());
        return "";
    }
    return SubstituteText(context, symbol).value_or("");
}

std::optional<std::string> CDTY_VTL::ApplForm(VTL_DB_WD* context, const std::string& argument) {
    const std::string text = SubstituteText(context, argument).value_or("");
    QEL_TOKEN tokens(text.c_str(), static_cast<unsigned>(text.size()), 0);
    // The ':' that may part the keyword from the name.
    if (token_text(tokens) == ":")
        tokens.next();
    const std::string name = token_text(tokens);
    std::string value;
    if (name.empty() || GetObjectModel() == nullptr ||
        !GetObjectModel()->GetProperty(context, name.c_str(), value))
        return "";
    return SubstituteText(context, value).value_or("");
}

std::optional<std::string> CDTY_VTL::DocTypesForm(VTL_DB_WD* context, const char* keyword,
                                                  const std::string& argument, bool selection) {
    const std::string text = SubstituteText(context, argument).value_or("");
    QEL_TOKEN tokens(text.c_str(), static_cast<unsigned>(text.size()), QEL_TOKEN::kHyphenNames);
    if (token_text(tokens) == ":")
        tokens.next();
    std::string name = token_text(tokens);
    std::string value;
    tokens.next();
    if (token_text(tokens) == "=") {
        tokens.next();
        value = token_text(tokens);
    }
    cut_attribute(name, "name", keyword, argument, text);
    cut_attribute(value, "value", keyword, argument, text);

    std::vector<std::pair<std::string, std::string>> types;
    if (GetObjectModel() != nullptr)
        GetObjectModel()->GetDocTypeNamesWithInfo(types, name.c_str(), value.c_str());
    std::string list;
    for (const auto& type : types) {
        if (selection) {
            list += type.first + "|" + value + "\n";
        } else {
            if (!list.empty())
                list += ' ';
            list += type.first;
        }
    }
    return SubstituteText(context, list).value_or("");
}

std::optional<std::string> CDTY_VTL::BackupForm(VTL_DB_WD* context, const char* text,
                                                const char** next) {
    int b = 0;
    int n = 0;
    bool name = false;
    if (!backup_form(text, b, n, name, next))
        return std::nullopt;
    if (context == nullptr)
        return "";
    const std::string fileType = dty_getfiletype(context);
    return (name ? GetBackupName(context, fileType.c_str(), b, n)
                 : GetBackupPath(context, fileType.c_str(), b, n))
        .value_or("");
}
