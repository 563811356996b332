#pragma once
// Test support of the document functions on the database (either personality, the parameter:
// Oracle when true): sessions of the lock tests' users with the test's document types and the
// test function "Ran", documents of the demo table DEMO_DOCUMENT (FILE_UTC in seconds) and of
// ELEMENT (FILE_UTC a date) written as another client, contexts on them, their rows as another
// client sees them, and a mount table that names the test's folder as a cifs share.
//
// The document types, each with its document file 0 in "docs" with the extension "txt" (the
// command lines call "Ran" with their name, then the rest):
//   DOC      ExtFld0 FILE_EXT, CONTAINER0 the document file, file 1 in "docs1" ("pdf");
//            NEW0 "Ran new; md(docs/); wr(#(DOCNAME0)) made", OPEN0 "Ran open"
//   OPENONLY OPEN0 "Ran open"        NEWONLY NEW0 "Ran new"        NOKEYS no lines
//   LINKED   the file 0 named by TITLE (LINKFLD), ExtFld0 FILE_EXT
//   NINE     files 0 to 8 in "docs0" to "docs8"       GAP files 0 to 5 and 7 (no 6)

#include "lock_funcs_support.h"

#include "dataobjects/vantrel_folder.h"

#include <memory>
#include <string>
#include <vector>

namespace doctest {

class DocumentFuncsOnDatabase : public locktest::LockFuncsOnDatabase {
protected:
    void SetUp() override;
    void TearDown() override;

    // The session of the user acting with the groups, with the document types and "Ran"; null
    // (a test failure) when it cannot be had.
    CComPtr<CVANTRELUser> DocumentSession(const std::string& user, const std::string& groups);
    // A document of entity type D.DOC in the table (DEMO_DOCUMENT or ELEMENT) as another client;
    // the texts are SQL literals or NULL.
    void Doc(const std::string& table, int key, const std::string& type, const std::string& name,
             const std::string& owner = "'demo'", const std::string& rights = "1048583");
    // Sets columns of a document ("A = 1, B = 'x'") as another client.
    void Set(const std::string& table, int key, const std::string& assignments);
    // A new context of the session (the test's by default) on the stored document.
    std::unique_ptr<VTL_DB_WD> On(const std::string& table, int key,
                                  CVANTRELUser* session = nullptr);
    // The columns of the document as another client sees them ("-" for NULL, joined by ",").
    std::string Columns(const std::string& table, int key, const std::string& columns);
    // The rows of the query as another client sees them (rows joined by ";").
    std::string Rows(const std::string& query);
    int Call(VTL_DB_WD* context, const char* name, const char* argument,
             const char* text = nullptr);
    // The arguments "Ran" was called with in the session (the test's by default), in order.
    std::vector<std::string> Ran(CVANTRELUser* session = nullptr);
    // The mount table of the process names the test's folder as the share "//server/share"
    // until the test ends.
    void ShareTheFolder();

    CComPtr<CVANTRELUser> m_session;
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace doctest
