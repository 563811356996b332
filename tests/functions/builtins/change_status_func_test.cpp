// "___ChangeStatus" on elements of the demo folder: the choice by options, target, preset id or
// dialog, the result variables and the session variables of a running change, the nesting
// counter, the messages of a failing change, the refusals with their texts, the unknown option
// words and the status trace.
#include "base/heap_text.h"
#include "change_status_support.h"
#include "jobs/status.h"
#include "jobs/status_record_double.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using changestatustest::ChangeStatusOnDatabase;
using frameworktest::ProbeFunc;
using testsupport::LogMessages;

// Each test judges a call by the traces it leaves: the return value, the status another client
// reads from the database, the session's environment variables, and the dialogs and messages the
// client recorded. Call() fetches the element's record anew, so an UPDATE through Run() reaches
// the next call. ScriptNumber() must queue the dialog's answer before the call that asks for it,
// and probe functions entered as a transition's Command or Command2 let a test act in the middle
// of a change.
class ChangeStatusFunc : public ChangeStatusOnDatabase {};

TEST_F(ChangeStatusFunc, ChoosesByOptionsTargetsAndTheDialog) {
    // From "00001" the transitions lead to 00003, 00041 and 00042, in this order.
    struct Case {
        const char* argument;
        std::optional<LONG> answer; // the dialog's answer, when one is expected
        // 0 means the change was made, -10 that no transition was chosen, -20 that the dialog was
        // answered with -1. A "-sele" call returns the place of its choice counted from 1, so
        // 00042, third in the list, gives 3.
        int result;
        const char* status; // afterwards
        LONG start = 0;     // the dialog's start entry
        // Whether the module preselected that entry (the first fitting one), or only starts the
        // list there (none fits).
        bool preselected = false;
    } const kCases[] = {
        {"-auto", 1, 0, "00041"},
        {"-silent 0004", std::nullopt, 0, "00041"},
        {"0004", 2, 0, "00042", 1, true},
        {"000", 1, 0, "00041", 0, true}, // the first fitting entry is the list's first
        {"00042", std::nullopt, 0, "00042"},
        {"-next:\"00042\"", std::nullopt, 0, "00042"},
        {"-NEXT=00003", std::nullopt, 0, "00003"},
        {"00009 -next:00003", std::nullopt, 0, "00003"},
        {"-auto 00009", std::nullopt, -10, "00001"},
        {"00009", 0, 0, "00003"},
        {"", -1, -20, "00001"},
        {"  ", 2, 0, "00042"},
        {"-sele:CHOSEN 00042", std::nullopt, 3, "00001"},
    };
    // Traced for "0004": it fits 00041 and 00042, so the dialog starts at entry 1, and the answer
    // 2, counted from 0, picks 00042. With "-silent" the same word takes the first fit, 00041,
    // unasked. "00009" fits nothing: the dialog then starts at entry 0, or with "-auto" the call
    // ends in -10.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.argument);
        // The rows before may have moved the element, and the expected lists and results hold only
        // from 00001.
        Run("UPDATE ELEMENT SET STATUSKEY = '00001' WHERE QELKEY = 5001");
        m_client->ClearCalls();
        if (c.answer)
            m_client->ScriptNumber("Choice", *c.answer);
        EXPECT_EQ(Call(c.argument), c.result);
        EXPECT_EQ(StoredStatus(), c.status);
        const auto dialogs = m_client->CallsOf("Choice");
        // A row without an answer must not open a dialog at all; the assertion also guards the
        // indexing below.
        ASSERT_EQ(dialogs.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            // Each entry is the target status and the transition's name on its own line, and one
            // more line break closes the list.
            EXPECT_EQ(dialogs[0].args[0], "00003 Release\n00041 To 41\n00042 To 42\n\n");
            EXPECT_EQ(dialogs[0].args[3], std::to_string(c.start));
            EXPECT_EQ(dialogs[0].args[4], c.preselected ? "-1" : "0");
        }
    }
    // Left by the last row: "-sele" stored its choice under the given name while the element
    // stayed in 00001.
    EXPECT_EQ(m_session->GetEnvString("CHOSEN"), "00042");
    // Unknown words are logged under this number, so none of the spellings above, "-NEXT="
    // included, was taken for one.
    EXPECT_TRUE(LogMessages(3449).empty());
}

