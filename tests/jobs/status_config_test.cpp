// The status model: the built-in table and its start statuses by entity type, the dumps of two
// models byte for byte, the current status of blank, padded, unknown and long keys, and the
// selection of the transitions that apply to a record (origin and lock tests, conditions, the
// capacity of a list, the id filters).
#include "jobs/change_status_def_list.h"
#include "jobs/status_config.h"
#include "session/demo_session_on_database.h"
#include "status_dump_expected.h"
#include "status_record_double.h"
#include "support/record_object.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using statustest::Fields;
using statustest::StatusRecord;

// The keys of the model's statuses, joined by blanks.
std::string StatusKeys(const StatusConfig& model) {
    std::string keys;
    // The separator goes in front of every key but the first, so the text has no blank at either
    // end and can be compared whole.
    for (int i = 0; i < model.CountStatuses(); ++i)
        keys += (i == 0 ? "" : " ") + model.GetStatusAt(i).GetKey();
    return keys;
}

TEST(StatusModel, TheBuiltInTableHoldsFourteenStatusesFiveJobStatusesAnd31Transitions) {
    // A null session is enough here: Build then has no configuration to read and fills the model
    // from the built-in table. The 14 statuses and the 5 job statuses together give the 19 keys
    // expected below.
    StatusConfig model(nullptr);
    model.Build();
    EXPECT_EQ(StatusKeys(model), "00001 00002 00003 00004 00005 00203 00301 00303 00401 00402 "
                                 "00403 EXP01 EXP04 00006 Job01 Job02 Job03 Job04 Job05");
    EXPECT_EQ(model.CountChanges(), 31);
    // 40 slots leave room beyond the 31 transitions, and the null fill shows which slots a call
    // has written.
    std::vector<const ChangeStatusDef*> all(40, nullptr);
    // With a capacity of 2 only slots 0 and 1 may be written, while the result still counts all
    // 31. A caller can thus learn the size it needs, and slot 2 has to stay null.
    EXPECT_EQ(model.CopyChanges(all.data(), 2), 31) << "the number of all, however many fit";
    EXPECT_EQ(all[2], nullptr);
    ASSERT_EQ(model.CopyChanges(all.data(), 40), 31);
    // Indices start at 0 but the dump numbers its entries from 1, so all[16] is entry 17 of
    // kBuiltInDump and all[27] is entry 28, the import from EXP01 to 00001.
    EXPECT_EQ(all[16]->GetSourceKey() + "->" + all[16]->GetTargetKey(), "00003->00004");
    EXPECT_STREQ(
        all[16]->GetCondition(3),
        "chkref(\"db=Folder_xref_Parent_EngineeringDocument X_CHILD_QELKEY=#(QELKEY) AND "
        "X_RELATIONSHIP_ID='QEL.XREF.DOC.ENG' AND STATUSKEY='00003'\",\"TRUE\",\"FALSE\")");
    EXPECT_TRUE(all[27]->IsBackward() && all[27]->IsImport());
    EXPECT_FALSE(model.FindStatus("00303")->GetKeepLock());
    // The OnChangeRights of 00303 name only DefaultRights=+W+D. The two bits give 6, and 6 << 20
    // is 0x600000; the equality also shows that no owner or group bit is granted.
    EXPECT_EQ(model.FindStatus("00303")->GetOnChangeRights().GetGranted(), (0x2u | 0x4u) << 20);
}

// The dump of the model written at a fixed time, in UTC.
std::string DumpOf(const StatusConfig& model) {
    // The dump's first line is a readable time, so the zone must be fixed before Dump runs;
    // elsewhere 1231925293 would not print as 09:28:13. The setting holds for the whole process
    // and is not put back.
    setenv("TZ", "UTC", 1);
    tzset();
    std::FILE* file = std::fopen("model.dmp", "w");
    model.Dump(file, 1231925293);
    // Closing flushes the buffered text. Reading the file back before this could return only part
    // of the dump.
    std::fclose(file);
    return testsupport::ReadFile("model.dmp");
}

