// The type containers: the applications of a document type in "SequenceNumber" order, and the
// installed and support questions an application type asks up its parents.
#include "support/log_lines.h"
#include "support/temp_dir.h"
#include "types/app_type.h"
#include "types/document_type.h"
#include "types/module_config_support.h"
#include "types/proc_single_step.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using modconfig::kApplicationTypes;
using modconfig::kApplicationTypesStructure;
using modconfig::kDocumentTypes;
using modconfig::kDocumentTypesStructure;

class TypeContainersTest : public modconfig::ModuleConfigTest {
protected:
    // Null when the name is unknown or its container is of another class than T, so a test asserts
    // the result before it uses it.
    template <typename T> T* Find(const std::string& name) {
        return dynamic_cast<T*>(Model()->GetContainerMap()->FindContainerExact(name.c_str()));
    }
    std::string Env(const char* name) { return m_session->GetEnvString(name); }
};

// Order is by number, not by text: "10" and "2" give APP_B (2) before APP_A (10). A number used
// twice keeps just one application, here APP_B, and an application without a number is left out.
// Text that is no number sorts before 1, and -1 comes before 0.
TEST_F(TypeContainersTest, ApplicationsAreListedBySequenceNumber) {
    struct App {
        const char* name;
        const char* sequence; // null: the child has no "SequenceNumber"
    };
    struct Case {
        const char* type;
        bool withChild; // the type has its own "Applications" child
        std::vector<App> apps;
        std::vector<std::string> want;
    };
    const Case kCases[] = {
        {"DOC_TEN_TWO", true, {{"APP_A", "10"}, {"APP_B", "2"}}, {"APP_B", "APP_A"}},
        {"DOC_SAME", true, {{"APP_A", "5"}, {"APP_B", "5"}}, {"APP_B"}},
        {"DOC_UNNUMBERED", true, {{"APP_A", nullptr}, {"APP_B", "3"}}, {"APP_B"}},
        {"DOC_NOT_A_NUMBER", true, {{"APP_A", "x"}, {"APP_B", "1"}}, {"APP_A", "APP_B"}},
        {"DOC_NEGATIVE", true, {{"APP_A", "0"}, {"APP_B", "-1"}}, {"APP_B", "APP_A"}},
        {"DOC_EMPTY", true, {}, {}},
        {"DOC_NONE", false, {}, {}},
    };
    int level = 0;
    for (const Case& c : kCases) {
        AddType(kDocumentTypes, c.type, {{"Info", std::string("about ") + c.type}});
        AddStructure(kDocumentTypesStructure, "L" + std::to_string(++level), {{"1", c.type}});
        const std::string applications =
            std::string(kDocumentTypes) + "/" + c.type + "/Applications";
        // DOC_EMPTY needs the child even with nothing in it: HasApplications is then true with a
        // count of 0, where DOC_NONE has neither child nor applications.
        if (c.withChild) {
            ASSERT_NE(modconfig::AddComponent(*m_session, applications), nullptr);
        }
        for (const App& app : c.apps) {
            modconfig::Attributes attributes;
            if (app.sequence)
                attributes.emplace_back("SequenceNumber", app.sequence);
            ASSERT_TRUE(
                modconfig::SetAttributes(*m_session, applications + "/" + app.name, attributes));
        }
    }
    Rebuild();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        CDocumentType* type = Find<CDocumentType>(c.type);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->HasApplications(), c.withChild);
        // The old entry must be gone afterwards, even for a type with no applications: the call
        // replaces the list and does not append to it.
        std::vector<std::string> names = {"left over"};
        EXPECT_EQ(type->GetApplications(names), static_cast<int>(c.want.size()));
        EXPECT_EQ(names, c.want);
        EXPECT_EQ(type->GetInfo(), std::string("about ") + c.type);
        EXPECT_EQ(type->GetKind(), 3);
    }
}

// One application type below a parent, each answering the questions with the given results
// (none: the type's modules do not define the question).
struct Answers {
    // Result of CHECKINSTALLED. 0 is an answer and differs from none: OWN_ZERO stops at its 0 and
    // is not installed, OWN_NONE goes on to the parent's 1.
    std::optional<int> installed;
    std::optional<int> funcSupported;
    std::optional<int> menuSupported;
};

