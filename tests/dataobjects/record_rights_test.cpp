// The record's element rights for the demo user: the owner, group and world parts of RIGHTS,
// the entity type's mask, the office role, the replication fields and the lock; their reading of
// RIGHTS values; SetValue's check of each field against them; Substitute and CheckCondition.
#include "dataobjects/record_buffer.h"

#include "base/kernel_rights.h"
#include "dataobjects/folder_com_fixture.h"
#include "platform/com/code_page.h"
#include "script/evaluate_text.h"
#include "session/application_role.h"
#include "support/log_lines.h"
#include "types/object_rights.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using testsupport::LinesWithCode;

// Right letters' bits (those the tests check).
constexpr LONG R = 0x1, W = 0x2, D = 0x4, C = 0x8, O = 0x10, G = 0x20, L = 0x80;
// Ten bits. The parts of RIGHTS begin at bits 0 (owner), 10 (owner group) and 20 (world), so a
// test shifts the same letters by 10 or 20 to put them into another part.
constexpr LONG kAll = 0x3FF;
// Every right of a record that is not locked.
constexpr LONG kAllUnlocked = kAll & ~L;

CComVariant Text(const char* text) {
    return CComVariant(std::string_view(text));
}

// Record fills the fields through the field objects, not through SetValue, so a test can set up a
// record that the user would have no right to write; Rights then asks for the rights word the
// record works out from those fields.
class RecordRightsTest : public foldercom::LoggedInFolder {
protected:
    // The demo user is in G1 and G2 at the site SITE1. Entity types: RT_OG grants O and G,
    // one type per letter (RT_O ... RT_C) grants that letter alone, QEL.PART grants R, W, D, C.
    void SetUp() override {
        LoggedInFolder::SetUp();
        // The groups, joined by points, and the site are set before LoadGroups, so that the
        // session's groups are these two.
        m_session->GetEnvironment().setForce("ALL_GROUPS=G1.G2");
        m_session->GetEnvironment().setForce("LOCATION=SITE1");
        m_session->LoadGroups();
        const std::pair<const char*, const char*> kTypes[] = {
            {"RT_OG", "+O+G"}, {"RT_O", "+O"}, {"RT_G", "+G"},           {"RT_A", "+A"},
            {"RT_W", "+W"},    {"RT_C", "+C"}, {"QEL.PART", "+R+W+D+C"},
        };
        // Each type gets a structure node of its own, L1 to L7, besides its Rights node, where the
        // letters are granted to G1, a group the user is in.
        int level = 0;
        for (const auto& [type, rights] : kTypes) {
            SetAttributes(std::string("EntityTypes/") + type + "/Rights", {{"G1", rights}});
            SetAttributes("EntityTypesStructure/L" + std::to_string(++level), {{"1", type}});
        }
        // The types are written after the base SetUp, so the object model is built again to take
        // them in.
        RebuildObjectModel();
    }

    // A new record of the demo table with the values, written as the server's own code does.
    CComPtr<CRecordBuffer>
    Record(const std::vector<std::pair<const char16_t*, CComVariant>>& values,
           const char* folderName = "DEMO_DOCUMENT") {
        CComPtr<IRecordBuffer> buffer;
        EXPECT_EQ(Folder(folderName)->CreateBuffer(&buffer), S_OK);
        // QueryInterface with IID_NULL hands out the object itself. The cast from void* holds only
        // because that pointer is a CRecordBuffer*; an interface pointer must not be cast this
        // way.
        void* object = nullptr;
        buffer->QueryInterface(IID_NULL, &object);
        CComPtr<CRecordBuffer> record(static_cast<CRecordBuffer*>(object));
        // put_value changes the field alone: no right is asked for, and a rights word the record
        // already holds stays as it is. An unknown field name fails the test but does not end it.
        for (const auto& [field, value] : values) {
            IWydField* target = record->FindFieldByItem(CComVariant(field));
            EXPECT_NE(target, nullptr);
            if (target != nullptr)
                target->put_value(value);
        }
        return record;
    }