TEST(StatusModel, DumpsMatchTheirExpectedFiles) {
    StatusConfig builtIn(nullptr);
    // LoadDefaults fills the table directly, without Build, and gives the same 19 statuses and 31
    // transitions.
    builtIn.LoadDefaults();
    EXPECT_EQ(DumpOf(builtIn), statustest::kBuiltInDump);

    StatusConfig two(nullptr);
    // AddStatus takes over the new status and returns a reference to it, through which the test
    // goes on setting attributes.
    StatusDef& work = two.AddStatus(std::make_unique<StatusDef>(nullptr, "00001"));
    work.SetNameText("In work");
    work.SetDefault("TRUE");
    // The lock flag has no line in the expected dump, so a change to it cannot be noticed by
    // comparing dumps.
    work.SetKeepLock(true);
    StatusDef& released = two.AddStatus(std::make_unique<StatusDef>(nullptr, "00003"));
    released.SetNameText("#TxSTAT003");
    released.SetIcon("rel.ico");
    released.SetOnEnter("Enter x");
    released.SetOnChange("Leave");
    released.SetRights().Parse("Owner=boss Group=ENG OwnerRights=-W-D DefaultRights=+R", nullptr);
    // The short word World is read here but written back as "WorldGroup=ALL", so the dump does not
    // repeat the parsed text letter for letter.
    released.OnChangeRights().Parse("World=ALL", nullptr);
    const std::string dump = DumpOf(two);
    EXPECT_EQ(dump, statustest::kWithoutChangesDump);
    // The last 26 characters are a line break, 23 dashes, a line break and the 0 for no
    // transitions. Nothing follows the 0, not even a line break.
    EXPECT_EQ(dump.substr(dump.size() - 26), "\n-----------------------\n0");
}

// A model of statuses (key, Default) without session.
std::unique_ptr<StatusConfig>
Statuses(const std::vector<std::pair<const char*, const char*>>& rows) {
    auto model = std::make_unique<StatusConfig>(nullptr);
    for (const auto& [key, condition] : rows)
        model->AddStatus(std::make_unique<StatusDef>(nullptr, key)).SetDefault(condition);
    return model;
}

TEST(StatusModel, TheCurrentStatusOfBlankPaddedUnknownAndLongKeys) {
    // Only 00002 has a condition that holds, so it is the start status, and each case below that
    // expects "00002" for another key has fallen back to it.
    const std::unique_ptr<StatusConfig> model =
        Statuses({{"00001", "FALSE"}, {"00002", "TRUE"}, {"EXP01", ""}});
    // 205 characters that begin with a whole status key. The record's key may be longer than the
    // status key it matches, but not shorter: "0000" does not find 00001.
    const std::string longKey = "00001" + std::string(200, 'x');
    // A key of nullopt stands for a null field. Blanks behind the key and differences of case do
    // not matter, but blanks in front do: "  00001" is unknown and gives the start status.
    struct Case {
        std::optional<std::string> key;
        const char* current;
    } const kCases[] = {
        {std::nullopt, "00002"},
        {"", "00002"},
        {"   ", "00002"},
        {"00001", "00001"},
        {"00001    ", "00001"},
        {"0000", "00002"},
        {"  00001", "00002"},
        {"NOSUCH", "00002"},
        {"exp01", "EXP01"},
        {longKey, "00001"},
        {std::string(250, 'y'), "00002"},
    };
    for (const Case& c : kCases) {
        StatusRecord record(nullptr, {{"NAME", "x"}, {"STATUSKEY", c.key}});
        EXPECT_EQ(model->GetCurrentStatusKey(&record.context), c.current)
            << c.key.value_or("(null)");
    }
    // A record that lacks the field altogether is treated like one whose field is empty, while no
    // record at all gives an empty text instead of the start status.
    StatusRecord withoutField(nullptr, {{"NAME", "x"}});
    EXPECT_EQ(model->GetCurrentStatusKey(&withoutField.context), "00002");
    EXPECT_EQ(model->GetCurrentStatusKey(nullptr), "");
    // No condition holds: the first status; no status at all: nothing.
    const std::unique_ptr<StatusConfig> none = Statuses({{"A", "FALSE"}, {"B", ""}});
    // The empty condition of B does not count as one that holds, or B would be the answer here.
    EXPECT_STREQ(none->GetStartStatusKey(&withoutField.context), "A");
    EXPECT_STREQ(Statuses({})->GetStartStatusKey(&withoutField.context), "");
}