TEST_F(ChangeStatusFunc, OneTransitionUnderAutoNeedsNoDialog) {
    // From 00003 one transition leads on, back to 00001, so "-auto" has nothing to ask.
    Run("UPDATE ELEMENT SET STATUSKEY = '00003' WHERE QELKEY = 5001");
    EXPECT_EQ(Call("-auto"), 0);
    EXPECT_EQ(StoredStatus(), "00001");
    EXPECT_TRUE(m_client->CallsOf("Choice").empty());
    // Without "-auto" the single transition is offered.
    m_client->ScriptNumber("Choice", 0);
    // The question comes in the text parameter. Its "%s" would be altered if the text were used as
    // a printf-style format on its way to the dialog.
    EXPECT_EQ(Call("", "Where to, 100%s?"), 0);
    const auto dialogs = m_client->CallsOf("Choice");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].args[1], m_session->GetUtexText("QELS305"));
    EXPECT_EQ(dialogs[0].args[2], "Where to, 100%s?") << "the question as it stands";
}

TEST_F(ChangeStatusFunc, ASelectionRunsLaterByItsId) {
    // "-sele" only chooses: the result 2 is the place of 00041 in the list, PICK receives the
    // target and PICK_UID the id of the transition.
    EXPECT_EQ(Call("-sele:PICK -auto 00041"), 2);
    EXPECT_EQ(StoredStatus(), "00001") << "nothing changed";
    const std::string id = m_session->GetEnvString("PICK_UID");
    EXPECT_EQ(m_session->GetEnvString("PICK"), "00041");
    // "0" is the value for no selection, as the rewriting further down shows.
    EXPECT_NE(id, "0");
    // "-UID:" takes the name without its "_UID" ending and runs the transition whose id was stored
    // by the first call.
    EXPECT_EQ(Call("-UID:PICK"), 0);
    EXPECT_EQ(StoredStatus(), "00041");
    EXPECT_EQ(m_session->GetEnvString("PICK"), "00041") << "rewritten after the choice";
    // From 00041 the id no longer applies: the dialog is asked (none here), and the result names
    // are rewritten empty.
    EXPECT_EQ(Call("-UID=PICK"), -10);
    EXPECT_EQ(m_session->GetEnvString("PICK"), "");
    EXPECT_EQ(m_session->GetEnvString("PICK_UID"), "0");
    // An id that is no number counts as none.
    Run("UPDATE ELEMENT SET STATUSKEY = '00001' WHERE QELKEY = 5001");
    m_session->GetEnvironment().put("WORD_UID=abc");
    // The answer -1 makes the two outcomes distinct: -20 proves that the dialog was reached, while
    // an accepted id would have changed the status and returned 0.
    m_client->ScriptNumber("Choice", -1);
    EXPECT_EQ(Call("-UID:WORD"), -20);
    EXPECT_EQ(m_session->GetEnvString("WORD_UID"), "0");
    // So does an id beyond the int range whose low bits are the id of the selection.
    m_session->GetEnvironment().put(
        ("WRAP_UID=" + std::to_string(std::stoll(id) + 4294967296LL)).c_str());
    m_client->ScriptNumber("Choice", -1);
    // If the id were 7, the variable would hold 4294967303, which cut to 32 bits is 7 again; -20
    // and the unchanged status show that no such cut takes place.
    EXPECT_EQ(Call("-UID:WRAP"), -20);
    EXPECT_EQ(StoredStatus(), "00001");
}

TEST_F(ChangeStatusFunc, TheVariablesOfARunningChangeAndTheNestingCounter) {
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status", "00001/00041",
                                                   {{"Command2", "Nested"}});
    }));
    ProbeFunc& nested = Probe("Nested");
    std::vector<std::string> seen;
    int inner = 0;
    // Runs while the outer change is under way, which is the only time its variables can be seen.
    // It records four of them, starts a nested call on the same context, then records the level
    // again, hence the five entries expected below.
    nested.body = [&](ProbeFunc&, VTL_DB_WD* context, const char*, const char*) {
        for (const char* name :
             {"_ChangeStatusID", "_ChangeStatusDesc", "_ChangeStatusUID", "_ChangeStatusLevel"})
            seen.push_back(m_session->GetEnvString(name));
        m_session->GetEnvironment().put("BOGUS_UID=999999");
        inner = m_session->CallInternalFunction(context, "___ChangeStatus", "-silent -UID:BOGUS",
                                                nullptr);
        // Must read "1" again: the nested call has to count itself down even though it was
        // refused.
        seen.push_back(m_session->GetEnvString("_ChangeStatusLevel"));
        return 0;
    };
    // A value set beforehand shows that the change puts the old one back and doesn't merely clear
    // the variable.
    m_session->GetEnvironment().put("_ChangeStatusID=before");
    EXPECT_EQ(Call("00041"), 0);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], "00041");
    EXPECT_EQ(seen[1], "Four one");
    EXPECT_NE(seen[2], "0");
    EXPECT_EQ(seen[3], "1");
    // A nested silent call ends here with -30 and doesn't look for another choice; the same
    // options outside a running change go on to the target word.
    EXPECT_EQ(inner, -30) << "a nested silent call whose preset id does not apply";
    EXPECT_EQ(seen[4], "1");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusLevel"), "0");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusID"), "before");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusUID"), "0");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusDesc"), "");
}