    // The start value of -1 has every bit set and equals no word the tests expect, so a call that
    // leaves the result unset shows up.
    static LONG Rights(IRecordBuffer* record) {
        LONG rights = -1;
        EXPECT_EQ(record->get_ElementRights(&rights), S_OK);
        return rights;
    }
};

// Each case makes a new record under one mode, asks once and then undoes the mode, so that no case
// leans on the one before.
TEST_F(RecordRightsTest, TheRightsWordFollowsEveryStep) {
    // The state of the session while the record is made and asked: nothing special, the office
    // role, kernel rights held, or no object model at all.
    enum class Mode { kPlain, kOffice, kKernel, kNoObjectModel };
    struct Case {
        const char* what;
        const char* owner;
        const char* ownerGroup;
        const char* worldGroup;
        LONG rights;
        const char* type;
        const char* origAt;
        const char* origTo;
        Mode mode;
        LONG want;
    };
    // 0xF shifted to the world part, 0xF00000. Together with O and G from RT_OG (0x30) it gives
    // the 0x3F of the cases below.
    const LONG world = (R | W | D | C) << 20;
    // The parts that apply are joined with the type's letters: the owner's R and W (0x3) and
    // RT_OG's 0x30 make 0x33. A lock cuts this to R and L for anyone but the owner, and to L alone
    // if R was not granted. A record made at another site, or handed on to one, leaves R. A type
    // without rights gives everything but L, even with RIGHTS 0, yet lock and site still cut it.
    // Kernel rights pass over the site and the lock, and L then appears only if RIGHTS has it.
    const Case kCases[] = {
        {"owner in other case", "demo", "", "", R | W, "RT_OG", "", "", Mode::kPlain, 0x33},
        {"world, no world group", "bob", "", "", world, "RT_OG", "", "", Mode::kPlain, 0x3F},
        {"world group without me", "bob", "", "X;Y", world, "RT_OG", "", "", Mode::kPlain, O | G},
        {"world group with me", "bob", "", "Y g2", world, "RT_OG", "", "", Mode::kPlain, 0x3F},
        {"owner group", "bob", "A,G1", "X", (R | W) << 10, "RT_OG", "", "", Mode::kPlain, 0x33},
        {"locked by the owner", "bob", "", "", R | L | (R | W) << 20, "RT_OG", "", "", Mode::kPlain,
         R | L},
        {"locked, read by the owner", "DEMO", "", "", R | W | L, "RT_OG", "", "", Mode::kPlain,
         R | W | L | O | G},
        {"office, engineering type", "bob", "", "", world, "QEL.PART", "", "", Mode::kOffice, R},
        {"office, other type", "bob", "", "", world, "RT_OG", "", "", Mode::kOffice, 0x3F},
        {"made elsewhere", "bob", "", "", world, "RT_OG", "OTHER", "", Mode::kPlain, R},
        {"made here", "bob", "", "", world, "RT_OG", "site1", "", Mode::kPlain, 0x3F},
        {"made here, handed on", "bob", "", "", world, "RT_OG", "SITE1", "SITE2", Mode::kPlain, R},
        {"made here, blank target", "bob", "", "", world, "RT_OG", "SITE1", "  ", Mode::kPlain,
         0x3F},
        {"type without rights", "bob", "", "", 0, "RT_NONE", "", "", Mode::kPlain, kAllUnlocked},
        {"type without rights, world", "bob", "", "", world, "RT_NONE", "", "", Mode::kPlain,
         kAllUnlocked},
        {"type without rights, locked", "bob", "", "", L, "RT_NONE", "", "", Mode::kPlain, L},
        {"type without rights, elsewhere", "bob", "", "", world, "RT_NONE", "OTHER", "",
         Mode::kPlain, R},
        {"kernel rights", "bob", "", "", R | L, "RT_OG", "OTHER", "", Mode::kKernel, kAll},
        {"kernel rights, unlocked", "bob", "", "", R, "RT_OG", "OTHER", "", Mode::kKernel,
         kAllUnlocked},
        {"no object model", "demo", "", "", kAll, "RT_OG", "", "", Mode::kNoObjectModel, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.mode == Mode::kOffice)
            m_session->GetApplicationRole()->Init("vantrel -office");
        // The model goes before Record runs, so the record is made without one as well as asked
        // without one.
        if (c.mode == Mode::kNoObjectModel)
            delete m_session->GetObjectModel();
        // An optional, because the guard has to outlive the if that creates it and must be gone
        // before the next case; reset() below ends it.
        std::optional<KernelRights> kernel;
        if (c.mode == Mode::kKernel)
            kernel.emplace(m_session->GetKernelRightsCounter());
        CComPtr<CRecordBuffer> record = Record({{u"OWNER", Text(c.owner)},
                                                {u"OWNER_GROUP", Text(c.ownerGroup)},
                                                {u"WORLD_GROUP", Text(c.worldGroup)},
                                                {u"RIGHTS", CComVariant(c.rights)},
                                                {u"ENTITY_TYPE", Text(c.type)},
                                                {u"FILE_ORIG_AT", Text(c.origAt)},
                                                {u"FILE_ORIG_TO", Text(c.origTo)}});
        EXPECT_EQ(Rights(record), c.want);
        kernel.reset();
        if (c.mode == Mode::kOffice)
            m_session->GetApplicationRole()->Init("vantrel");
        // The count covers the whole log, so a second case of this mode in the table would need a
        // higher number here.
        if (c.mode == Mode::kNoObjectModel) {
            EXPECT_EQ(LinesWithCode("errlog.err", 13334), 1);
            RebuildObjectModel();
        }
    }
    EXPECT_EQ(static_cast<IRecordBuffer*>(Record({}))->get_ElementRights(nullptr), E_POINTER);
}

