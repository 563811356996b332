#pragma once
// Test support of the import: the demo user logged in on a database of either personality, the
// staging tables of one package made as the loader makes them (the exported columns and the
// fixed staging columns), staged rows and database rows, and the import map.

#include "interfaces/named_maps.h"
#include "platform/os/own_module.h"
#include "session/demo_session_on_database.h"
#include "support/query_rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace importtest {

class ImportOnDatabase : public logintest::DemoSessionOnDatabase {
protected:
    explicit ImportOnDatabase(bool oracle) : DemoSessionOnDatabase(oracle) {}

    // Sets VTLDLLPath to the folder of the module's library, where the import finds its own.
    void PutModuleFolder() {
        const std::string folder =
            std::filesystem::path(platform::os::OwnModuleFile()).parent_path().string();
        m_session->GetEnvironment().put(("VTLDLLPath=" + folder).c_str());
    }
    // Sets IMPORTLOGPATH to the test's folder, so that the import's log is written there.
    void PutImportLogHere() {
        m_session->GetEnvironment().put(
            ("IMPORTLOGPATH=" + std::filesystem::current_path().string() + "/").c_str());
    }

    static std::string StagingColumns() {
        return "QEL_EXP_TABLES varchar(255), QEL_IMP_STATUS int, QEL_IMP_CHANGED int, "
               "QEL_MARK_FLAG int, QEL_MASTER_ELEMENT int, QEL_CONFLICT_DESC varchar(255)";
    }
    // The elements staging table (QELKEY, ENTITY_TYPE, NAME, IDENT and the staging columns),
    // keyed by QELKEY: a folder opens only on a table with a primary key.
    void MakeElementsTable(const std::string& table) {
        Run("CREATE TABLE " + table +
            " (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, ENTITY_TYPE varchar(80), NAME "
            "varchar(80), IDENT varchar(40), " +
            StagingColumns() + ")");
    }
    // The link staging table (QELKEY, both ends, RELATIONSHIP_ID and the staging columns).
    void MakeLinksTable(const std::string& table) {
        Run("CREATE TABLE " + table +
            " (QELKEY numeric(18,5) NOT NULL PRIMARY KEY, PARENT_QELKEY numeric(18,5), "
            "CHILD_QELKEY numeric(18,5), "
            "RELATIONSHIP_ID varchar(80), " +
            StagingColumns() + ")");
    }
    // The identifier the stored and the staged element of the key share.
    static std::string Ident(int key) { return "'ID-" + std::to_string(key) + "'"; }
    void StageElement(const std::string& table, int key, const std::string& type,
                      const std::string& name) {
        Run("INSERT INTO " + table + " (QELKEY, ENTITY_TYPE, NAME, IDENT, QEL_IMP_CHANGED, " +
            "QEL_MARK_FLAG) VALUES (" + std::to_string(key) + ", '" + type + "', '" + name + "', " +
            Ident(key) + ", 0, 1)");
    }
    void StageLink(const std::string& table, int key, int parent, int child,
                   const std::string& relationship) {
        Run("INSERT INTO " + table +
            " (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, QEL_IMP_CHANGED) VALUES (" +
            std::to_string(key) + ", " + std::to_string(parent) + ", " + std::to_string(child) +
            ", '" + relationship + "', 0)");
    }
    void StoreElement(int key, const std::string& type, const std::string& name) {
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, IDENT) VALUES (" +
            std::to_string(key) + ", '" + type + "', '" + name + "', " + Ident(key) + ")");
    }
    void StoreLink(int key, int parent, int child, const std::string& relationship) {
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID) "
            "VALUES (" +
            std::to_string(key) + ", " + std::to_string(parent) + ", " + std::to_string(child) +
            ", '" + relationship + "')");
    }
    // The import map with its entries.
    void Map(const std::string& name,
             const std::vector<std::pair<std::string, std::string>>& entries) {
        INamedMaps* maps = m_session->GetNamedMaps();
        ASSERT_NE(maps, nullptr);
        maps->Create(name);
        for (const auto& [key, value] : entries)
            maps->SetValue(name, key, value);
    }
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }
    int Call(VTL_DB_WD* context, const char* name, const char* argument,
             const char* text = nullptr) {
        return m_session->CallInternalFunction(context, name, argument, text);
    }
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace importtest
