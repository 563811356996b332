// "___AskQ": a question of up to three answers for the client.
#include "functions/builtins/askq_func.h"

#include "base/heap_text.h"
#include "base/text_scan.h"
#include "interfaces/session.h"
#include "script/qelenv.h"

#include <array>
#include <string>

namespace {

enum Word { kQuestion, kVariable, kLabel1, kLabel2, kLabel3, kWordCount };

} // namespace

int CAskQ_PubFunc::Execute(VTL_DB_WD* context, const char* argument, const char*) {
    constexpr int kNoAnswer = -1;
    // Each word ends at white space outside quotes and parentheses, loses its quotes, and is
    // substituted and trimmed on its own.
    std::array<std::string, kWordCount> words;
    std::string copy = argument ? argument : "";
    char* cursor = copy.data();
    for (std::string& word : words) {
        const char* next = getnextarg(&cursor);
        if (next == nullptr)
            break;
        char* substituted = heap_text_failure_as_none(Substitute(context, next));
        if (substituted != nullptr) {
            trim(substituted, substituted);
            word = substituted;
            str_free(&substituted);
        }
    }

    ISession* session = GetUser();
    int result = kNoAnswer;
    if (session != nullptr && !words[kQuestion].empty() && !words[kLabel1].empty()) {
        if (words[kLabel2].empty()) {
            session->InfoMessageF("%s", words[kQuestion].c_str());
            result = 0;
        } else {
            // Titled with the product headline.
            const LONG answer = session->UIAskQuestion(
                words[kLabel1].c_str(), words[kLabel2].c_str(), words[kLabel3].c_str(),
                words[kQuestion].c_str(), session->GetProductInfo(0).c_str());
            if (answer >= 0 && answer <= 2)
                result = static_cast<int>(answer);
        }
    }
    if (session != nullptr && !words[kVariable].empty())
        session->GetEnvironment().exec((words[kVariable] + "=" + std::to_string(result)).c_str());
    return result;
}
