// CDTY_VTL::Substitute: the keyword table of the "#(DTY...)" forms, the backup and escape forms,
// the format after the form and the characters it covers.
#include "types/doc_type_definitions.h"

#include "base/error_log.h"
#include "base/heap_text.h"
#include "base/number_text.h"
#include "base/product_identity.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/subst_scan.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_support.h"
#include "types/doc_type_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Message number errplog gets when a form is recognised but no longer carried out.
constexpr int kObsolete = 4717;

// What must follow a keyword for it to count.
enum class Follow {
    Separator, // ':' or, inside parentheses, white space
    Space,     // white space inside parentheses
    Digit,
    Anything,
};

// The order matters: needs_context tests the range from PathFld to Info, so a form that reads the
// record belongs between those two, and one that works without a context belongs outside.
enum class Form {
    Super,
    DtyId,
    Dty,
    PathFld,
    ExtFld,
    LinkFld,
    LinkName,
    NewPath,
    DocName,
    Path,
    Ext,
    InfoN,
    Info,
    GetValidAppl,
    Appl,
    DocTypes,
    Selection,
};

// Two rows may share a text and differ in follow. The text must come from a string literal,
// because Substitute passes its data() on as a NUL-terminated string.
struct Keyword {
    std::string_view text;
    Follow follow;
    Form form;
};

// Searched in this order, without regard to case.
constexpr Keyword kKeywords[] = {
    {"DTYSUPER", Follow::Separator, Form::Super},
    {"DTYID", Follow::Separator, Form::DtyId},
    {"DTY", Follow::Separator, Form::Dty},
    {"PATHFLD", Follow::Digit, Form::PathFld},
    {"EXTFLD", Follow::Digit, Form::ExtFld},
    {"LINKFLD", Follow::Anything, Form::LinkFld},
    {"LINKNAME", Follow::Anything, Form::LinkName},
    {"NEWPATH", Follow::Digit, Form::NewPath},
    {"DOCNAME", Follow::Digit, Form::DocName},
    {"PATH", Follow::Digit, Form::Path},
    {"EXT", Follow::Digit, Form::Ext},
    {"XXFO", Follow::Digit, Form::InfoN},
    {"XXFO", Follow::Anything, Form::Info},
    {"DTYGetValidAppl", Follow::Space, Form::GetValidAppl},
    {"Appl", Follow::Separator, Form::Appl},
    {"DTYDocTypes", Follow::Separator, Form::DocTypes},
    {"DTYSelection", Follow::Separator, Form::Selection},
};

// The cast keeps bytes above 127 in the range std::isspace accepts; a negative char would be
// undefined behaviour.
bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The keyword that text starts with, or null.
const Keyword* find_keyword(const char* text, bool parenthesized) {
    // A row whose text matches but whose follower does not is passed over and the search goes on:
    // "XXFO2" stops at the digit row, while "XXFO:" fails there and reaches the second XXFO row,
    // which would take both if it stood first.
    for (const Keyword& keyword : kKeywords) {
        if (!subst_starts_nocase(text, keyword.text))
            continue;
        // The keyword matched in full, so this index is at most that of the terminating NUL.
        const char next = text[keyword.text.size()];
        bool fits = true;
        switch (keyword.follow) {
        case Follow::Separator:
            // "(DTY x)" counts as a keyword; "DTY x" without parentheses does not and is left to
            // BackupForm.
            fits = next == ':' || (parenthesized && is_space(next));
            break;
        case Follow::Space:
            fits = parenthesized && is_space(next);
            break;
        case Follow::Digit:
            fits = is_digit(next);
            break;
        case Follow::Anything:
            break;
        }
        if (fits)
            return &keyword;
    }
    return nullptr;
}

// The forms that read the record or its types: an empty text without a context.
bool needs_context(Form form) {
    return (form >= Form::PathFld && form <= Form::Info) || form == Form::Appl;
}

// Gives 0 to 15, or -1 for any other character: 'B' is lowered to 'b' and gives 1 + 10 = 11.
int hex_digit(char c) {
    if (is_digit(c))
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The escape at text (its backslash): the character it stands for, "" for an unknown one or the
// byte 0. *next is set behind it.
std::string escape(const char* text, const char** next) {
    static constexpr std::string_view kLetters = "abfnrtv";
    // Runs parallel to kLetters, so both must change together: 'n' is at index 3 and gives code
    // 10.
    static constexpr char kCodes[] = {7, 8, 12, 10, 13, 9, 11};
    // A backslash at the very end leaves *next on the NUL, not behind it.
    const char letter = text[1];
    *next = letter != '\0' ? text + 2 : text + 1;
    if (letter == '\0')
        return "";
    if (const std::size_t found = kLetters.find(letter); found != std::string_view::npos)
        return std::string(1, kCodes[found]);
    if (letter == 'x') {
        const int high = hex_digit(text[2]);
        // The second digit is read only after a valid first one, so the NUL is not passed. "\x41"
        // gives 4 * 16 + 1 = 65, "A"; with fewer than two digits *next stays behind the 'x'.
        const int low = high >= 0 ? hex_digit(text[3]) : -1;
        if (low < 0)
            return "";
        *next = text + 4;
        const char byte = static_cast<char>(high * 16 + low);
        return byte != '\0' ? std::string(1, byte) : std::string();
    }
    return "";
}

void obsolete(const char* form) {
    errplog(kObsolete, "%s no longer supported in %s", form,
            CProductIdentity::GetInstance()->GetFullTitle().c_str());
}

} // namespace