// The record keeps the word it worked out. Code 13339 is logged when the word is worked out and
// 13331 when a kept one is given again, so the two counts tell which way an answer came.
TEST_F(RecordRightsTest, ASecondQuestionKeepsTheWordAndTracesItStillValid) {
    m_session->GetEnvironment().exec("_QEL_TEST_=1069");
    CComPtr<CRecordBuffer> record = Record({{u"OWNER", Text("DEMO")},
                                            {u"RIGHTS", CComVariant(LONG(R))},
                                            {u"ENTITY_TYPE", Text("RT_OG")}});
    EXPECT_EQ(Rights(record), R | O | G);
    EXPECT_EQ(LinesWithCode("errlog.err", 13331), 0);
    EXPECT_EQ(LinesWithCode("errlog.err", 13339), 1);
    // A change behind the record's back is not seen until a rights field changes.
    IWydField* rights = record->FindFieldByItem(CComVariant(u"RIGHTS"));
    // Worked out afresh, R and W would give 0x33; the kept word stays 0x31, since a write to the
    // field object does not reach the record. SetValue does, as
    // ARightsFieldWrittenChangesTheRightsWord checks.
    rights->put_value(CComVariant(LONG(R | W)));
    EXPECT_EQ(Rights(record), R | O | G);
    EXPECT_EQ(LinesWithCode("errlog.err", 13331), 1);
    EXPECT_EQ(LinesWithCode("errlog.err", 13339), 1);
    EXPECT_EQ(LinesWithCode("errlog.err", 13333), 7);
    // The type's part is held apart from the word: O and G only, without the owner's R.
    ASSERT_NE(record->GetEntityTypeRights(), nullptr);
    EXPECT_EQ(record->GetEntityTypeRights()->GetUserRights(), static_cast<std::uint32_t>(O | G));
}

