#pragma once
// Test support of the loop and selection functions: the demo user on a database of either
// personality with the demo configuration and the seven documents of the selection tests (the
// session acts as ANNA of TECH, who reads t1, t3, t5 and t7), elements and their links, probe
// functions that note where they are called, and the built-in functions called by name.

#include "dataobjects/named_selection.h"
#include "dataobjects/selection_test_support.h"
#include "functions/framework/framework_support.h"
#include "script/vtl_db_wd.h"
#include "support/record_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace looptest {

// Where a probe ran: its context's folder, record key, view and selection.
struct Visit {
    std::string folder;   // "" without a folder
    int key;              // the record's QELKEY; 0 without a record
    VTL_DB_WD* context;   // valid only while the probe runs
    std::string argument; // "(null)" for none
    std::string text;     // "(null)" for none
    bool view;            // whether the context has a view
    long selection;       // the count of the context's selection; -1 without one
};

class LoopsOnDatabase : public selectiontest::SelectionOnDatabase {
protected:
    void SetUp() override;

    // Adds a probe function of that name that notes each call in Calls() ("name FOLDER:key") and
    // answers what the answer gives (0 without one).
    void Probe(const char* name, std::function<int(const Visit&)> answer = {});
    // The calls noted so far, and the visits with their arguments.
    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::vector<Visit>& Visits() const { return m_visits; }
    void ClearCalls();

    void AddElement(int key, const std::string& type, const std::string& name);
    void Link(int parent, int child);
    // The statements that AddElement and Link run, and a run of statements on one connection.
    static std::string ElementRow(int key, const std::string& type, const std::string& name);
    std::string LinkRow(int parent, int child);
    void RunAll(const std::vector<std::string>& statements);
    // The rows of the query as another client sees them (testsupport::QueryRows).
    std::string Rows(const std::string& query);
    // The folder's stored record of the key (null when there is none).
    CComPtr<IRecordBuffer> Stored(const char* folder, int key);
    // A new working-data context of the session on the folder's record of the key (0: on the
    // folder alone).
    std::unique_ptr<VTL_DB_WD> Context(const char* folder, int key = 0);
    // The named selection of that name, made for the folder and filled with the keys' records.
    void NameSelection(const char* name, const char* folder, const std::vector<int>& keys);
    NamedSelection& Named() { return *m_session->GetNamedSelectionRegistry(); }
    int Call(VTL_DB_WD* context, const char* name, const char* argument,
             const char* text = nullptr) {
        return m_session->CallInternalFunction(context, name, argument, text);
    }

private:
    // Link keys lie far above the keys the schema's own rows draw from the key table.
    int m_nextLink = 9000000;
    std::vector<std::string> m_calls;
    std::vector<Visit> m_visits;
};

// The key of the context's record; 0 without one.
int RecordKey(VTL_DB_WD* context);

} // namespace looptest
