/*
 * Drives an object model on a bare session, without a login or any element types, through calls,
 * name checks, menus, tracing and type queries. Three of the tests repeat their names over the
 * contexts of Contexts(), so a null, untagged or incomplete context must give the same answer as a
 * full one. Calls end at the built-in functions, whose results show in the session's Errorlevel,
 * while queries about types find nothing or give defaults. Trace lines and logged failures are
 * read back from errlog.err in the working folder.
 */
#include "types/object_model.h"

#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"
#include "session/vantrel_user.h"
#include "support/folder_double.h"
#include "support/log_lines.h"
#include "types/object_rights.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::FolderDouble;

class ObjectModelTest : public testing::Test {
protected:
    ObjectModelTest() {
        m_session = CVANTRELUser::Create();
        m_objectModel = std::make_unique<CObjectModel>(m_session.p);
        m_withFolder.setCU(m_session.p);
        m_withFolder.setIFolder(&m_folder);
        // Neither this context nor the staging one is given the session, so the dispatch must
        // answer without finding one in the context.
        m_withUnnamedFolder.setIFolder(&m_unnamedFolder);
        m_withStagingFolder.setIFolder(&m_stagingFolder);
        // Zero bytes of a context's size, in which no VTL_DB_WD is ever constructed: the dispatch
        // has to tell from the content that the pointer is no context.
        std::memset(m_untagged, 0, sizeof m_untagged);
    }

    // The contexts every dispatch must take: none, an untagged pointer, a plain context and
    // contexts with folders (one of which cannot give its name).
    struct NamedContext {
        const char* what;
        VTL_DB_WD* context;
    };
    std::vector<NamedContext> Contexts() {
        return {{"null", nullptr},
                {"untagged", reinterpret_cast<VTL_DB_WD*>(m_untagged)},
                {"empty", &m_empty},
                {"folder", &m_withFolder},
                {"unnamed folder", &m_withUnnamedFolder},
                {"staging folder", &m_withStagingFolder}};
    }

    std::string Errorlevel() { return m_session->GetEnvString("Errorlevel"); }

    // The folders stand before the contexts that point at them, so they are destroyed after them.
    FolderDouble m_folder{"Documents", "QEL.DOC"};
    FolderDouble m_unnamedFolder{std::nullopt, "QEL.DOC"}; // cannot give its name
    FolderDouble m_stagingFolder{"QEL_EXP_7", "QEL.DOC"};
    // The session is declared before the object model, so the model is destroyed first and can
    // still take itself out of the session.
    CComPtr<CVANTRELUser> m_session;
    std::unique_ptr<CObjectModel> m_objectModel;
    VTL_DB_WD m_empty;
    VTL_DB_WD m_withFolder;
    VTL_DB_WD m_withUnnamedFolder;
    VTL_DB_WD m_withStagingFolder;
    alignas(VTL_DB_WD) unsigned char m_untagged[sizeof(VTL_DB_WD)];
};

// The constructor enters the model in the session and its destruction takes it out again, so the
// session does not keep a pointer to a model that is gone.
TEST_F(ObjectModelTest, RegistersWithTheSessionForItsLife) {
    EXPECT_EQ(m_session->GetObjectModel(), m_objectModel.get());
    m_objectModel.reset();
    EXPECT_EQ(m_session->GetObjectModel(), nullptr);
}

TEST_F(ObjectModelTest, CallsReachTheBuiltInFunctions) {
    struct Case {
        const char* name;
        int want;
    };
    // The prefix counts in upper or lower case, and a call skips blanks and tabs after it, so
    // "SUPER.   ___Return_1" runs ___Return_1. An unknown name gives 99 with or without the
    // prefix, a null name -1.
    const Case kCases[] = {
        {"___Return_0", 0},         {"___Return_1", 1},
        {"Super.___Return_1", 1},   {"SUPER.   ___Return_1", 1},
        {"super.\t___Return_0", 0}, {"OnExitVtlApp", 1},
        {"NoSuchFunction", 99},     {"Super.NoSuchFunction", 99},
        {"___NoSuchFunction", 99},  {nullptr, -1},
    };
    for (const NamedContext& where : Contexts()) {
        for (const Case& c : kCases) {
            EXPECT_EQ(m_objectModel->CallFunction(where.context, c.name, nullptr, nullptr), c.want)
                << (c.name ? c.name : "null") << " with context " << where.what;
        }
    }
}

