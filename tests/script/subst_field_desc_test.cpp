// Field captions and view attributes of the configuration: a field's caption of the record's
// entity type read through the type's super component, its description in place of an empty
// caption, the field name without either, and an attribute of the client view's definition; the
// formats, the contexts that decline and the names too long to look up.
#include "session/views_on_database.h"
#include "subst_record_fixture.h"
#include "support/client_view.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using substtest::RecordSubstitution;

struct Case {
    std::string text;
    std::string want;
};

class FieldDescriptions : public RecordSubstitution {
protected:
    void SetUp() override {
        RecordSubstitution::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The captions belong to a type that DEMO.DRAWING takes as its super component.
        Configure("EntityTypes/BASE.T/GUIFields/TITLE_1", {{"Caption", "Title of #(IDENT)"}});
        Configure("EntityTypes/BASE.T/GUIFields/IDENT_1",
                  {{"Caption", ""}, {"Description", "Ident number"}});
        Configure("EntityTypes/BASE.T/GUIFields/PRICE_1", {{"Remark", "none"}});
        Configure("EntityTypes/BASE.T/GUIFields/NOFIELD_1", {{"Caption", "A caption"}});
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
            CConfigComponent* drawing = testsupport::MakeComponentPath(configuration, "/QEL:vuv",
                                                                       "EntityTypes/DEMO.DRAWING");
            return drawing != nullptr && drawing->SetSuper("/QEL:vuv/EntityTypes/BASE.T", true, 0);
        }));
        ASSERT_TRUE(viewtest::SetViewAttribute(*m_session, "TestView", "Title", "Documents"));
        OnRecord(m_context, "DOCS", "IDENT = 'A1'");
    }

    VTL_DB_WD m_context;
};

INSTANTIATE_TEST_SUITE_P(Personalities, FieldDescriptions, testing::Values(false),
                         selectiontest::PersonalityName);

TEST_P(FieldDescriptions, CaptionsOfTheEntityTypesFields) {
    m_session->GetEnvironment().put("F=TITLE");
    const Case kCases[] = {
        {"#(FieldDesc TITLE)|#(FieldDesc:TITLE:A)|#( fielddesc : $(F) )",
         "Title of A1|TITLE OF A1|Title of A1"},
        {"#(FieldDesc IDENT)|#(FieldDesc PRICE)|#(FieldDesc PRICE :a)", "Ident number|PRICE|price"},
        {"#(FieldDesc NOFIELD)|", "A caption|"},
        // No caption and no field: the call vanishes.
        {"a#(FieldDesc NOSUCH)b#(FieldDesc " + std::string(254, 'X') + ")c", "abc"},
        // Not a field-description call.
        {"a#(FieldDescTITLE)b#FieldDesc TITLE", "ab#FieldDesc TITLE"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text.c_str(), &m_context), c.want) << c.text;
    // Without entity type or without folder the call declines and vanishes.
    VTL_DB_WD untyped;
    untyped.setIFolder(Folder("DEMO_DOCUMENT"));
    VTL_DB_WD bare;
    bare.setCU(m_session.p);
    for (VTL_DB_WD* context : {&untyped, &bare})
        EXPECT_EQ(Normal("a#(FieldDesc TITLE)b", context), "ab");
}

TEST_P(FieldDescriptions, AttributesOfTheClientViewsDefinition) {
    testsupport::ClientView view("TestView", nullptr, nullptr);
    m_context.setIView(&view);
    const Case kCases[] = {
        {"#(GuiViewAttribute Title)|#(GuiViewAttribute:Title: A)", "Documents|DOCUMENTS"},
        // The blank before the colon belongs to the name; a missing attribute takes no format.
        {"a#(GuiViewAttribute Title :A)b#(GuiViewAttribute Width:A)c", "abc"},
        {"a#(GuiViewAttribute " + std::string(256, 'W') + ")b", "ab"},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Normal(c.text.c_str(), &m_context), c.want) << c.text;
    // Without a view, or with a view without name, the call declines and vanishes.
    testsupport::ClientView unnamed("", nullptr, nullptr);
    VTL_DB_WD named;
    named.setCU(m_session.p);
    named.setIView(&unnamed);
    EXPECT_EQ(Normal("a#(GuiViewAttribute Title)b", &named), "ab");
    m_context.setIView(nullptr);
    EXPECT_EQ(Normal("a#(GuiViewAttribute Title)b", &m_context), "ab");
    named.setIView(nullptr);
}

} // namespace