TEST_F(RecordRightsTest, GroupListsAndRightsValuesAsStored) {
    struct GroupCase {
        const char* groups;
        LONG want;
    };
    // Comma, point, semicolon and blanks all separate names, and letter case does not count. Names
    // are compared whole: G12 is not G1, so the group part (0xC00, R and W) is left out and only O
    // and G remain.
    const GroupCase kGroups[] = {
        {"A,G1", 0x33},  {"A.G1", 0x33}, {"A;G1", 0x33},
        {"A  g1", 0x33}, {"A,B", O | G}, {"G12", O | G},
    };
    for (const GroupCase& c : kGroups) {
        SCOPED_TRACE(c.groups);
        CComPtr<CRecordBuffer> record = Record({{u"OWNER", Text("bob")},
                                                {u"OWNER_GROUP", Text(c.groups)},
                                                {u"RIGHTS", CComVariant(LONG((R | W) << 10))},
                                                {u"ENTITY_TYPE", Text("RT_OG")}});
        EXPECT_EQ(Rights(record), c.want);
    }

    CComVariant null;
    null.vt = VT_NULL;
    // The type is set by hand to get a 16-bit value. Its sign is carried into the upper half:
    // -32768 becomes 0xFFFF8000, not 0x8000.
    CComVariant negative;
    negative.vt = VT_I2;
    negative.iVal = -32768;
    struct ValueCase {
        const char* what;
        CComVariant value;
        std::uint32_t want;
    };
    // A text is read up to its first character that is not part of the number. One whose size does
    // not fit 32 bits gives 0 instead of wrapping: 4294967297 and -4294967295 would both wrap to
    // 1, which is R. A double is not converted, so 3.0 gives 0 too.
    const ValueCase kValues[] = {
        {"leading digits", Text("12abc"), 12},
        {"blanks and sign", Text(" -1"), 0xFFFFFFFF},
        {"no digits", Text("abc"), 0},
        {"largest word", Text("4294967295"), 0xFFFFFFFF},
        {"beyond 32 bits", Text("4294967297"), 0},
        {"below 32 bits", Text("-4294967295"), 0},
        {"empty", Text(""), 0},
        {"null", null, 0},
        {"16-bit negative", negative, 0xFFFF8000},
        {"32-bit", CComVariant(LONG(0x7FFFFFFF)), 0x7FFFFFFF},
        {"another type", CComVariant(3.0), 0},
    };
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CRecordBuffer::RightsNumber(c.value), c.want);
    }
    // A RIGHTS text beyond 32 bits grants what a record without rights grants, never the rights
    // of its low bits.
    CComPtr<CRecordBuffer> longer = Record({{u"OWNER", Text("DEMO")},
                                            {u"RIGHTS", Text("4294967297")},
                                            {u"ENTITY_TYPE", Text("RT_OG")}});
    CComPtr<CRecordBuffer> none =
        Record({{u"OWNER", Text("DEMO")}, {u"RIGHTS", Text("0")}, {u"ENTITY_TYPE", Text("RT_OG")}});
    EXPECT_EQ(Rights(longer), Rights(none));
    // Bits above the three parts change nothing; the owner part is the low ten bits.
    CComPtr<CRecordBuffer> high = Record({{u"OWNER", Text("DEMO")},
                                          {u"RIGHTS", CComVariant(LONG(0x70000000 | R))},
                                          {u"ENTITY_TYPE", Text("RT_OG")}});
    EXPECT_EQ(Rights(high), R | O | G);
}

