// The condition state of a function: rights, own conditions, the multi-selection rule, the
// web-server flag and the condition texts.
#include "framework_support.h"

#include "interfaces/vantrel_selection_interface.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/record_double.h"
#include "support/selection_double.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

using frameworktest::AddProbe;
using frameworktest::LogMessages;
using frameworktest::ProbeFunc;

namespace {

// A selection of a given number of records.
class SelectionDouble : public testsupport::SelectionDouble {
public:
    explicit SelectionDouble(LONG count) : m_count(count) {}
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT get_Count(LONG* count) override {
        *count = m_count;
        return S_OK;
    }

private:
    LONG m_count;
};

// A record whose element rights are given; everything else is not there.
class RecordDouble : public testsupport::RecordDouble {
public:
    explicit RecordDouble(LONG rights) : m_rights(rights) {}
    HRESULT get_ElementRights(LONG* rights) override {
        *rights = m_rights;
        return S_OK;
    }

private:
    LONG m_rights;
};

// How the context of a case is made.
enum class Context {
    None,       // a null context
    Tagged,     // a context of no session (so no rights on any type)
    Building,   // the same while a menu is built
    MenuState,  // a menu-state query reached through the identity folder, 2 records selected
    MenuState1, // the same with 1 record selected
    Untagged,   // a pointer that is no context
};

TEST(ConditionState, Table) {
    struct Case {
        const char* what;
        int flags;
        Context context;
        std::map<int, int> answers; // call source -> Execute's answer (default 1)
        const char* conditions[3];
        int want;
        const char* queried; // the call sources Execute saw, in order
    };
    const Case kCases[] = {
        {"nothing to check", 0x0, Context::Tagged, {}, {}, 0, ""},
        {"rights without a context are not checked", 0x2, Context::None, {}, {}, 0, ""},
        {"missing type rights hide", 0x2, Context::Tagged, {}, {}, 3, ""},
        {"missing type rights while building", 0x8, Context::Building, {}, {}, 3, ""},
        {"an untagged context is none", 0x1, Context::Untagged, {}, {}, 0, ""},
        {"own condition 1 false", 0x10, Context::None, {{0, 0}}, {}, 16 | 1, "0"},
        {"own condition 1 true", 0x10, Context::None, {}, {}, 16, "0"},
        {"own condition 1 answers 2", 0x10, Context::None, {{0, 2}}, {}, 16 | 1, "0"},
        {"own condition 2 false", 0x20, Context::None, {{1, 0}}, {}, 32 | 2, "1"},
        {"own condition 3 checked", 0x40, Context::None, {{2, 5}}, {}, 64 | 4, "2"},
        {"own condition 3 not checked", 0x40, Context::None, {{2, 0}}, {}, 64, "2"},
        {"all three", 0x70, Context::Tagged, {{2, 0}}, {}, 16 | 32 | 64, "012"},
        {"building asks condition 1 only",
         0x70,
         Context::Building,
         {{0, 0}, {1, 0}, {2, 1}},
         {},
         16 | 1,
         "0"},
        {"web-server flag passes through", 0x4000, Context::None, {}, {}, 0x4000, ""},
        {"several selected through the identity folder",
         0x0,
         Context::MenuState,
         {},
         {},
         32 | 2,
         ""},
        {"one selected through the identity folder", 0x0, Context::MenuState1, {}, {}, 0, ""},
        {"several selected, disabled already", 0x20, Context::MenuState, {{1, 0}}, {}, 32 | 2, "1"},
        {"condition texts TRUE in any case",
         0x0,
         Context::Tagged,
         {},
         {"TRUE", "tRuE", ""},
         16 | 32,
         ""},
        {"condition texts true", 0x0, Context::Tagged, {}, {"1", "1", "1"}, 16 | 32 | 64, ""},
        {"condition texts false",
         0x0,
         Context::Tagged,
         {},
         {"0", "0", "0"},
         16 | 1 | 32 | 2 | 64 | 4,
         ""},
        {"condition text 3 TRUE is evaluated", 0x0, Context::None, {}, {"", "", "1 == 1"}, 64, ""},
        {"condition texts blank", 0x0, Context::Tagged, {}, {"  ", " ", "\t"}, 0, ""},
        {"building skips texts 2 and 3", 0x0, Context::Building, {}, {"0", "0", "0"}, 16 | 1, ""},
        {"text 1 skipped when hidden", 0x10, Context::None, {{0, 0}}, {"1", "", ""}, 16 | 1, "0"},
        {"text 2 skipped when disabled", 0x0, Context::MenuState, {}, {"", "0", ""}, 32 | 2, ""},
        {"text 3 skipped when checked", 0x40, Context::None, {{2, 1}}, {"", "", "0"}, 64 | 4, "2"},
        {"missing rights and a false own condition 2",
         0x24,
         Context::Tagged,
         {{1, 0}},
         {},
         3 | 32,
         "1"},
    };
    for (const Case& c : kCases) {
        CPublicFuncList table(nullptr);
        ProbeFunc& f = AddProbe(table, "___Cond", c.flags);
        f.body = [&c](ProbeFunc&, VTL_DB_WD*, const char*, const char* text) {
            const auto found = c.answers.find(pubfunc_callsource(text));
            return found == c.answers.end() ? 1 : found->second;
        };
        for (int i = 0; i < 3; ++i)
            f.set_condition(i, c.conditions[i]);

        SelectionDouble selection(c.context == Context::MenuState1 ? 1 : 2);
        VTL_DB_WD context;
        char untagged[] = "VTL_DB_WX";
        VTL_DB_WD* pass = &context;
        switch (c.context) {
        case Context::None:
            pass = nullptr;
            break;
        case Context::Untagged:
            pass = reinterpret_cast<VTL_DB_WD*>(untagged);
            break;
        case Context::Building:
            context.callFlags = 0x8000 | 0x4000 | 0x2000;
            context.setISelection(&selection);
            break;
        case Context::MenuState:
        case Context::MenuState1:
            context.callFlags = 0x4000 | 0x2000;
            context.setISelection(&selection);
            break;
        case Context::Tagged:
            break;
        }
        EXPECT_EQ(table.CheckCondition(pass, "___cond", "arg"), c.want) << c.what;
        std::string queried;
        for (const ProbeFunc::Seen& s : f.seen) {
            queried += std::to_string(s.source);
            EXPECT_EQ(s.argument, "arg") << c.what;
        }
        EXPECT_EQ(queried, c.queried) << c.what;
        context.setISelection(nullptr);
    }
}

// With an object model every type grants all rights (no type defines any yet); write and
// delete rights are then asked of the record, except while a menu is built.
TEST(ConditionState, ElementRightsDecideWriteAndDelete) {
    const CComPtr<CVANTRELUser> session = CVANTRELUser::Create();
    new CObjectModel(session); // owned by the session
    ASSERT_NE(session->GetObjectModel(), nullptr);
    struct Case {
        int flags;
        LONG elementRights; // -1: no record
        bool building;
        int want;
    };
    const Case kCases[] = {
        {0x4, -1, false, 0},  {0x4, 0x1, false, 2}, {0x4, 0x2, false, 0}, {0x8, 0x3, false, 2},
        {0x8, 0x4, false, 0}, {0xC, 0x4, false, 2}, {0x4, 0x1, true, 0},  {0x3, 0x0, false, 0},
        {0x1, 0x0, false, 0}, {0x5, 0x2, false, 2}, {0x5, 0xA, false, 0},
    };
    for (const Case& c : kCases) {
        CPublicFuncList table(session);
        ProbeFunc& f = AddProbe(table, "___F", c.flags);
        EXPECT_EQ(f.GetObjectModel(), session->GetObjectModel());
        RecordDouble record(c.elementRights);
        VTL_DB_WD context;
        context.setCU(session);
        if (c.elementRights >= 0)
            context.setIRecordBuffer(&record);
        if (c.building)
            context.callFlags = 0x8000;
        EXPECT_EQ(table.CheckCondition(&context, "___F", nullptr), c.want)
            << c.flags << " / " << c.elementRights << " / " << c.building;
        context.setIRecordBuffer(nullptr);
    }
}

TEST(ConditionState, MultiSelectionNeedsBothModeBits) {
    SelectionDouble selection(3);
    struct Case {
        std::uint32_t callFlags;
        int want;
    };
    const Case kCases[] = {{0x6000, 34}, {0x4000, 0}, {0x2000, 0}, {0x0, 0}, {0xE000, 0}};
    for (const Case& c : kCases) {
        CPublicFuncList table(nullptr);
        AddProbe(table, "___F", 0x0);
        VTL_DB_WD context;
        context.callFlags = c.callFlags;
        context.setISelection(&selection);
        EXPECT_EQ(table.CheckCondition(&context, "___F", nullptr), c.want) << c.callFlags;
        context.setISelection(nullptr);
    }
}

// The condition query gets the default argument for a null or empty one, and "TRUE" is never
// handed to the evaluator.
TEST(ConditionState, DefaultArgumentAndUnevaluatedTrue) {
    std::remove("errlog.err");
    CPublicFuncList table(nullptr);
    ProbeFunc& f = AddProbe(table, "___F", 0x10, 1);
    f.set_argDefault("dflt");
    f.set_condition(0, "True");
    VTL_DB_WD context;
    for (const char* argument : {static_cast<const char*>(nullptr), ""})
        EXPECT_EQ(table.CheckCondition(&context, "___F", argument), 16);
    EXPECT_EQ(table.CheckCondition(&context, "___F", "x"), 16);
    ASSERT_EQ(f.seen.size(), 3u);
    EXPECT_EQ(f.seen[0].argument, "dflt");
    EXPECT_EQ(f.seen[1].argument, "dflt");
    EXPECT_EQ(f.seen[2].argument, "x");
    // Evaluated, "True" would be an unknown name: a 4000 line and a value below 1.
    EXPECT_LT(wd_checkcond(&context, "True"), 1);
    const std::size_t evaluatorLines = LogMessages(4000).size();
    table.CheckCondition(&context, "___F", "x");
    EXPECT_EQ(LogMessages(4000).size(), evaluatorLines);
}

} // namespace