TEST_F(ObjectModelTest, AnUnknownNameLeavesErrorlevelAndTheCallersContext) {
    ASSERT_EQ(m_objectModel->CallFunction(&m_withFolder, "___Return_1", nullptr, nullptr), 1);
    // Errorlevel needs a known value first; otherwise the check after the unknown name could not
    // show that the call left it alone.
    ASSERT_EQ(Errorlevel(), "1");
    const int depth = m_withFolder.depth;
    EXPECT_EQ(m_objectModel->CallFunction(&m_withFolder, "NoSuchFunction", "arg", "text"), 99);
    EXPECT_EQ(Errorlevel(), "1");
    EXPECT_EQ(m_withFolder.depth, depth);
    EXPECT_EQ(m_withFolder.GetActElement(), nullptr);
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 5200), 1);
}

TEST_F(ObjectModelTest, ExistenceAndConditionOfNames) {
    struct Case {
        const char* name;
        bool exists;
        bool knownCondition;
    };
    const Case kCases[] = {
        {"___Return_0", true, true},
        {"Super.___Return_0", true, true},
        // Existence and condition checks do not skip blanks after the prefix.
        {"Super. ___Return_0", false, false},
        {"NoSuchFunction", false, false},
        {"___", false, false},
        {nullptr, false, false},
    };
    for (const NamedContext& where : Contexts()) {
        for (const Case& c : kCases) {
            const std::string label =
                std::string(c.name ? c.name : "null") + " with context " + where.what;
            EXPECT_EQ(m_objectModel->FunctionExists(where.context, c.name), c.exists) << label;
            // A known name gives a state of 0 or more, so the negative -117 cannot be mistaken for
            // one; a null name counts as unknown.
            const int state = m_objectModel->CheckCondition(where.context, c.name, nullptr);
            if (c.knownCondition)
                EXPECT_GE(state, 0) << label;
            else
                EXPECT_EQ(state, -117) << label;
        }
    }
}

TEST_F(ObjectModelTest, NoModuleDefinesAMenu) {
    for (const NamedContext& where : Contexts()) {
        for (const char* name : {"MAIN", "Super.MAIN", "___Return_0"}) {
            // Starts as null for each name, so the check below speaks for this call alone.
            IMenu* first = nullptr;
            EXPECT_EQ(m_objectModel->BuildMenu(where.context, name, &first), -1)
                << name << " with context " << where.what;
            EXPECT_EQ(first, nullptr);
        }
    }
}

