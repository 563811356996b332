// The call-source keyword table and its lookup.
#include "functions/framework/pubfunc_callsource.h"

#include "base/text_scan.h"

namespace {

struct Keyword {
    char text[20];
    int comparedLength; // the condition keywords count their NUL: an exact match
};

constexpr Keyword kKeywords[kCallSourceCount] = {
    {"check_cond1", 12},         {"check_cond2", 12},    {"check_cond3", 12},
    {"FromToolBox", 11},         {"PopUpMenu", 9},       {"PopUpButton", 11},
    {"PopUpBmpText", 12},        {"ListButtonTool", 14}, {"IniListButtonTool", 17},
    {"CheckListButtonTool", 19},
};

// Equal over n bytes, stopping at the first difference or at a NUL both share.
bool EqualOver(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

} // namespace

const char* pubfunc_keyword(int index) {
    if (index < 0 || index >= kCallSourceCount)
        return nullptr;
    return kKeywords[index].text;
}

int pubfunc_callsource(const char* text) {
    if (empty(text))
        return -1;
    for (int i = 0; i < kCallSourceCount; ++i) {
        if (text == kKeywords[i].text)
            return i;
    }
    for (int i = 0; i < kCallSourceCount; ++i) {
        if (EqualOver(text, kKeywords[i].text, kKeywords[i].comparedLength))
            return i;
    }
    return -1;
}