// Each case builds a parent and a child whose procedures return fixed numbers, then asks the
// child. OWN_NEGATIVE traced: CHECKINSTALLED gives -3, so the parent's 1 decides and the type is
// installed; CHECKFUNCSUPPORTED is undefined, so the parent's 0 means not supported;
// CHECKMENUSUPPORTED gives 1 at once.
TEST_F(TypeContainersTest, QuestionsWalkUpTheParentsAndLeaveErrorlevelAlone) {
    struct Case {
        const char* name;
        Answers own;
        Answers parent;
        bool installed;
        // The support answers: -1 not answered, else whether supported.
        int func;
        int menu;
    };
    // In OWN_TWO the 2 ends the walk before the parent's 1 and still means not supported. In
    // OWN_ZERO_UNDEFINED_ABOVE the menu answer 0 sends the walk on to a parent without the
    // question, and that last result, not the 0, counts: unanswered.
    const Case kCases[] = {
        // The installed walk stops at the first answer that is not negative; the questions are
        // not asked of a type that is not installed.
        {"OWN_ZERO", {0, 1, 1}, {1, 1, 1}, false, -1, -1},
        {"OWN_NONE", {{}, 0, {}}, {1, 1, {}}, true, 1, -1},
        {"OWN_NEGATIVE", {-3, {}, 1}, {1, 0, {}}, true, 0, 1},
        {"NOWHERE", {{}, 1, 1}, {{}, 1, 1}, false, -1, -1},
        // The support walk goes on while the answer is below 1: the last answer counts, and
        // only 1 means supported.
        {"OWN_TWO", {1, 2, 0}, {{}, 1, 0}, true, 0, 0},
        {"OWN_ZERO_UNDEFINED_ABOVE", {1, 1, 0}, {{}, 0, {}}, true, 1, -1},
        {"OWN_MINUS", {1, -1, {}}, {{}, 1, {}}, true, 1, -1},
        {"UNDEFINED", {1, {}, {}}, {{}, {}, {}}, true, -1, -1},
    };
    int level = 0;
    for (const Case& c : kCases) {
        const std::string parent = std::string(c.name) + "_PARENT";
        for (const auto& [type, answers] :
             {std::pair(parent, c.parent), std::pair(std::string(c.name), c.own)}) {
            std::vector<std::pair<std::string, int>> functions;
            if (answers.installed)
                functions.emplace_back("CHECKINSTALLED", *answers.installed);
            if (answers.funcSupported)
                functions.emplace_back("CHECKFUNCSUPPORTED", *answers.funcSupported);
            if (answers.menuSupported)
                functions.emplace_back("CHECKMENUSUPPORTED", *answers.menuSupported);
            AddType(kApplicationTypes, type);
            // The parent of UNDEFINED has no results at all and so gets no module, which must read
            // as unanswered too.
            if (!functions.empty())
                AddModule(kApplicationTypes, type, "Questions", "DBQ",
                          WriteProcedures(type + ".dbq", functions));
        }
        // Entry 2 sits below entry 1, which makes the first type the parent. A level for each case
        // keeps its walk from reaching another case's types.
        AddStructure(kApplicationTypesStructure, "W" + std::to_string(++level),
                     {{"1", parent}, {"2", c.name}});
    }
    Rebuild();
    Context context(m_session.p, "", "", "");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CAppType* type = Find<CAppType>(c.name);
        ASSERT_NE(type, nullptr);
        // 42 is no result of any question here, so an answer that leaked into Errorlevel would
        // show.
        m_session->GetEnvironment().exec("Errorlevel=42");
        EXPECT_EQ(type->IsInstalled(&context.context), c.installed);
        EXPECT_EQ(Env("Errorlevel"), "42");

        // An unanswered question leaves the out value as it is.
        for (const bool before : {false, true}) {
            // Both start values are needed: from false alone, an untouched value and a written
            // false look the same.
            bool supported = before;
            EXPECT_EQ(type->CheckFuncSupported(&context.context, "ANY", supported), c.func >= 0);
            EXPECT_EQ(supported, c.func >= 0 ? c.func == 1 : before);
            supported = before;
            EXPECT_EQ(type->CheckMenuSupported(&context.context, "MAIN", supported), c.menu >= 0);
            EXPECT_EQ(supported, c.menu >= 0 ? c.menu == 1 : before);
        }
        EXPECT_EQ(Env("Errorlevel"), "42");
        // The question's context is the caller's child: the caller's base application stays.
        EXPECT_EQ(context.context.GetBaseApp(), nullptr);
    }
}