// A logged-in session of the demo user on a database without the demo configuration.
class StatusModelOnDatabase : public logintest::DemoSessionOnDatabase {
protected:
    // Naming LoginOnDatabase::SetUp passes over any SetUp of the direct base class. The login
    // comes second because it works on what that call has prepared.
    void SetUp() override {
        LoginOnDatabase::SetUp();
        LogInDemo();
    }
    void Configure(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& attributes) {
        // A failed ASSERT leaves only this helper, not the test that called it; the path in the
        // message tells which component could not be set.
        ASSERT_TRUE(testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            return testsupport::SetComponentAttributes(configuration, "/QEL:vuv", path, attributes);
        })) << path;
    }
};

TEST_F(StatusModelOnDatabase, TheBuiltInStartStatusesFollowTheEntityType) {
    // QEL.DOC.ENG.STD derives from QEL.DOC.ENG; QEL.VUV names the start status Job03.
    for (const char* type :
         {"QEL.DOC.ENG", "QEL.DOC.ENG.STD", "QEL.DOC.OFF", "QEL.VUV", "QEL.JOBSERVER"})
        Configure(std::string("EntityTypes/") + type, {});
    // Job03 has no start condition in the built-in table, so the type's wish is granted, although
    // the condition of 00401 would hold for QEL.VUV. The 00203 named for QEL.DOC.OFF in the next
    // line is tied to QEL.DOC.ENG.STD; that condition fails and 00301 is found by its own.
    Configure("EntityTypes/QEL.VUV", {{"StartStatus", "Job03"}});
    Configure("EntityTypes/QEL.DOC.OFF", {{"StartStatus", "00203"}});
    Configure("EntityTypesStructure/Eng", {{"1", "QEL.DOC.ENG"}, {"2", "QEL.DOC.ENG.STD"}});
    Configure("EntityTypesStructure/Off", {{"1", "QEL.DOC.OFF"}});
    Configure("EntityTypesStructure/Vuv", {{"1", "QEL.VUV"}});
    Configure("EntityTypesStructure/Jobs", {{"1", "QEL.JOBSERVER"}});
    // The object model is replaced only after all types and their structure are configured, so the
    // isEtype conditions are answered by a model made from the finished configuration. The old one
    // goes first, since the new one takes its place in the session.
    delete m_session->GetObjectModel();
    new CObjectModel(m_session.p); // registers itself with the session, which owns it
    StatusConfig model(m_session.p);
    model.Build();
    ASSERT_EQ(model.CountChanges(), 31) << "the configuration's Status component is empty";
    struct Case {
        const char* type;
        std::optional<std::string> key;
        const char* start;
    } const kCases[] = {
        {"QEL.DOC.ENG", std::nullopt, "00001"},
        {"QEL.DOC.ENG.STD", std::nullopt, "00203"},
        // The record's own status counts when it qualifies as a start status.
        {"QEL.DOC.ENG.STD", "00203 ", "00203"},
        {"QEL.DOC.ENG", "00002", "00001"},
        // The type's StartStatus counts when the status has no condition or it holds.
        {"QEL.DOC.OFF", std::nullopt, "00301"},
        {"QEL.VUV", std::nullopt, "Job03"},
        {"QEL.JOBSERVER", std::nullopt, "Job01"},
        {"OTHER.TYPE", std::nullopt, "00001"},
    };
    // For example, QEL.DOC.ENG with the key 00002 gives 00001, because the condition of 00002 is
    // FALSE and does not qualify it. OTHER.TYPE meets no condition and gets the first status of
    // the table, again 00001.
    for (const Case& c : kCases) {
        StatusRecord record(m_session.p, {{"STATUSKEY", c.key}}, c.type);
        EXPECT_STREQ(model.GetStartStatusKey(&record.context), c.start) << c.type;
    }
}

