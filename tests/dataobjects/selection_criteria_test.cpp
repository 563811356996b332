// The criteria texts of a selection: field conditions, free AND and OR conditions, and the check
// that criteria cannot leave the parentheses the query puts them in.
#include "dataobjects/selection_criteria.h"

#include "platform/com/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::com::AnsiToWide;
using platform::com::WideToAnsi;

// One step on the criteria: a field condition (field set) with AND or OR, or a free condition.
struct Step {
    // The two field kinds use every member below. The two free kinds read only value, which is why
    // their rows in the table pass nullptr as the field.
    enum Kind { kFieldAnd, kFieldOr, kAnd, kOr } kind;
    const char* field;
    const char* value;
    // Stays null for the free conditions, so that their rows can stop after the value. Each field
    // step in the table gives an operator, because Apply converts it to wide text.
    const char* op = nullptr;
    // Decides how a comma in the value is treated: "1,5,6" becomes "1.5,6" when set, while "1,5"
    // stays as it is when not.
    bool numeric = false;
};

// Runs the steps in order on one string, so each step sees the text the earlier ones left and
// their order matters. The result goes back to narrow text to be compared with the literals of the
// table.
std::string Apply(const std::string& start, std::initializer_list<Step> steps) {
    std::u16string criteria = AnsiToWide(start);
    for (const Step& step : steps) {
        switch (step.kind) {
        // Both field kinds share one call and differ only in the connector, which brings its own
        // blanks. On empty criteria no connector appears: the result is just "NAME IS NULL".
        case Step::kFieldAnd:
        case Step::kFieldOr:
            dataobjects::AppendFieldCriterium(
                criteria, AnsiToWide(step.field), AnsiToWide(step.value), AnsiToWide(step.op),
                step.numeric, step.kind == Step::kFieldAnd ? u" AND " : u" OR ");
            break;
        // Unlike the field AND, this one puts parentheses around criteria with a top-level OR.
        // Without them "A = 1 OR C = 3" and "B = 2" would select records with A = 1 whatever their
        // B, as AND binds tighter.
        case Step::kAnd:
            dataobjects::AppendAndCriterium(criteria, AnsiToWide(step.value));
            break;
        case Step::kOr:
            dataobjects::AppendOrCriterium(criteria, AnsiToWide(step.value));
            break;
        }
    }
    return WideToAnsi(criteria);
}

// Compares whole texts, so blanks count too: the free OR writes "( A = 1 )", the free AND "(A = 1
// OR C = 3)".
TEST(SelectionCriteria, StepsBuildTheConditionText) {
    struct Case {
        const char* name;
        // Filled while the table is built, so every Apply has run before the first comparison.
        std::string got;
        const char* want;
    } const kCases[] = {
        {"AND binds before OR, no parentheses",
         Apply("A = 1",
               {{Step::kFieldOr, "B", "2", "=", false}, {Step::kFieldAnd, "C", "3", "=", false}}),
         "A = 1 OR B = 2 AND C = 3"},
        {"empty value is IS NULL", Apply("", {{Step::kFieldAnd, "NAME", "", "=", false}}),
         "NAME IS NULL"},
        {"numeric value: first comma is the point",
         Apply("", {{Step::kFieldAnd, "PRICE", "1,5", "=", true}}), "PRICE = 1.5"},
        {"numeric value keeps later commas",
         Apply("", {{Step::kFieldAnd, "PRICE", "1,5,6", "IN", true}}), "PRICE IN 1.5,6"},
        {"text value keeps its comma and is not quoted",
         Apply("", {{Step::kFieldAnd, "NAME", "1,5", "=", false}}), "NAME = 1,5"},
        {"AND of text ending in =", Apply("", {{Step::kAnd, nullptr, "NAME=", nullptr, false}}),
         "NAME IS NULL"},
        {"AND of text ending in several =",
         Apply("A = 1", {{Step::kAnd, nullptr, "NAME==", nullptr, false}}),
         "A = 1 AND NAME IS NULL"},
        {"AND after a top-level OR encloses it",
         Apply("A = 1 OR C = 3", {{Step::kAnd, nullptr, "B = 2", nullptr, false}}),
         "(A = 1 OR C = 3) AND B = 2"},
        {"lower-case or counts", Apply("A = 1 or C = 3", {{Step::kAnd, nullptr, "B = 2"}}),
         "(A = 1 or C = 3) AND B = 2"},
        {"OR inside parentheses is not enclosed again",
         Apply("(A = 1 OR C = 3)", {{Step::kAnd, nullptr, "B = 2"}}), "(A = 1 OR C = 3) AND B = 2"},
        {"OR inside quotes is no OR", Apply("NAME = 'x OR y'", {{Step::kAnd, nullptr, "B = 2"}}),
         "NAME = 'x OR y' AND B = 2"},
        {"ORDER is no OR", Apply("A = 1 ORDER_NO = 2", {{Step::kAnd, nullptr, "B = 2"}}),
         "A = 1 ORDER_NO = 2 AND B = 2"},
        {"the first word is never tested", Apply("OR = 1", {{Step::kAnd, nullptr, "B = 2"}}),
         "OR = 1 AND B = 2"},
        {"AND of empty text changes nothing", Apply("A = 1", {{Step::kAnd, nullptr, ""}}), "A = 1"},
        {"OR encloses the criteria", Apply("A = 1", {{Step::kOr, nullptr, "B = 2"}}),
         "( A = 1 ) OR B = 2"},
        {"OR on empty criteria", Apply("", {{Step::kOr, nullptr, "B = 2"}}), "B = 2"},
        {"OR of empty text changes nothing", Apply("A = 1", {{Step::kOr, nullptr, ""}}), "A = 1"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

// Equal numbers of parentheses are not enough: "x) OR (1=1" has one of each, but its first ")"
// comes before any "(" and would close the query's own. Parentheses inside quotes do not count,
// and a doubled quote does not end the text, so 'it''s (' passes while 'it''s stays open.
TEST(SelectionCriteria, OnlyCriteriaThatStayInTheirParenthesesPass) {
    struct Case {
        const char* criteria;
        bool passes;
    } const kCases[] = {
        // What the criteria methods build, and quoting done by callers.
        {"A = 1 OR B = 2", true},
        {"(A = 1 OR C = 3) AND B = 2", true},
        {"( A = 1 ) OR B = 2", true},
        {"NAME IS NULL", true},
        {"PRICE = 1.5", true},
        {"TITLE = 'a;b' AND OWNER = 'x--y'", true},
        {"TITLE = 'it''s (' AND 1 = 1", true},
        {"\"ODD;NAME\" = 'x /* y'", true},
        {"TITLE LIKE '%)%'", true},
        {"", true},
        // Text that would end the condition, start another statement or hide the rest.
        {"x) OR (1=1", false},
        {"1=1) --", false},
        {"A = 1; DELETE FROM DEMO_DOCUMENT", false},
        {"A = 1 -- rest", false},
        {"A = 1 /* rest */", false},
        {"(A = 1", false},
        {"TITLE = 'open", false},
        {"TITLE = 'it''s", false},
        {"\"OPEN = 1", false},
        {"A = 1)", false},
        {")(", false},
    };
    // Calls the overload that names no personality. The criteria are printed on failure because
    // these rows have no name.
    for (const Case& c : kCases)
        EXPECT_EQ(dataobjects::CriteriaStayEnclosed(AnsiToWide(c.criteria)), c.passes)
            << c.criteria;
}

} // namespace