TEST_F(ChangeStatusFunc, AThrowingCommandLeavesTheVariablesAsTheyWere) {
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status", "00001/00041",
                                                   {{"Command", "Throws"}});
    }));
    Probe("Throws").body = [](ProbeFunc&, VTL_DB_WD*, const char*, const char*) -> int {
        // The exception leaves the command in the middle of the change, so the level and the
        // variables have to be restored on that path too; the caller sees -10000.
        throw std::runtime_error("command failed");
    };
    m_session->GetEnvironment().put("_ChangeStatusID=before");
    EXPECT_EQ(Call("00041"), -10000);
    EXPECT_EQ(StoredStatus(), "00001");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusLevel"), "0");
    EXPECT_EQ(m_session->GetEnvString("_ChangeStatusID"), "before");
    // The counter is down again: a later silent call with an unknown id is no nested one.
    m_session->GetEnvironment().put("BOGUS_UID=999999");
    // With the counter still at 1 this would count as nested and give -30. Instead the id that
    // doesn't apply is passed over and 00003 is taken.
    EXPECT_EQ(Call("-silent -UID:BOGUS 00003"), 0);
}

TEST_F(ChangeStatusFunc, AFailingChangeShowsItsErrortextUnlessSilent) {
    ASSERT_TRUE(testsupport::Unrecorded(*m_session, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv/Status", "00001/00041",
                                                   {{"Command", "Refuse"}});
    }));
    ProbeFunc& refuse = Probe("Refuse", 5);
    refuse.body = [this](ProbeFunc&, VTL_DB_WD*, const char*, const char*) {
        // The command leaves its reason in Errortext, and it does so on every call, so each row
        // starts from the same text. The "%s" must reach the message unformatted.
        m_session->GetEnvironment().put("Errortext=Not now, 100%s sure");
        return 5;
    };
    struct Case {
        const char* argument;
        const char* mask;
        std::vector<std::string> messages;
    } const kCases[] = {
        {"00041", "0", {"Not now, 100%s sure"}},
        {"00041", "2", {"Not now, 100%s sure  (5)"}},
        {"-silent 00041", "2", {}},
    };
    // The command's 5 is the result in every row. Mask "2" adds it to the text as "  (5)", mask
    // "0" shows the text alone, and "-silent" suppresses the message even under mask "2".
    for (const Case& c : kCases) {
        m_session->GetEnvironment().exec((std::string("_QEL_TEST_=") + c.mask).c_str());
        m_client->ClearCalls();
        EXPECT_EQ(Call(c.argument), 5) << c.argument;
        EXPECT_EQ(Messages(), c.messages) << c.argument << " " << c.mask;
        EXPECT_EQ(StoredStatus(), "00001");
        EXPECT_EQ(m_session->GetEnvString("_ChangeStatusLevel"), "0");
    }
}

