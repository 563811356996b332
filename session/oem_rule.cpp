/*
 * Takes three words off the rule with one moving cursor; text after the third is not looked at.
 */
#include "session/oem_rule.h"

#include "base/text_scan.h"

namespace session {

int SplitOemRule(char* rule, std::string (&words)[3]) {
    char* cursor = rule;
    for (std::string& word : words) {
        const char* part = getnextarg(&cursor);
        word = part != nullptr ? part : "";
    }
    return empty(words[2].c_str()) ? 4 : 0;
}

} // namespace session
