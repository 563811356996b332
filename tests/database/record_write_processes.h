#pragma once
// Test support of the record-write tests with several processes: a session's record writes
// through its folders' record buffers, and child processes made by fork (support/child_process.h,
// before the test opens any database connection) that talk with the test in lines of text.

#include "base/kernel_rights.h"
#include "database/vantrel_connection.h"
#include "dataobjects/record_buffer.h"
#include "platform/com/com_variant.h"
#include "session/vantrel_user.h"
#include "support/child_process.h"

#include <string>
#include <utility>
#include <vector>

namespace dbtest {

using testsupport::ChildProcess;

using Fields = std::vector<std::pair<const char16_t*, CComVariant>>;

// The record writes of a session that holds its default entry as the login makes it, in
// kernel-rights mode, on a connection with the record-write objects checked.
class RecordWriter {
public:
    explicit RecordWriter(CVANTRELUser& session);
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // The connection is open and the database has the record-write objects.
    bool ready() const { return m_ready; }
    CVantrelConnection& handle() { return m_handle; }

    // Writes a new record of the folder with the fields (or symbols) set: the record write's
    // result; after success the record's key (its QELKEY as a whole number) in key.
    HRESULT Insert(const char* folder, const Fields& fields, std::string* key = nullptr);
    // The stored record of the base-table folder with the key, as the folder reads a row; null
    // when the row cannot be read.
    CComPtr<CRecordBuffer> Read(const char* folder, const std::string& key);
    // Sets the fields of a record read and writes it: the record write's result.
    static HRESULT Update(CRecordBuffer* record, const Fields& fields);
    // A field of a record as a whole number (-1 when it is none).
    static long Number(CRecordBuffer* record, const char16_t* field);
    // Reads the stored record of the folder with the key through the folder's record cache, so
    // that the folder takes every change of its table from now on: false when it cannot be read.
    bool Watch(const char* folder, const std::string& key);
    // Runs the change journal until every row there is has been read; the changes the session
    // has received from it so far, as "<base table> <action> <key>": one data-sync task of the
    // normal queue each, in the order they wait.
    std::vector<std::string> ReceiveAll();

private:
    CVANTRELUser& m_session;
    KernelRights m_rights;
    CVantrelConnection m_handle;
    bool m_ready = false;
};

} // namespace dbtest