TEST_F(ChangeStatusFunc, RecordsThatMayNotChangeStatusHere) {
    // 00002 has no transition leading out of it.
    AddElement(5002, "00002");
    AddElement(5003, "00001", "anna", 0x7 | 0x80 | 0x1 << 20 | 0x80 << 20);
    Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, OWNER, RIGHTS, STATUSKEY) VALUES (5004, "
        "'QEL.DOC.ENG', 'Engineering', 'demo', 7, '00001')");
    Run("INSERT INTO DEMO_DOCUMENT (QELKEY, TITLE, ENTITY_TYPE) VALUES (1, 'No status', "
        "'DEMO.DRAWING')");
    const std::string kNoStatus = m_session->GetUtexText("QELS300");
    const std::string kNotHere = m_session->GetUtexText("QELS549");
    // The office role's session knows the engineering document type.
    CComPtr<CVANTRELUser> office = LogIn("-office");
    ASSERT_NE(office.p, nullptr);
    ConfigureModel(*office);
    ASSERT_TRUE(testsupport::Unrecorded(*office, [](Configuration& configuration) {
        return testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                   "EntityTypes/QEL.DOC.ENG", {}) &&
               testsupport::SetComponentAttributes(
                   configuration, "/QEL:vuv", "EntityTypesStructure/Eng", {{"1", "QEL.DOC.ENG"}});
    }));
    // The model is replaced only after the entity type was added, so that the new one is built
    // from the changed configuration.
    delete office->GetObjectModel();
    new CObjectModel(office.p); // registers itself with the session, which owns it
    // Without this role the refusal of 5004 below would prove nothing.
    ASSERT_TRUE(office->GetApplicationRole()->IsOffice());

    // A record without status field.
    CComPtr<IRecordBuffer> document =
        testsupport::StoredRecord(*m_session, m_session->GetFolderByName("DEMO_DOCUMENT"), 1);
    ASSERT_NE(document, nullptr);
    // Built by hand because Call() reads its records from ELEMENT.
    VTL_DB_WD context;
    context.setCU(m_session.p);
    context.setIRecordBuffer(document);
    EXPECT_EQ(m_session->CallInternalFunction(&context, "___ChangeStatus", "-auto", nullptr), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{kNoStatus});

    // A status that leads nowhere: QELS302 (substituted), or nothing with "-silent".
    m_client->ClearCalls();
    EXPECT_EQ(Call(*m_session, 5002, "-silent"), -10);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Call(*m_session, 5002, ""), -10);
    ASSERT_EQ(Messages().size(), 1u);
    // The expected text is substituted on a separate context of the same record, so its
    // placeholders take the same values as in the message.
    CComPtr<IRecordBuffer> checked =
        testsupport::StoredRecord(*m_session, m_session->GetFolderByName("ELEMENT"), 5002);
    VTL_DB_WD onChecked;
    onChecked.setCU(m_session.p);
    onChecked.setIRecordBuffer(checked);
    // The substituted text is heap memory owned by the test and freed after the comparison; null
    // is compared as "(none)".
    char* expected =
        heap_text_failure_as_none(onChecked.substitute(m_session->GetUtexText("QELS302").c_str()));
    EXPECT_EQ(Messages()[0], expected != nullptr ? expected : "(none)");
    std::free(expected);

    // Locked by another user; an engineering document in the office role; another site.
    m_client->ClearCalls();
    EXPECT_EQ(Call(*m_session, 5003, "-auto 00003"), -40);
    EXPECT_EQ(StoredStatus(5003), "00001");
    EXPECT_EQ(Call(*office, 5004, "-auto 00003"), -40);
    // The same record and arguments succeed here, so the role caused the refusal. The refused call
    // has to come first, since this one moves 5004 out of 00001.
    EXPECT_EQ(Call(*m_session, 5004, "-auto 00003"), 0) << "outside the office role";
    // Names the session's own site; the record's FILE_ORIG_AT names another.
    m_session->GetEnvironment().put("LOCATION=HERE");
    statustest::StatusRecord elsewhere(
        m_session.p, {{"STATUSKEY", "00001"}, {"FILE_ORIG_AT", "THERE"}}, "DEMO.DRAWING");
    EXPECT_EQ(
        m_session->CallInternalFunction(&elsewhere.context, "___ChangeStatus", "-auto", nullptr),
        -40);
    // One message for each of the three refusals, the office session's included; the successful
    // call adds none.
    EXPECT_EQ(Messages(), (std::vector<std::string>{kNotHere, kNotHere, kNotHere}));
    office.Release();
}

TEST_F(ChangeStatusFunc, UnknownWordsAreLoggedAndSkipped) {
    m_session->GetEnvironment().put("_QEL_TEST_=0");
    // Options count only as whole words and "-sele" and "-UID:" only with a name. Skipping the
    // others must not stop the reading, because "-auto" and the target come last.
    EXPECT_EQ(Call("-autox -sele -UID: -Silent -foo=1 -auto 00003"), 0);
    EXPECT_EQ(StoredStatus(), "00003");
    // Logged in the order of the argument; "-Silent" is absent because case doesn't matter.
    EXPECT_EQ(LogMessages(3449),
              (std::vector<std::string>{"ChangeStatus() unknown Argument \"-autox\"",
                                        "ChangeStatus() unknown Argument \"-sele\"",
                                        "ChangeStatus() unknown Argument \"-UID:\"",
                                        "ChangeStatus() unknown Argument \"-foo=1\""}));
}

} // namespace
