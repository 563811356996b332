#pragma once
// The call-source keywords that a caller passes as a public function's text to say why it calls:
// the three condition queries and the places of the client's interface. The table is constant
// and shared by the process; any thread.

// Indexes of the keyword table.
enum PubFuncCallSource : int {
    kCallSourceCheckCond1 = 0,
    kCallSourceCheckCond2 = 1,
    kCallSourceCheckCond3 = 2,
    kCallSourceFromToolBox = 3,
    kCallSourcePopUpMenu = 4,
    kCallSourcePopUpButton = 5,
    kCallSourcePopUpBmpText = 6,
    kCallSourceListButtonTool = 7,
    kCallSourceIniListButtonTool = 8,
    kCallSourceCheckListButtonTool = 9,
    kCallSourceCount = 10
};

// The table's own text of the entry (null for an index out of range). The framework passes
// these very addresses in its condition queries, so pubfunc_callsource knows them by address.
const char* pubfunc_keyword(int index);

// Which keyword the text is: -1 for a null or blank text; the entry whose address the text is;
// else the first entry equal to the text over the entry's compared length (the three condition
// keywords exactly, the others as a prefix); else -1.
int pubfunc_callsource(const char* text);