TEST_F(ObjectModelTest, TraceOptionsArePackedAndKeptForMinusOne) {
    struct Case {
        int level, output, mask;
        int want;
    };
    // The result packs four bits each of mask, output and level, from high to low: level 3, output
    // 2 and mask 1 give 0x123. Larger values are cut to their low four bits, so level 0x13 counts
    // as 3 and mask 0x1F as 0xF. The rows build on each other, because -1 keeps what an earlier
    // row set.
    const Case kCases[] = {
        {-1, -1, -1, 0x000},   {3, 2, 1, 0x123},      {-1, -1, -1, 0x123},
        {0x13, -1, -1, 0x123}, {-1, 0xFF, -1, 0x1F3}, {0, 0, 0x1F, 0xF00},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(m_objectModel->SetTraceOptions(c.level, c.output, c.mask), c.want)
            << c.level << "," << c.output << "," << c.mask;
}

// The trace lines of the error log, in order, without the log's errno suffix.
std::vector<std::string> TraceLines() {
    std::ifstream log("errlog.err");
    std::vector<std::string> lines;
    std::string line;
    // The cut runs from "Stacklevel" to the last ", errno=", which drops whatever the log puts
    // before the text as well.
    while (std::getline(log, line))
        if (line.find("(08100)") != std::string::npos)
            lines.push_back(line.substr(line.find("Stacklevel"),
                                        line.rfind(", errno=") - line.find("Stacklevel")));
    return lines;
}

TEST_F(ObjectModelTest, TraceWritesItsLinesWithTheStackLevel) {
    // In a trace code the lowest digit is the level, the next the category and the third the
    // change of the stack level. 0x112 is level 2, category 1, and raises the stack level before
    // its line is written, hence "Stacklevel: 1"; 0x211 lowers it only after its line, which still
    // shows 1. With level 3 and mask 0x3, 0x15 fails on its level 5, and 0x82 because category 8
    // shares no bit with the mask, while category 0xF does.
    m_objectModel->SetTraceOptions(3, 2, 0x3);
    m_objectModel->Trace(0x112, "CallFunction in QEL.DOC", "Open");
    m_objectModel->Trace(0x22, "FindFunction in QEL.DOC", "Open");
    m_objectModel->Trace(0xF2, "last category", nullptr);
    m_objectModel->Trace(0x15, "level above the trace level", "x");
    m_objectModel->Trace(0x211, "CallFunction failed in QEL.DOC", "Open");
    m_objectModel->Trace(0x82, "category outside the mask", "x");
    m_objectModel->Trace(0x12, "back at", "the top");
    // Changes the output alone; level and mask stay, so the next line would pass both and is held
    // back by the output flag.
    m_objectModel->SetTraceOptions(-1, 1, -1);
    m_objectModel->Trace(0x12, "output flag 1 writes nothing", "x");
    const std::vector<std::string> want = {
        "Stacklevel: 1, CallFunction in QEL.DOC Open",
        "Stacklevel: 1, FindFunction in QEL.DOC Open",
        "Stacklevel: 1, last category ",
        "Stacklevel: 1, CallFunction failed in QEL.DOC Open",
        "Stacklevel: 0, back at the top",
    };
    EXPECT_EQ(TraceLines(), want);
}

TEST_F(ObjectModelTest, TraceJoinsANameGivenInTwoParts) {
    m_objectModel->SetTraceOptions(3, 2, 0x3);
    m_objectModel->Trace(0x112, "CallFunction in ", std::string("QEL.DOC"), "Open");
    // Not written, but its level change still counts.
    m_objectModel->Trace(0x215, "level above the trace level ", std::string("QEL.DOC"), "x");
    // Null parts count as empty text, but the blank before the last part is still written, which
    // is why the expected line ends in one. The stack level is 0 because the unwritten 0x215
    // lowered it.
    m_objectModel->Trace(0x12, nullptr, std::string("QEL.DOC"), nullptr);
    const std::vector<std::string> want = {
        "Stacklevel: 1, CallFunction in QEL.DOC Open",
        "Stacklevel: 0, QEL.DOC ",
    };
    EXPECT_EQ(TraceLines(), want);
}

TEST_F(ObjectModelTest, TheEmptyMapAnswersForEveryType) {
    std::string value = "unchanged";
    EXPECT_FALSE(m_objectModel->GetTypeSymbol("Documents", "Selection", value));
    EXPECT_FALSE(m_objectModel->GetProperty(&m_withFolder, "Selection", value));
    EXPECT_FALSE(m_objectModel->WriteTypeSymbol("Documents", "Selection", "x", 2));
    EXPECT_EQ(value, "unchanged");
    std::vector<std::string> names;
    EXPECT_EQ(m_objectModel->GetEntityTypeNames(names, false), 0);
    std::vector<std::pair<std::string, std::string>> docTypes;
    EXPECT_EQ(m_objectModel->GetDocTypeNames(docTypes), 0);
    EXPECT_EQ(m_objectModel->GetDocTypeNamesWithInfo(docTypes, "INFO", "*"), 0);

    // With an empty map a type is not found as parent even of itself, and the question leaves one
    // line in the log.
    EXPECT_FALSE(m_objectModel->EntityTypeIsParentOf("QEL.DOC.ENG", "QEL.DOC.ENG", false));
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 20005), 1);

    for (const char* type : {"QEL.PART", "", static_cast<const char*>(nullptr)}) {
        // Compares addresses: the model must hand out the one shared default object, not an equal
        // copy. The null entry is turned into an empty name here, while the next call gets the
        // null itself.
        EXPECT_EQ(m_objectModel->GetObjectRights(type ? type : ""), &CObjectRights::Default());
        EXPECT_EQ(m_objectModel->GetElementTypeRights(type), 1023);
    }
    const CObjectRights& rights = CObjectRights::Default();
    EXPECT_EQ(rights.GetUserRights(), 0x40000000u);
    EXPECT_EQ(rights.GetDefaultRightBits(), 0u);
    EXPECT_EQ(rights.GetDefaultOwner() + rights.GetDefaultGroup() + rights.GetDefaultWorldGroup(),
              "");

    // With nothing to list, both dumps write nothing, and a null stream is accepted too. The file
    // is closed before it is read back, since written text could still sit in the stream's buffer.
    std::FILE* dump = std::fopen("dump.txt", "w");
    m_objectModel->DumpModules(dump);
    m_objectModel->DumpElementTypeRights(dump);
    m_objectModel->DumpModules(nullptr);
    std::fclose(dump);
    std::ifstream in("dump.txt");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "");
}

} // namespace