// The records have no owner and no RIGHTS, and each type grants one letter, so a pass or a refusal
// names the letter a field needs: A for RIGHTS, G for both group fields, O for OWNER, W for the
// others, or C while the record has no key.
TEST_F(RecordRightsTest, SetValueWantsTheFieldsRight) {
    struct Case {
        const char* type;
        const char16_t* field;
        HRESULT want;
    };
    const Case kCases[] = {
        {"RT_A", u"RIGHTS", S_OK},
        {"RT_W", u"RIGHTS", E_ACCESSDENIED},
        {"RT_G", u"OWNER_GROUP", S_OK},
        {"RT_G", u"WORLD_GROUP", S_OK},
        {"RT_O", u"OWNER_GROUP", E_ACCESSDENIED},
        {"RT_O", u"OWNER", S_OK},
        {"RT_W", u"OWNER", E_ACCESSDENIED},
        {"RT_W", u"TITLE", S_OK},
        {"RT_C", u"TITLE", S_OK}, // no key yet
        {"RT_O", u"TITLE", E_ACCESSDENIED},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.type) + " " + platform::com::WideToAnsi(c.field));
        CComPtr<CRecordBuffer> record = Record({{u"ENTITY_TYPE", Text(c.type)}});
        EXPECT_EQ(record->SetValue(CComVariant(c.field), Text("1")), c.want);
        // Record wrote only ENTITY_TYPE, so the flag of the tested field can come from SetValue
        // alone: a refused value must not mark the field as changed.
        short modified = 0;
        record->get_ModifiedFlag(CComVariant(c.field), &modified);
        EXPECT_EQ(modified != 0, c.want == S_OK);
    }

    // C alone fills a new record until its key is complete.
    CComPtr<CRecordBuffer> created = Record({{u"ENTITY_TYPE", Text("RT_C")}});
    EXPECT_EQ(created->SetValue(CComVariant(u"QELKEY"), CComVariant(4711.0)), S_OK);
    EXPECT_EQ(created->SetValue(CComVariant(u"TITLE"), Text("late")), E_ACCESSDENIED);

    // A refusal is traced with the session's test mask.
    m_session->GetEnvironment().exec("_QEL_TEST_=45");
    // Counted first, because the log may already hold refusals from the calls above.
    const int before = LinesWithCode("errlog.err", 2051);
    EXPECT_EQ(created->SetValue(CComVariant(u"TITLE"), Text("late")), E_ACCESSDENIED);
    EXPECT_EQ(LinesWithCode("errlog.err", 2051), before + 1);

    // A column named in other letter case is guarded like OWNER.
    Run("CREATE TABLE OWNED (QELKEY DECIMAL(18,5) NOT NULL PRIMARY KEY, Owner VARCHAR(30), "
        "ENTITY_TYPE VARCHAR(40), NOTE VARCHAR(20))");
    CComPtr<CRecordBuffer> owned = Record({{u"ENTITY_TYPE", Text("RT_W")}}, "OWNED");
    EXPECT_EQ(owned->SetValue(CComVariant(u"Owner"), Text("bob")), E_ACCESSDENIED);
    // The same record and the same W: the refusal above therefore comes from the column, not from
    // the record.
    EXPECT_EQ(owned->SetValue(CComVariant(u"NOTE"), Text("x")), S_OK);
}

TEST_F(RecordRightsTest, ARightsFieldWrittenChangesTheRightsWord) {
    struct Case {
        const char16_t* field;
        CComVariant value;
        LONG want;
    };
    // Before each change the demo user owns the record: R as owner, D from the world part, O
    // and G from the type.
    const Case kCases[] = {
        {u"OWNER", Text("bob"), D | O | G},
        {u"OWNER_GROUP", Text("G2"), R | W | D | O | G},
        {u"WORLD_GROUP", Text("X"), R | O | G},
        {u"RIGHTS", CComVariant(LONG(R | W | D)), R | W | D | O | G},
        {u"ENTITY_TYPE", Text("RT_NONE"), kAllUnlocked},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.field));
        CComPtr<CRecordBuffer> record =
            Record({{u"OWNER", Text("DEMO")},
                    {u"RIGHTS", CComVariant(LONG(R | (R | W) << 10 | D << 20))},
                    {u"ENTITY_TYPE", Text("RT_OG")}});
        // This first question is needed: it makes the record keep a word, without which the second
        // one could not show that SetValue drops it.
        EXPECT_EQ(Rights(record), R | D | O | G);
        {
            // The right to change the field is not the question here.
            const KernelRights kernel(m_session->GetKernelRightsCounter());
            EXPECT_EQ(record->SetValue(CComVariant(c.field), c.value), S_OK);
        }
        // Asked after the guard's block has closed. With kernel rights still held, the answer
        // would be everything but L, whatever the fields say.
        EXPECT_EQ(Rights(record), c.want);
    }
}

