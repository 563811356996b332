/*
 * Builds the database, session and contexts that the loop tests work on, and records where their
 * probe functions run. SetUp has to come first, since probes, contexts and named selections all
 * hang on its session. A probe called by a loop turns its context into a Visit, adds it to the two
 * lists that Calls() and Visits() show, and only then asks the test for the answer. Test rows are
 * written through the admin connection, while records for contexts and selections are read through
 * the session.
 */
#include "loops_on_database.h"

#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_variant.h"
#include "support/query_rows.h"

#include <cstdio>

namespace looptest {

// A missing context, a missing record, a failed read and a value that does not convert to a 32-bit
// integer all give 0, so 0 can't stand for a real key.
int RecordKey(VTL_DB_WD* context) {
    IRecordBuffer* record = context != nullptr ? context->getIRecordBuffer() : nullptr;
    CComVariant value;
    if (record == nullptr || FAILED(record->GetValue(CComVariant(u"QELKEY"), &value)) ||
        FAILED(value.ChangeType(VT_I4)))
        return 0;
    return value.lVal;
}

void LoopsOnDatabase::SetUp() {
    MakeDatabase(true);
    LogInAsAnnaOfTech();
    // Removed after the login, so that lines logged while the database and session were set up
    // don't count in a test.
    std::remove("errlog.err");
}

void LoopsOnDatabase::Probe(const char* name, std::function<int(const Visit&)> answer) {
    frameworktest::ProbeFunc& probe =
        frameworktest::AddProbe(*m_session->GetInternalFunctions(), name, 0, 0);
    // The body runs long after Probe has returned, so it holds its own copy of answer; it also
    // holds this, and so must not be called once the fixture is gone.
    probe.body = [this, answer](frameworktest::ProbeFunc& self, VTL_DB_WD* context,
                                const char* argument, const char* text) {
        VTL_DB_WD* wd = as_vtl_db_wd(context);
        // -1 keeps a context without a selection apart from one whose selection is empty and
        // counts 0.
        LONG selection = -1;
        if (wd != nullptr && wd->getISelection() != nullptr) {
            EXPECT_EQ(wd->getISelection()->get_Count(&selection), S_OK);
        }
        const Visit visit{wd != nullptr ? wd->getFolderName() : "",
                          RecordKey(wd),
                          wd,
                          argument != nullptr ? argument : "(null)",
                          text != nullptr ? text : "(null)",
                          wd != nullptr && wd->getIView() != nullptr,
                          selection};
        // Both lists grow together, so Calls()[i] and Visits()[i] describe the same call.
        m_calls.push_back(std::string(self.GetName()) + " " + visit.folder + ":" +
                          std::to_string(visit.key));
        m_visits.push_back(visit);
        return answer ? answer(visit) : 0;
    };
}

void LoopsOnDatabase::ClearCalls() {
    m_calls.clear();
    m_visits.clear();
}

// The texts go between the quotes as they are, so they must not contain a single quote.
std::string LoopsOnDatabase::ElementRow(int key, const std::string& type, const std::string& name) {
    return "INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME) VALUES (" + std::to_string(key) +
           ", '" + type + "', '" + name + "')";
}

// Building the text already uses up a key, whether or not it is run: the first link gets 9000000,
// the next 9000001.
std::string LoopsOnDatabase::LinkRow(int parent, int child) {
    return "INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) "
           "VALUES (" +
           std::to_string(m_nextLink++) + ", " + std::to_string(parent) + ", " +
           std::to_string(child) + ", 'TEST.LINK')";
}

void LoopsOnDatabase::AddElement(int key, const std::string& type, const std::string& name) {
    Run(ElementRow(key, type, name));
}

void LoopsOnDatabase::Link(int parent, int child) {
    Run(LinkRow(parent, child));
}

void LoopsOnDatabase::RunAll(const std::vector<std::string>& statements) {
    _ConnectionPtr admin = Admin();
    for (const std::string& statement : statements)
        admin->Execute(logintest::B(statement), nullptr, adCmdText | adExecuteNoRecords);
}

std::string LoopsOnDatabase::Rows(const std::string& query) {
    return testsupport::QueryRows(Admin(), query);
}

CComPtr<IRecordBuffer> LoopsOnDatabase::Stored(const char* folder, int key) {
    return testsupport::StoredRecord(*m_session, Folder(folder), key);
}

std::unique_ptr<VTL_DB_WD> LoopsOnDatabase::Context(const char* folder, int key) {
    CComPtr<IRecordBuffer> record = key != 0 ? Stored(folder, key) : nullptr;
    // A missing record fails the test but does not stop it: the caller still gets a context, on
    // the folder alone.
    EXPECT_TRUE(key == 0 || record != nullptr) << folder << ":" << key;
    return testsupport::NewContext(m_session.p, record, Folder(folder));
}

// A failed ASSERT leaves only this function; the calling test goes on, with the selection missing
// or partly filled.
void LoopsOnDatabase::NameSelection(const char* name, const char* folder,
                                    const std::vector<int>& keys) {
    ASSERT_EQ(Named().Selection_Create(Folder(folder), name), 0) << name;
    for (const int key : keys) {
        CComPtr<IRecordBuffer> record = Stored(folder, key);
        ASSERT_NE(record, nullptr) << folder << ":" << key;
        ASSERT_EQ(Named().AddRecord(name, record), S_OK) << folder << ":" << key;
    }
}

} // namespace looptest
