/*
 * Carries a document test from stored row to checked result. SetUp opens a session, gives it the
 * test's document types and a function that records its calls, and makes the folder the files go
 * to. A test then writes rows with SQL, opens a context on a stored row and calls a built-in
 * function with it; afterwards it reads what was run from the session's own function table and
 * what was stored through the separate Admin() connection. The mount table text is shared by the
 * whole process, so TearDown has to remove its reader again.
 */
#include "document_funcs_support.h"

#include "functions/framework/public_func_list.h"
#include "platform/os/mount_table.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "support/unrecorded_config.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

namespace doctest {

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// "Ran": keeps the argument of every call and answers 0.
class RanDouble : public CPublicFuncVTL {
public:
    explicit RanDouble(CPublicFuncList* table) : CPublicFuncVTL(table, "Ran", 0) {}
    int Execute(VTL_DB_WD*, const char* argument, const char*) override {
        const std::lock_guard lock(m_mutex);
        // A null argument is kept as "(null)", so that a test can tell it from an empty one.
        m_calls.emplace_back(argument != nullptr ? argument : "(null)");
        return 0;
    }
    // Returns a copy made under the lock, so the caller's list does not change when "Ran" is
    // called again.
    std::vector<std::string> Calls() {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Makes the attributes for the file numbers 0 to count - 1 without the number skipped: Files(8, 6)
// has 0 to 5 and 7, and with -1 no number is left out.
Attributes Files(int count, int skipped) {
    Attributes attributes;
    for (int n = 0; n < count; ++n) {
        if (n == skipped)
            continue;
        attributes.push_back({"Path" + std::to_string(n), "docs" + std::to_string(n)});
        attributes.push_back({"Ext" + std::to_string(n), "txt"});
    }
    return attributes;
}

// The ';' in the NEW0 line of "DOC" separates commands: "Ran" records "new", md makes the folder,
// and wr writes "made" to the document file. A run of that line therefore leaves a file behind,
// and the next edit finds the document existing.
const std::vector<std::pair<std::string, Attributes>>& DocumentTypes() {
    static const std::vector<std::pair<std::string, Attributes>> types = {
        {"DOC",
         {{"Path0", "docs"},
          {"Ext0", "txt"},
          {"ExtFld0", "FILE_EXT"},
          {"CONTAINER0", "#(DOCNAME0)"},
          {"Path1", "docs1"},
          {"Ext1", "pdf"},
          {"NEW0", "Ran new; md(docs/); wr(#(DOCNAME0)) made"},
          {"OPEN0", "Ran open"}}},
        {"OPENONLY", {{"Path0", "docs"}, {"Ext0", "txt"}, {"OPEN0", "Ran open"}}},
        {"NEWONLY", {{"Path0", "docs"}, {"Ext0", "txt"}, {"NEW0", "Ran new"}}},
        {"NOKEYS", {{"Path0", "docs"}, {"Ext0", "txt"}}},
        {"LINKED", {{"LINKFLD", "TITLE"}, {"ExtFld0", "FILE_EXT"}}},
        {"NINE", Files(9, -1)},
        {"GAP", Files(8, 6)},
    };
    return types;
}

// TestMountTable takes no arguments, so the text it returns has to live outside it.
std::string g_mountTable;

std::string TestMountTable() {
    return g_mountTable;
}

} // namespace

void DocumentFuncsOnDatabase::SetUp() {
    LockFuncsOnDatabase::SetUp();
    m_session = DocumentSession("demo", locktest::kAllRights);
    std::filesystem::create_directories("docs");
    // Tests count the lines of this log, so one left from an earlier test must go. The result is
    // ignored because the file may not exist.
    std::remove("errlog.err");
}

void DocumentFuncsOnDatabase::TearDown() {
    // The reader is reset first, as it outlasts the fixture and would otherwise serve this test's
    // folder to later tests. The session is let go before the base class takes down its own
    // set-up.
    platform::os::SetMountTableReader(nullptr);
    m_session.Release();
    LockFuncsOnDatabase::TearDown();
}

CComPtr<CVANTRELUser> DocumentFuncsOnDatabase::DocumentSession(const std::string& user,
                                                               const std::string& groups) {
    CComPtr<CVANTRELUser> session = SessionAs(user, groups);
    if (session == nullptr)
        return nullptr;
    EXPECT_TRUE(testsupport::SetDocumentTypes(*session, "Test", DocumentTypes()));
    auto ran = std::make_unique<RanDouble>(session->GetInternalFunctions());
    EXPECT_EQ(session->GetInternalFunctions()->add(ran.get()), 0);
    // Gives the object up to the session's function table, where Ran() looks it up later. If the
    // unique_ptr kept it, the table would hold a dangling pointer as soon as this method returned.
    ran.release();
    return session;
}

// The texts go into the statement as they are, so the caller brings the SQL quotes: "'DOC'" stores
// a text, while "NULL" without quotes stores no value.
void DocumentFuncsOnDatabase::Doc(const std::string& table, int key, const std::string& type,
                                  const std::string& name, const std::string& owner,
                                  const std::string& rights) {
    Run("INSERT INTO " + table +
        " (QELKEY, ENTITY_TYPE, OWNER, RIGHTS, FILE_TYPE, FILE_NAME) VALUES (" +
        std::to_string(key) + ", 'D.DOC', " + owner + ", " + rights + ", " + type + ", " + name +
        ")");
}

void DocumentFuncsOnDatabase::Set(const std::string& table, int key,
                                  const std::string& assignments) {
    Run("UPDATE " + table + " SET " + assignments + " WHERE QELKEY = " + std::to_string(key));
}

std::unique_ptr<VTL_DB_WD> DocumentFuncsOnDatabase::On(const std::string& table, int key,
                                                       CVANTRELUser* session) {
    CVANTRELUser& owner = session != nullptr ? *session : *m_session;
    CVantrelFolder* folder = owner.GetFolderByName(table);
    EXPECT_NE(folder, nullptr) << table;
    // The record is read from the database for each context, so it shows what Doc() and Set() have
    // written up to this point.
    CComPtr<IRecordBuffer> record = testsupport::StoredRecord(owner, folder, key);
    EXPECT_NE(record.p, nullptr) << table << " " << key;
    return testsupport::NewContext(&owner, record, folder);
}

std::string DocumentFuncsOnDatabase::Columns(const std::string& table, int key,
                                             const std::string& columns) {
    return testsupport::QueryRows(Admin(), "SELECT " + columns + " FROM " + table +
                                               " WHERE QELKEY = " + std::to_string(key));
}

std::string DocumentFuncsOnDatabase::Rows(const std::string& query) {
    return testsupport::QueryRows(Admin(), query);
}

int DocumentFuncsOnDatabase::Call(VTL_DB_WD* context, const char* name, const char* argument,
                                  const char* text) {
    return m_session->CallInternalFunction(context, name, argument, text);
}

std::vector<std::string> DocumentFuncsOnDatabase::Ran(CVANTRELUser* session) {
    CVANTRELUser& owner = session != nullptr ? *session : *m_session;
    auto* ran = dynamic_cast<RanDouble*>(owner.GetInternalFunctions()->Find("Ran"));
    // If the function is not found, the list has one entry that no test expects. An empty list
    // would look like a function that was simply not called.
    return ran != nullptr ? ran->Calls() : std::vector<std::string>{"(no Ran)"};
}

void DocumentFuncsOnDatabase::ShareTheFolder() {
    // The path is resolved through links, because a mount table names mount points by their real
    // path.
    char here[PATH_MAX];
    ASSERT_NE(realpath(".", here), nullptr);
    // Two lines in the layout of Linux's mountinfo: the root on ext4, and below it a mount whose
    // parent is the root's number 1 and whose mount point is the test's folder. Type and source
    // follow the " - ", so a path in this folder belongs to the cifs share and any other path to
    // the local disk. The text must be ready before the reader is installed.
    g_mountTable = std::string("1 0 0:1 / / rw - ext4 /dev/sda1 rw\n50 1 0:50 / ") + here +
                   " rw - cifs //server/share rw\n";
    platform::os::SetMountTableReader(TestMountTable);
}

} // namespace doctest
