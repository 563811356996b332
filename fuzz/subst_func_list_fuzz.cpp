// The substitution walk of a session's normal list: any text is substituted without a read past
// its end, and a text that holds no call the list takes (no dollar reference, no sign directly
// followed by a balanced parenthesised group, no sign before a call that the general function or
// the text ids take without parentheses) comes back unchanged, so an unclosed call never loses
// text.
#include "fuzz_support.h"
#include "script/subst_allg.h"
#include "script/subst_func_list.h"
#include "script/subst_utex.h"
#include "session/vantrel_user.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

CVANTRELUser& TheSession() {
    static CVANTRELUser* session = [] {
        fuzzsupport::EnterWorkDirectory();
        setenv("VANTREL_REGISTRY", (std::filesystem::current_path() / "registry").c_str(), 1);
        return CVANTRELUser::Create().Detach();
    }();
    return *session;
}

SubstFuncList& TheList() {
    return TheSession().GetSubstFuncListNormal();
}

// The functions of the same session that take calls without parentheses: the general function
// (keywords such as "VTLOS") and the text ids ("TxJOBS500"), each asked on its own.
const std::vector<SubstFunc*>& TheBareCallFunctions() {
    static const std::vector<SubstFunc*> functions = [] {
        static SubstFuncList list(&TheSession(), true);
        std::vector<SubstFunc*> made;
        std::unique_ptr<SubstFunc> general = std::make_unique<subst_ALLG>(&list);
        std::unique_ptr<SubstFunc> textIds = std::make_unique<subst_UTEX>(&list);
        made.push_back(general.get());
        made.push_back(textIds.get());
        list.add(general);
        list.add(textIds);
        return made;
    }();
    return functions;
}

// Whether one of those functions takes the call behind a hash or at sign of the text (a keyword
// or a text id written right after the sign, as "#VTLOS").
bool holds_bare_call(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#' && text[i] != '@')
            continue;
        for (SubstFunc* function : TheBareCallFunctions()) {
            int consumed = 0;
            if (function->Substitute(nullptr, text.c_str() + i + 1, &consumed).outcome !=
                SubstResult::Outcome::Declined)
                return true;
        }
    }
    return false;
}

// Whether a hash or at sign stands right before a "(" that is balanced later in the text. The
// pairs are matched here with a stack, independently of the library's search.
bool holds_known_call(const std::string& text) {
    std::vector<bool> closed(text.size(), false);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            open.push_back(i);
        } else if (text[i] == ')' && !open.empty()) {
            closed[open.back()] = true;
            open.pop_back();
        }
    }
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (closed[i] && (text[i - 1] == '#' || text[i - 1] == '@'))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheList();
    TheBareCallFunctions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The walk reads a NUL-terminated text: a NUL inside the bytes ends it.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));
    const std::optional<std::string> result = TheList().Substitute(nullptr, text.c_str());
    if (text.find('$') != std::string::npos || holds_known_call(text) || holds_bare_call(text))
        return 0;
    const std::optional<std::string> unchanged =
        text.empty() ? std::nullopt : std::optional<std::string>(text);
    if (result != unchanged)
        std::abort();
    return 0;
}