// The ids of the transitions that apply to the record from "00001", joined by blanks.
std::string Applying(StatusConfig& model, StatusRecord& record) {
    ChangeStatusDefList list(&record.context, model, "00001");
    // Filter 0 asks for the ids of all entries. A list that has no text at all is turned into an
    // empty one, so callers compare with "" when nothing applies.
    return list.GetIdsText(0).value_or("");
}

TEST_F(StatusModelOnDatabase, TheOriginAndTheLockOfTheRecordDecideFirst) {
    // The site the session runs at, against which FILE_ORIG_AT and FILE_ORIG_TO of the records are
    // compared.
    m_session->GetEnvironment().put("LOCATION=HERE");
    StatusConfig model(m_session.p);
    // The id is read from the stored transition after AddChange. The transition has no conditions,
    // so only origin and lock can keep it from applying.
    const std::string id = std::to_string(
        model.AddChange(std::make_unique<ChangeStatusDef>(m_session.p, "00001", "00002")).GetId());
    // The bit in the record's rights that marks it as locked. Ownership by another user blocks a
    // transition only together with this bit; with rights 0x3 the transition still applies.
    constexpr LONG kLocked = 0x80;
    struct Case {
        const char* what;
        Fields fields;
        LONG rights;
        std::string ids;
    } const kCases[] = {
        {"no site", {{"FILE_ORIG_AT", std::nullopt}}, 0, id},
        {"blanks only", {{"FILE_ORIG_AT", "   "}, {"FILE_ORIG_TO", std::nullopt}}, 0, id},
        {"this site", {{"FILE_ORIG_AT", " here "}, {"FILE_ORIG_TO", ""}}, 0, id},
        {"another site", {{"FILE_ORIG_AT", "THERE"}}, 0, ""},
        {"passed on", {{"FILE_ORIG_AT", "HERE"}, {"FILE_ORIG_TO", "THERE"}}, 0, ""},
        {"locked by another user", {{"OWNER", "ANNA"}}, kLocked, ""},
        {"locked by the user", {{"OWNER", "demo"}}, kLocked, id},
        {"owned by another user", {{"OWNER", "ANNA"}}, 0x3, id},
    };
    // The site is compared without outer blanks and case, so " here " matches HERE. A record
    // passed on to THERE is refused although it came from this site.
    for (const Case& c : kCases) {
        StatusRecord record(m_session.p, c.fields, "ANY.TYPE", c.rights);
        EXPECT_EQ(Applying(model, record), c.ids) << c.what;
    }
}

TEST_F(StatusModelOnDatabase, EveryConditionMustGiveExactlyOne) {
    StatusConfig model(m_session.p);
    struct Row {
        const char* source;
        std::vector<const char*> conditions;
        bool applies;
    } const kRows[] = {
        {"00001", {}, true},
        {"00001", {"TRUE", "eq(\"a\",\"a\")"}, true},
        {"00001", {"TRUE", "FALSE"}, false},
        {"00001", {"(("}, false},
        {"00001", {"TRUE", "unknownFunction()"}, false},
        {"00002", {}, false},
        // The record's key begins with the source key (case ignored).
        {"0000", {}, true},
        {"", {}, false},
    };
    std::string want;
    // All rows go into one model, and the wanted ids are gathered in the order of adding, which is
    // also the order of the result. The first, the second and the "0000" row apply; a condition
    // that cannot be evaluated, such as "((", counts as not met.
    for (const Row& row : kRows) {
        ChangeStatusDef& change =
            model.AddChange(std::make_unique<ChangeStatusDef>(m_session.p, row.source, "00009"));
        for (const char* condition : row.conditions)
            change.AddCondition(condition);
        if (row.applies)
            want += (want.empty() ? "" : " ") + std::to_string(change.GetId());
    }
    StatusRecord record(m_session.p, {{"STATUSKEY", "00001"}}, "ANY.TYPE");
    EXPECT_EQ(Applying(model, record), want);
    EXPECT_EQ(model.SelectChanges(nullptr, "00001", nullptr, 0), 0) << "no record";
    const ChangeStatusDef* array[1] = {};
    // The array has room for one entry, so the 0 comes from the blank source key and not from a
    // lack of space.
    EXPECT_EQ(model.SelectChanges(&record.context, "  ", array, 1), 0) << "no source key";
}