// LOGGED has no module, so its own answer is logged as -1 beside the parent's 1. Two calls leave
// two lines in all, one for each type asked, so the second call adds none.
TEST_F(TypeContainersTest, TheInstalledAnswersAreLoggedOnceWhenTheTestMaskAsks) {
    AddType(kApplicationTypes, "LOGGED_PARENT");
    AddModule(kApplicationTypes, "LOGGED_PARENT", "Questions", "DBQ",
              WriteProcedures("LOGGED_PARENT.dbq", {{"CHECKINSTALLED", 1}}));
    AddType(kApplicationTypes, "LOGGED");
    AddStructure(kApplicationTypesStructure, "Logged", {{"1", "LOGGED_PARENT"}, {"2", "LOGGED"}});
    Rebuild();
    CAppType* type = Find<CAppType>("LOGGED");
    ASSERT_NE(type, nullptr);
    Context context(m_session.p, "", "", "");
    m_session->GetEnvironment().exec("_QEL_TEST_=47"); // 0x2F
    // An older log would add to the count below.
    std::remove("errlog.err");
    EXPECT_TRUE(type->IsInstalled(&context.context));
    EXPECT_TRUE(type->IsInstalled(&context.context));
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 10009), 2);
    const std::string log = testsupport::ReadFile("errlog.err");
    EXPECT_NE(log.find("LOGGED->LOGGED: CHECKINSTALLED -> -1"), std::string::npos) << log;
    EXPECT_NE(log.find("LOGGED->LOGGED_PARENT: CHECKINSTALLED -> 1"), std::string::npos) << log;
    EXPECT_EQ(Env("_QEL_TEST_"), "47");
}

// SaveCallState both records and quiets, so a save needs its RestoreCallState. As the masks here
// show, 0x2C and 0x2F lose the bits of 0x2C (0x2F leaves 0x3), while 0x12C, with the further bit
// 0x100, and 0x0C, without 0x20, stay whole. Single step is off after the save in every case.
TEST_F(TypeContainersTest, TheCallStateQuietsTracesAndPutsEverythingBack) {
    struct Case {
        int mask;
        int maskWhileAsking;
        bool singleStep;
    };
    const Case kCases[] = {
        {0x2C, 0x0, false}, {0x2F, 0x3, true}, {0x12C, 0x12C, false},
        {0x0C, 0x0C, true}, {0x0, 0x0, false},
    };
    QELENV& environment = m_session->GetEnvironment();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mask);
        environment.exec(("_QEL_TEST_=" + std::to_string(c.mask)).c_str());
        environment.exec("Errorlevel=7");
        proc_trace_switch(c.singleStep ? "on" : "off");
        CAppType::CallState state;
        CAppType::SaveCallState(state, m_session.p);
        EXPECT_EQ(environment.getInt("_QEL_TEST_", -1), c.maskWhileAsking);
        EXPECT_FALSE(proc_single_step_on());
        // Stands for a question's procedure changing the value; the 7 from before the save must
        // win.
        environment.exec("Errorlevel=3");
        CAppType::RestoreCallState(state);
        EXPECT_EQ(environment.getInt("_QEL_TEST_", -1), c.mask);
        EXPECT_EQ(environment.getInt("Errorlevel", -1), 7);
        EXPECT_EQ(proc_single_step_on(), c.singleStep);
    }
    // The switch is set without a session, so a state left on could reach later tests.
    proc_trace_switch("off");
    environment.exec("_QEL_TEST_=0");
}

} // namespace