std::optional<std::string> CDTY_VTL::Substitute(VTL_DB_WD* context, const char* text,
                                                int* consumed) {
    // Cleared first, so that each return without a result leaves 0.
    if (consumed != nullptr)
        *consumed = 0;
    if (text == nullptr)
        return std::nullopt;
    // The forms read a context only when it carries the tag.
    context = as_vtl_db_wd(context);
    const bool parenthesized = *text == '(';
    const char* close = parenthesized ? find_closing(text, '(', ')') : nullptr;
    if (parenthesized && close == nullptr)
        return std::nullopt;
    const char* p = parenthesized ? skipspace(text + 1) : text;

    std::optional<std::string> result;
    const char* next = p;
    const Keyword* keyword = find_keyword(p, parenthesized);
    if (keyword == nullptr) {
        // The backup form is tried before the escape, and the escape only inside parentheses.
        result = BackupForm(context, p, &next);
        if (!result && parenthesized && *p == '\\')
            result = escape(p, &next);
        if (!result)
            return std::nullopt;
    } else {
        const Form form = keyword->form;
        const char* after = p + keyword->text.size();
        next = after;
        int n = 0;
        if (keyword->follow == Follow::Digit) {
            // "PATH12" gives n = 12 and leaves next behind the "2"; the loop skips the whole run
            // of digits, however long.
            n = bounded_atoi(after);
            while (is_digit(*next))
                ++next;
        }
        const std::string fileType = dty_getfiletype(context);
        // Without parentheses close is null, and the argument of these forms is cut out as the
        // range from after to close, so this test has to come first.
        if (form == Form::Appl || form == Form::DocTypes || form == Form::Selection) {
            // Their text runs up to the closing parenthesis.
            if (!parenthesized)
                return std::nullopt;
            // With next on close the format step at the end finds nothing, so a ':' in these forms
            // belongs to their own text.
            next = close;
        }
        // An empty text is still a result, so the form counts as consumed. The cases of these
        // forms below rely on this test and use context without checking it.
        if (needs_context(form) && context == nullptr) {
            result = "";
        } else {
            switch (form) {
            // Still recognised: the result is empty rather than none, so consumed covers the form.
            case Form::Super:
                obsolete("#(DTYSuper)");
                result = "";
                break;
            case Form::DtyId:
            case Form::Dty:
                result = DtyForm(context, form == Form::DtyId, after, &next);
                break;
            case Form::PathFld:
            case Form::ExtFld: {
                // The result is the field's name, not its value, and is empty when the record
                // lacks that field.
                const std::string field = form == Form::PathFld ? GetPathFldN(fileType.c_str(), n)
                                                                : GetExtFldN(fileType.c_str(), n);
                result = !empty(field.c_str()) && context->getFieldNo(field.c_str()) >= 0
                             ? field
                             : std::string();
                break;
            }
            case Form::LinkFld:
                result = GetLinkName(context, fileType.c_str()).value_or("");
                break;
            case Form::LinkName:
                result = GetFileLinkName(context, fileType.c_str());
                break;
            case Form::NewPath:
                result = BuildNewPath(context, fileType.c_str(), n);
                break;
            case Form::DocName:
                result = context->getIRecordBuffer() != nullptr
                             ? GetDocFileName(context, fileType.c_str(), n)
                             : std::string();
                break;
            // "PATH1" and "PATH01" both give n = 1, but only the second has a 0 followed by
            // another digit and gets slashes.
            case Form::Path:
                result = BuildPath(context, fileType.c_str(), n);
                // "PATH01": document path 1 written with slashes.
                if (result && after[0] == '0' && is_digit(after[1]))
                    std::replace(result->begin(), result->end(), '\\', '/');
                break;
            case Form::Ext:
                result = BuildExt(context, fileType.c_str(), n);
                break;
            case Form::InfoN:
            case Form::Info: {
                const std::string info =
                    form == Form::InfoN ? GetInfoN(fileType.c_str(), n) : GetInfo(fileType.c_str());
                // Without a session the result is none, not empty, so consumed stays 0.
                result = m_session != nullptr
                             ? take_heap_text(m_session->ExpandUtexTexts(info.c_str()))
                             : std::nullopt;
                break;
            }
            case Form::GetValidAppl:
                obsolete("#(DTYGetValidAppl)");
                result = "";
                break;
            case Form::Appl:
                // The argument keeps its separator: "(Appl:x)" passes ":x".
                result = ApplForm(context, std::string(after, close));
                break;
            case Form::DocTypes:
            case Form::Selection:
                result = DocTypesForm(context, keyword->text.data(), std::string(after, close),
                                      form == Form::Selection);
                break;
            }
        }
    }

    if (parenthesized) {
        // White space and ':' after the form's own part start its format.
        const char* format = skipspace(next);
        // In "(PATH1 :f)" next stands behind the 1, the space is skipped and "f" is the format.
        // Remaining text that does not begin with ':' is ignored, and either way the form ends
        // behind the closing parenthesis.
        if (format < close && *format == ':' && result)
            subst_format(*result, std::string(format + 1, close));
        next = close + 1;
    }
    // Counted from text with the parentheses included: "(PATH1)" gives 7.
    if (result && consumed != nullptr)
        *consumed = static_cast<int>(next - text);
    return result;
}
