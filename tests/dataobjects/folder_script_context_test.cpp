// The working-data context a folder call starts from: taken from a client view (its focus and
// selected records) or from a record and a selection, with references given back.
#include "dataobjects/vantrel_folder.h"

#include "script/vtl_db_wd.h"
#include "support/client_view.h"
#include "support/folder_double.h"
#include "support/record_double.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ClientView;
using testsupport::FolderDouble;
using testsupport::RecordDouble;
using testsupport::RecordListSelection;

// A null root entity becomes an empty string, since building a std::string from a null pointer is
// undefined. The tests can then compare the root by its text.
std::string Root(const VTL_DB_WD& context) {
    return context.getRootEntity() ? context.getRootEntity() : "";
}

class FolderScriptContextTest : public testing::Test {
protected:
    // Members are constructed in the order written, so the folder must stay ahead of the records
    // built on it, and the records ahead of the selections that hold their addresses.
    FolderDouble m_folder{"DOCS", "ET_FOLDER"};
    RecordDouble m_first{m_folder, "", "ET_FIRST"};
    RecordDouble m_second{m_folder, "", "ET_SECOND"};
    // A selection that exists but holds no record, as opposed to the null pointer that makes the
    // view's call fail.
    RecordListSelection m_empty{};
    RecordListSelection m_two{{&m_first, &m_second}};
    RecordListSelection m_selected{{&m_second}};
};

TEST_F(FolderScriptContextTest, TheViewFormTakesTheFirstFocusedRecordAndTheSelectedRecords) {
    struct Case {
        const char* name;
        RecordListSelection* focus;    // null: get_Focus fails
        RecordListSelection* selected; // null: get_Selected fails
        IRecordBuffer* record;
        const char* root;
    };
    const Case kCases[] = {
        {"empty focus", &m_empty, &m_selected, nullptr, "ET_FOLDER"},
        {"several focused records", &m_two, &m_selected, &m_first, "ET_FIRST"},
        {"focus fails", nullptr, &m_selected, nullptr, "ET_FOLDER"},
        {"both fail", nullptr, nullptr, nullptr, "ET_FOLDER"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ClientView view("DocList", c.focus, c.selected);
        {
            // The inner block destroys the context before the final counts are read: the selected
            // list has one reference while the context lives and none afterwards.
            VTL_DB_WD context;
            // The view's address serves as a non-null value that is not to be used as a module
            // container. The null check further down then proves that the setup resets the
            // element.
            context.SetActElement(reinterpret_cast<CModuleContainer*>(&view));
            CVantrelFolder::SetupScriptContext(&view, &m_folder, &context);
            EXPECT_EQ(context.getIFolder(), &m_folder);
            EXPECT_EQ(Root(context), c.root);
            EXPECT_EQ(context.GetActElement(), nullptr);
            EXPECT_EQ(context.getIView(), &view);
            EXPECT_EQ(context.getISelection(), c.selected);
            // The record comes from the focus and not from the selection: with both records
            // focused and the second one selected, the first is expected here and as root.
            EXPECT_EQ(context.getIRecordBuffer(), c.record);
            // The view is asked as itself; the focus selection is not kept.
            EXPECT_EQ(view.focusAskedWith, &view);
            EXPECT_EQ(view.selectedAskedWith, &view);
            if (c.focus != nullptr) {
                // Checked while the context is still alive, so the setup itself must have given
                // the focus list back.
                EXPECT_EQ(c.focus->References(), 0);
            }
            if (c.selected != nullptr) {
                EXPECT_EQ(c.selected->References(), 1);
            }
        }
        EXPECT_EQ(view.References(), 0);
        EXPECT_EQ(m_two.References(), 0);
        EXPECT_EQ(m_selected.References(), 0);
    }
}

TEST_F(FolderScriptContextTest, TheRecordFormTakesRecordAndSelectionAsGiven) {
    struct Case {
        const char* name;
        IRecordBuffer* record;
        RecordListSelection* selection;
        const char* root;
    };
    // The root follows the record: the second record gives its own entity, and without a record
    // the folder's entity is used even when a selection is passed.
    const Case kCases[] = {
        {"record and selection", &m_second, &m_two, "ET_SECOND"},
        {"no record", nullptr, &m_two, "ET_FOLDER"},
        {"neither", nullptr, nullptr, "ET_FOLDER"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        {
            VTL_DB_WD context;
            CVantrelFolder::SetupScriptContextRec(c.record, c.selection, &m_folder, &context);
            EXPECT_EQ(context.getIFolder(), &m_folder);
            EXPECT_EQ(Root(context), c.root);
            EXPECT_EQ(context.GetActElement(), nullptr);
            // This form is given no view, so the context must not report one.
            EXPECT_EQ(context.getIView(), nullptr);
            EXPECT_EQ(context.getISelection(), c.selection);
            EXPECT_EQ(context.getIRecordBuffer(), c.record);
        }
        EXPECT_EQ(m_two.References(), 0);
    }
}

TEST_F(FolderScriptContextTest, WithoutFolderAndViewTheContextIsLeftAlone) {
    ClientView view("DocList", &m_two, &m_selected);
    VTL_DB_WD context;
    // Values set beforehand make an untouched context distinguishable from one that was cleared.
    context.setRootEntity("KEPT");
    context.setISelection(&m_selected);
    // Record and selection are valid here, so the missing folder alone must stop the call before
    // it writes anything.
    CVantrelFolder::SetupScriptContextRec(&m_first, &m_two, nullptr, &context);
    CVantrelFolder::SetupScriptContext(nullptr, nullptr, &context);
    EXPECT_EQ(Root(context), "KEPT");
    EXPECT_EQ(context.getISelection(), &m_selected);
    EXPECT_EQ(context.getIRecordBuffer(), nullptr);
    EXPECT_EQ(context.getIFolder(), nullptr);
    // The refused call must not have taken a reference on the selection it was given.
    EXPECT_EQ(m_two.References(), 0);
}

} // namespace