TEST_F(StatusModelOnDatabase, AListHoldsTheFirst128AndItsIdsByFilter) {
    StatusConfig model(m_session.p);
    std::vector<std::uint32_t> ids;
    // Two more transitions than a list can hold, all from 00001 and without conditions, so that
    // only the capacity limits the selection. Just the one at index 1 is marked as import.
    for (int i = 0; i < 130; ++i) {
        ChangeStatusDef& change = model.AddChange(
            std::make_unique<ChangeStatusDef>(m_session.p, "00001", "T" + std::to_string(i)));
        change.SetImport(i == 1);
        ids.push_back(change.GetId());
    }
    StatusRecord record(m_session.p, {}, "ANY.TYPE");
    ChangeStatusDefList list(&record.context, model, "00001");
    ASSERT_EQ(list.Count(), 128);
    // Seek makes entry 127 the current one, and GetTargetKey then answers for it. T127 is the
    // 128th transition, so T128 and T129 were left out and the order of adding was kept.
    EXPECT_EQ(list.Seek(127), 127);
    EXPECT_STREQ(list.GetTargetKey(), "T127");
    EXPECT_EQ(list.GetIdsText(-1), "") << "no backward entry: an empty text, not none";
    // Filter 2 picks the import entries, here one id without a separator.
    EXPECT_EQ(list.GetIdsText(2), std::to_string(ids[1]));
    // Only the start of the long text is compared: the first id and the blank behind it, which
    // shows that further ids follow.
    EXPECT_EQ(list.GetIdsText(1)->substr(0, std::to_string(ids[0]).size() + 1),
              std::to_string(ids[0]) + " ");
    // A filter number without a meaning selects nothing and gives an empty text.
    EXPECT_EQ(list.GetIdsText(7), "");
}

TEST_F(StatusModelOnDatabase, TheReleasedParentsOfADrawingAreFoundThroughTheirView) {
    // The fourth condition of the built-in transition from 00003 back to 00004.
    StatusConfig model(nullptr);
    // The model needs no session because only the text of the condition is taken from it; the
    // evaluation below uses a context with a session.
    model.LoadDefaults();
    std::vector<const ChangeStatusDef*> all(31, nullptr);
    model.CopyChanges(all.data(), 31);
    const std::string condition = all[16]->GetCondition(3);
    // Part 12 lies in the released assembly 11, part 14 in the assembly 13 in work.
    for (const char* row :
         {"11, 'QEL.DOC.ENG', 'Assembly', '00003'", "12, 'QEL.DOC.ENG', 'Part', '00003'",
          "13, 'QEL.DOC.ENG', 'Assembly', '00001'", "14, 'QEL.DOC.ENG', 'Part', '00003'"})
        Run(std::string("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, STATUSKEY) VALUES (") +
            row + ")");
    for (const char* row : {"21, 11, 12, 'QEL.XREF.DOC.ENG'", "22, 13, 14, 'QEL.XREF.DOC.ENG'"})
        Run(std::string("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, "
                        "RELATIONSHIP_ID) VALUES (") +
            row + ")");
    // Evaluates the condition for one stored part. The record supplies the value for #(QELKEY),
    // and the context needs the session as well, since chkref looks up the view in the database.
    const auto holds = [&](int key) {
        CComPtr<IRecordBuffer> child =
            testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), key);
        EXPECT_NE(child, nullptr);
        VTL_DB_WD context;
        context.setCU(m_session.p);
        context.setIRecordBuffer(child);
        return wd_checkcond(&context, condition.c_str());
    };
    // For 12 the view leads over reference 21 to parent 11 with status 00003, so chkref gives
    // TRUE. For 14 it leads to parent 13 with status 00001 and gives FALSE. Both parts are
    // themselves in 00003, so only the parent's status can make the difference.
    EXPECT_EQ(holds(12), 1);
    EXPECT_EQ(holds(14), 0);
}

} // namespace
