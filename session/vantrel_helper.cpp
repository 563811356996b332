/*
 * Completes the substitutions in a text and splits argument lists, with BSTRs at the border. One
 * substitution method makes a single call on the record, folder or user. The other alternates
 * between the folder and the record or user until the text settles, fails or runs away. The
 * splitting methods convert to 8-bit text, let the global scanner functions work on that copy and
 * convert the pieces back. After the argument checks the work runs inside Guarded, so a throw
 * becomes a result code while local strings free themselves.
 */
#include "session/vantrel_helper.h"

#include "base/text_scan.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_user_interface.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/substitute_complete.h"

#include <new>
#include <string>
#include <string_view>

namespace {

// The trailing blank belongs to the marker: it is added and removed by this length.
constexpr std::u16string_view kDatabaseSpecificOnly = u"#DB_SPECIFIC_ONLY ";

std::u16string_view ViewOf(BSTR text) {
    // SysStringLen gives 0 for null, so a null text becomes an empty view. The length comes from
    // the BSTR, so embedded zeros don't cut the text.
    return {text != nullptr ? text : u"", SysStringLen(text)};
}

// Whether the text holds none of the substitution marks.
bool SubstitutionSettled(BSTR text) {
    return ViewOf(text).find_first_of(u"@#$") == std::u16string_view::npos;
}

// Runs the body; an exception becomes E_OUTOFMEMORY or E_FAIL.
template <class Body> HRESULT Guarded(Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

// The first argument of *input split off with split (unquoted or not) into retval, the rest
// after its white space back into *input.
HRESULT SplitArgument(BSTR* input, BSTR* retval, char* (*split)(char**)) {
    if (input == nullptr || retval == nullptr)
        return E_INVALIDARG;
    *retval = nullptr;
    // A null list is a success with a null argument, so a caller's loop can run until no argument
    // comes back.
    if (*input == nullptr)
        return S_OK;
    return Guarded([&] {
        std::string text = platform::com::BstrToAnsi(*input);
        char* cursor = text.data();
        const char* argument = split(&cursor);
        CComBSTR rest;
        // The cursor and the argument both point into text, so they must be converted before it
        // goes out of scope.
        if (cursor != nullptr)
            rest.Attach(platform::com::AnsiToBstr(cursor));
        if (argument != nullptr)
            *retval = platform::com::AnsiToBstr(argument);
        // The old list is freed only after both new strings are made. If a conversion throws, the
        // caller still has its list.
        SysFreeString(*input);
        *input = rest.Detach();
        return S_OK;
    });
}

} // namespace

HRESULT CVantrelHelper::SubstituteComplete(IVantrelUser* pUser, IVantrelFolder* pFolder,
                                           IRecordBuffer* pRecord, BSTR input, BSTR* pOutput) {
    if (pOutput == nullptr)
        return E_INVALIDARG;
    *pOutput = SysAllocString(u"");
    // The output already holds an empty text here, so a refusal for these reasons leaves a valid
    // string.
    if (input == nullptr || (pRecord == nullptr && pFolder == nullptr && pUser == nullptr))
        return E_INVALIDARG;
    return Guarded([&] {
        CComBSTR output;
        // The first object present decides, in the order record, folder, user; the others are
        // ignored.
        const HRESULT result = pRecord != nullptr ? SubstituteCompleteRec(pRecord, input, &output)
                               : pFolder != nullptr
                                   ? SubstituteCompleteFolder(pFolder, input, &output)
                                   : SubstituteCompleteUser(pUser, input, &output);
        // The empty text is replaced only when a result was made, even if the call reports a
        // failure.
        if (output.m_str != nullptr) {
            SysFreeString(*pOutput);
            *pOutput = output.Detach();
        }
        return result;
    });
}

HRESULT CVantrelHelper::SubstituteComplete_DBSpec(IVantrelUser* pUser, IVantrelFolder* pFolder,
                                                  IRecordBuffer* pRecord, BSTR input,
                                                  BSTR* pOutput) {
    if (pOutput == nullptr || input == nullptr || pFolder == nullptr ||
        (pRecord == nullptr && pUser == nullptr))
        return E_INVALIDARG;
    *pOutput = nullptr;
    return Guarded([&] {
        CComBSTR current(SysStringLen(input), input);
        for (int passes = 0;; ++passes) {
            // Tested before each pass, so a text that keeps growing or changing ends with what has
            // been reached so far.
            if (SubstitutionRunaway(current, passes)) {
                *pOutput = current.Detach();
                return S_FALSE;
            }
            // The folder resolves only the tokens of its connection's database kind.
            CComBSTR marked(static_cast<UINT>(kDatabaseSpecificOnly.size()),
                            kDatabaseSpecificOnly.data());
            marked.AppendBSTR(current);
            CComBSTR output;
            HRESULT result = pFolder->Substitute(marked, &output);
            if (FAILED(result)) {
                *pOutput = output.Detach();
                return result;
            }
            // The session's folders answer a marked text with the marker kept: what follows it is
            // their result, and the text as it was tells that they resolved nothing.
            std::u16string_view resolved = ViewOf(output);
            if (output.m_str != nullptr && resolved.starts_with(kDatabaseSpecificOnly))
                resolved.remove_prefix(kDatabaseSpecificOnly.size());
            // resolved points into output, so current gets its own copy before output goes. A null
            // output makes the text empty.
            if (output.m_str == nullptr || resolved != ViewOf(current))
                current = CComBSTR(static_cast<UINT>(resolved.size()), resolved.data());
            CComBSTR next;
            // The record takes precedence; the check at the start ensures that the user is set
            // when the record isn't.
            result = pRecord != nullptr ? pRecord->Substitute(current, &next)
                                        : pUser->Substitute(current, &next);
            // Stops on a failure, on an unchanged text, which another pass would hardly move, or
            // when no mark is left. The latest text is handed out in each case.
            if (FAILED(result) || ViewOf(next) == ViewOf(current) || SubstitutionSettled(next)) {
                *pOutput = next.Detach();
                return result;
            }
            // The text changed and still has marks, which may include new database tokens, so the
            // folder gets it again.
            current = std::move(next);
        }
    });
}

HRESULT CVantrelHelper::getnextarg(BSTR* input, BSTR* retval) {
    // The leading colons choose the global scanner function; without them the name would mean this
    // method.
    return SplitArgument(input, retval, &::getnextarg);
}

HRESULT CVantrelHelper::getnextVarg(BSTR* input, BSTR* retval) {
    return SplitArgument(input, retval, &::getnextVarg);
}

HRESULT CVantrelHelper::skipspace(BSTR input, BSTR* retval) {
    if (input == nullptr || retval == nullptr)
        return E_INVALIDARG;
    return Guarded([&] {
        // The scanner returns a pointer into this copy, so the result is made before the copy
        // goes. The caller's input stays as it is, unlike in the splitting methods.
        const std::string text = platform::com::BstrToAnsi(input);
        *retval = platform::com::AnsiToBstr(::skipspace(text.c_str()));
        return S_OK;
    });
}
