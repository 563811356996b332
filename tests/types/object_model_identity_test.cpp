// The object model's identity switch on a logged-in demo session, on both personalities: a folder
// type with SwitchIdentity hands the function search on to the same record of the identity folder
// its element type names; without that record the search ends (3000) and the call goes to the
// built-in functions.
#include "dataobjects/selection_test_support.h"
#include "interfaces/record_buffer_interface.h"
#include "script/vtl_db_wd.h"
#include "support/log_lines.h"
#include "types/object_model.h"

#include <cstdint>

namespace {

using selectiontest::SelectionOnDatabase;

class IdentitySwitch : public SelectionOnDatabase {
protected:
    // A database with the demo configuration: the folder type ELEMENT of the element type
    // DEMO.DRAWING.
    void SetUp() override {
        MakeDatabase(true);
        LogInAsAnnaOfTech();
        // The demo's folder of imports has the key 2, which these cases give an element of their
        // own.
        Run("DELETE FROM ELEMENT WHERE QELKEY = 2");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (3, 'DEMO.DRAWING', 'e3')");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (2, 'DEMO.DRAWING', 'e2')");
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (42, 'DEMO.DRAWING', 'e42')");
        m_model = m_session->GetObjectModel();
        ASSERT_NE(m_model, nullptr);
        ASSERT_TRUE(m_model->WriteTypeSymbol("DEMO.DRAWING", "IdentityFolder", "DEMO_DOCUMENT", 0));
    }
    // A context of the session on the element of that name.
    void OnElement(VTL_DB_WD& context, const char* name) {
        CComPtr<IVantrelSelection> selection = NewSelection("ELEMENT", u"NAME");
        ASSERT_EQ(selection->And(CComBSTR(std::string_view("NAME = '" + std::string(name) + "'"))),
                  S_OK);
        ASSERT_EQ(selection->DoUpdate(), S_OK);
        CComPtr<IRecordBuffer> record;
        ASSERT_EQ(selection->GetRecordAt(0, &record), S_OK);
        context.setCU(m_session.p);
        context.setIRecordBuffer(record);
    }
    static std::string Field(IRecordBuffer* record, const char16_t* name) {
        CComVariant value;
        if (record == nullptr || FAILED(record->GetValue(CComVariant(name), &value)) ||
            FAILED(value.ChangeType(VT_BSTR)))
            return "(none)";
        return CComBSTR(value.bstrVal).ToAnsi();
    }
    CObjectModel* m_model = nullptr;
};

TEST_P(IdentitySwitch, TheSearchGoesOnWithTheIdentityFoldersRecord) {
    struct Case {
        const char* setting; // SwitchIdentity of the folder type ELEMENT
        std::uint32_t flags;
        const char* folder; // the context's folder after the search
        const char* field;  // TITLE, or NAME on the element
        std::uint32_t flagsAfter;
    } const kCases[] = {
        {"TRUE", 0, "DEMO_DOCUMENT", "t3", 0},
        {"1", 0x4000, "DEMO_DOCUMENT", "t3", 0x6000},
        {"true", 0x8000, "DEMO_DOCUMENT", "t3", 0x8000},
        {"0", 0x4000, "ELEMENT", "e3", 0x4000},
        {"yes", 0, "ELEMENT", "e3", 0},
    };
    for (const Case& c : kCases) {
        ASSERT_TRUE(m_model->WriteTypeSymbol("ELEMENT", "SwitchIdentity", c.setting, 0));
        VTL_DB_WD context;
        OnElement(context, "e3");
        context.callFlags = c.flags;
        const FoundModule found = m_model->SearchFunction(&context, "NoSuchFunction");
        EXPECT_EQ(found.first, nullptr) << c.setting;
        EXPECT_STREQ(context.getFolderName(), c.folder) << c.setting;
        EXPECT_EQ(Field(context.getIRecordBuffer(),
                        std::string(c.folder) == "ELEMENT" ? u"NAME" : u"TITLE"),
                  c.field)
            << c.setting;
        EXPECT_EQ(context.callFlags, c.flagsAfter) << c.setting;
    }
    EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 3000), 0);
}

TEST_P(IdentitySwitch, WithoutTheSameRecordTheCallGoesToTheBuiltInFunctions) {
    ASSERT_TRUE(m_model->WriteTypeSymbol("ELEMENT", "SwitchIdentity", "TRUE", 0));
    int logged = 0;
    for (const char* element : {"e2", "e42"}) { // document 2 unreadable, 42 missing
        VTL_DB_WD context;
        OnElement(context, element);
        EXPECT_EQ(m_session->DispatchFunction(&context, "NoSuchFunction", nullptr, nullptr), 99)
            << element;
        EXPECT_EQ(m_session->DispatchFunction(&context, "___Return_1", nullptr, nullptr), 1)
            << element;
        EXPECT_EQ(testsupport::LinesWithCode("errlog.err", 3000), ++logged) << element;
        EXPECT_STREQ(context.getFolderName(), "ELEMENT") << element;
    }
    EXPECT_NE(testsupport::ReadFile("errlog.err").find("Exception in switching folder ELEMENT"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Personalities, IdentitySwitch, testing::Values(false, true),
                         selectiontest::PersonalityName);

} // namespace
