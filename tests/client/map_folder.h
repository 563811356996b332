#pragma once
// A folder for the tests of the console client's dialogs, which read a map by substituting
// "#(Map get ...)" and write it by calling "___Map": it keeps every line it substitutes and every
// call ("<function> <argument>"), answers a call with answer and outcome, and a substitution with
// what answers gives for the line (nothing without it).

#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "support/folder_double.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace clienttest {

class MapFolder : public testsupport::FolderDouble {
public:
    HRESULT CallFunction(IViewBase*, BSTR name, BSTR argument, BSTR, LONG* result) override {
        calls.push_back(platform::com::BstrToAnsi(name) + " " +
                        platform::com::BstrToAnsi(argument));
        *result = answer;
        return outcome;
    }

    HRESULT Substitute(BSTR text, BSTR* result) override {
        const std::string line = platform::com::BstrToAnsi(text);
        substituted.push_back(line);
        *result = CComBSTR(std::string_view(answers ? answers(line) : std::string())).Detach();
        return S_OK;
    }

    std::function<std::string(const std::string& line)> answers;
    LONG answer = 0;
    HRESULT outcome = S_OK;
    std::vector<std::string> substituted;
    std::vector<std::string> calls;
};

} // namespace clienttest