TEST_F(RecordRightsTest, ConditionsAndSubstitutionsRunOnTheRecord) {
    CComPtr<CRecordBuffer> record = Record({{u"TITLE", Text("Pump")}});
    VARIANT_BOOL value = VARIANT_TRUE;
    // The condition runs through ___ChkCondition with the record as the context's record: only
    // there does the record's field exist. A condition that is neither true nor false (a syntax
    // error) gives no truth value.
    struct Case {
        const char16_t* name;
        HRESULT hr;
        VARIANT_BOOL value;
    };
    const Case kCases[] = {
        {u"fieldexist(\"TITLE\")", S_OK, VARIANT_TRUE},
        {u"fieldexist(\"NO_SUCH_FIELD\")", S_OK, VARIANT_FALSE},
        {u"(1 == 1", E_FAIL, VARIANT_FALSE},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(platform::com::WideToAnsi(c.name));
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the check below also proves
        // that the result is written when the call fails.
        value = 7;
        EXPECT_EQ(record->CheckCondition(CComBSTR(c.name), &value), c.hr);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(record->CheckCondition(CComBSTR(u"yes"), nullptr), E_POINTER);

    // Substitute hands back a text, never null, and frees a text passed in and out.
    BSTR text = SysAllocString(u"plain");
    // The same string goes in and its variable takes the result, so the old text may be freed only
    // after it has been read. The caller owns what comes back.
    EXPECT_EQ(record->Substitute(text, &text), S_OK);
    EXPECT_EQ(platform::com::BstrToAnsi(text), "plain");
    SysFreeString(text);
    BSTR empty = nullptr;
    EXPECT_EQ(record->Substitute(nullptr, &empty), S_OK);
    // Checked on its own, because SysStringLen gives 0 for a null BSTR as well and would not tell
    // the two apart.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

// The script functions are evaluated on a context that holds the record, next to the context's own
// rights word, to show which of them follow the word and which the user id or the origin field.
TEST_F(RecordRightsTest, ScriptContextsAskTheRecordsRights) {
    struct Case {
        const char* what;
        const char* owner;
        LONG rights;
        const char* origTo;
        int elementRights;
        const char* locked;
        const char* mine;
        const char* transfering;
    };
    // A lock without world rights leaves L alone. The word stays L for USERID BOB too, though bob
    // is the owner: only mylock() follows that variable here. The record handed on keeps 0x33
    // because its FILE_ORIG_AT is not set.
    const Case kCases[] = {
        {"open", "bob", (R | W) << 20, "", 0x33, "FALSE", "FALSE", "FALSE"},
        {"locked by bob", "bob", R | L, "", L, "TRUE", "FALSE", "FALSE"},
        {"locked by me", "bob", R | L, "", L, "TRUE", "TRUE", "FALSE"},
        {"handed on", "bob", (R | W) << 20, "SITE2", 0x33, "FALSE", "FALSE", "TRUE"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const bool mine = std::string(c.what) == "locked by me";
        // Set in every turn, so that BOB does not stay in force for the case after "locked by me".
        m_session->GetEnvironment().putReadonly(mine ? "USERID=BOB" : "USERID=DEMO");
        CComPtr<CRecordBuffer> record = Record({{u"OWNER", Text(c.owner)},
                                                {u"RIGHTS", CComVariant(c.rights)},
                                                {u"ENTITY_TYPE", Text("RT_OG")},
                                                {u"FILE_ORIG_TO", Text(c.origTo)}});
        VTL_DB_WD context;
        context.setIRecordBuffer(record);
        EXPECT_EQ(context.getElementRights(), c.elementRights);
        EXPECT_EQ(scripttest::Evaluate(&context, "islocked()").value, c.locked);
        EXPECT_EQ(scripttest::Evaluate(&context, "mylock()").value, c.mine);
        EXPECT_EQ(scripttest::Evaluate(&context, "isReplTransfering()").value, c.transfering);
    }
    // A context without a record has no origin field to ask, and the answer is FALSE rather than
    // an error.
    VTL_DB_WD empty;
    EXPECT_EQ(scripttest::Evaluate(&empty, "isReplTransfering()").value, "FALSE");
}

} // namespace
