#pragma once
// Test support of the replication tests: a database of either personality (the parameter: Oracle
// when true) made with the demo user; sites, documents, site links and queue rows written as
// another client writes them; document and element types added to the session's configuration; and
// the demo user's session at a site (LOCATION) with its replication support.

#include "jobs/replication_info.h"
#include "session/login_on_database.h"
#include "support/log_lines.h"
#include "support/query_rows.h"
#include "support/record_object.h"
#include "support/temp_dir.h"
#include "support/unrecorded_config.h"
#include "types/object_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace repltest {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// A configured type of the session: its name and attributes.
struct TypeDef {
    std::string name;
    Attributes attributes;
};

// The wide form of an 8-bit text.
inline std::u16string W(const std::string& text) {
    return platform::com::AnsiToWide(text);
}
inline std::string A(const std::u16string& text) {
    return platform::com::WideToAnsi(text);
}

class ReplicationOnDatabase : public logintest::LoginOnDatabase,
                              public testing::WithParamInterface<bool> {
protected:
    ReplicationOnDatabase() : LoginOnDatabase(GetParam()) {}
    void TearDown() override {
        m_session.Release();
        LoginOnDatabase::TearDown();
    }

    // A site record (its PUBLISHER NULL when publisher is null).
    void AddSite(int key, const std::string& ident, const char* publisher) {
        Run("INSERT INTO LOCATION (QELKEY, IDENT, PUBLISHER) VALUES (" + std::to_string(key) +
            ", " + Literal(ident) + ", " + (publisher ? Literal(publisher) : "NULL") + ")");
    }
    // A document of the element table: its type QEL.DOC unless named, its file "<key>.txt".
    struct Document {
        int key;
        const char* fileType;
        const char* origAt;
        const char* origTo;
        const char* entityType = "QEL.DOC";
    };
    void AddDocument(const Document& d) {
        Run("INSERT INTO ELEMENT (QELKEY, ENTITY_TYPE, NAME, FILE_TYPE, FILE_ORIG_AT, "
            "FILE_ORIG_TO, FILE_NAME) VALUES (" +
            std::to_string(d.key) + ", " + Literal(d.entityType) + ", 'doc', " +
            Nullable(d.fileType) + ", " + Nullable(d.origAt) + ", " + Nullable(d.origTo) + ", '" +
            std::to_string(d.key) + "')");
    }
    // A site link of the document to the site record with the text (NULL when null).
    void AddSiteLink(int key, int document, int site, const char* text) {
        Run("INSERT INTO XREF_ELEMENT (QELKEY, PARENT_QELKEY, CHILD_QELKEY, RELATIONSHIP_ID, "
            "POSITION, LONG_DESC) VALUES (" +
            std::to_string(key) + ", " + std::to_string(document) + ", " + std::to_string(site) +
            ", 'QEL.XREF.DOC.LOCATION', '0', " + Nullable(text) + ")");
    }
    void AddQueueRow(int key, int document, int type, const char* finalSite, const char* destSite,
                     int fileNumber) {
        Run("INSERT INTO REPLICATOR_QUEUE (QELKEY, FKQELKEY, REPLICATION_TYPE, FINALLOCATION, "
            "DESTLOCATION, REPL_FILENR) VALUES (" +
            std::to_string(key) + ", " + std::to_string(document) + ", " + std::to_string(type) +
            ", " + Nullable(finalSite) + ", " + Nullable(destSite) + ", " +
            std::to_string(fileNumber) + ")");
    }
    // Writes the main file of the document ("docs/<key>.txt", the path of the test's document
    // types).
    static void WriteDocumentFile(int key) {
        std::filesystem::create_directories("docs");
        testsupport::WriteFile("docs/" + std::to_string(key) + ".txt", "content");
    }

    // The demo user's session at the site (none for an empty location), with the options.
    void LogInAt(const std::string& location, const std::string& options = "") {
        m_session =
            Session(m_made.ini_file,
                    (location.empty() ? std::string() : "-DLOCATION=" + location + " ") + options);
        ASSERT_EQ(Login(*m_session, "demo", m_made.demo_password), 0);
    }
    // Adds the document and element types to the session's configuration (each on a structure
    // level of its own, unsaved) and builds the object model again over them.
    void AddTypes(const std::vector<TypeDef>& documentTypes,
                  const std::vector<TypeDef>& entityTypes) {
        int level = 0;
        const bool set = testsupport::Unrecorded(*m_session, [&](Configuration& configuration) {
            bool all = true;
            const auto add = [&](const char* part, const char* structure, const TypeDef& type) {
                all = testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                          std::string(part) + "/" + type.name,
                                                          type.attributes) &&
                      testsupport::SetComponentAttributes(configuration, "/QEL:vuv",
                                                          std::string(structure) + "/Repl" +
                                                              std::to_string(++level),
                                                          {{"1", type.name}}) &&
                      all;
            };
            for (const TypeDef& type : documentTypes)
                add("DocumentTypes", "DocumentTypesStructure", type);
            for (const TypeDef& type : entityTypes)
                add("EntityTypes", "EntityTypesStructure", type);
            return all;
        });
        ASSERT_TRUE(set);
        delete m_session->GetObjectModel();
        new CObjectModel(m_session.p); // registers itself with the session, which owns it
    }
    // A document type whose main file is "docs/<FILE_NAME>.txt", with further attributes.
    static TypeDef DocType(const std::string& name, Attributes attributes = {}) {
        attributes.insert(attributes.begin(), {{"Path0", "docs"}, {"Ext0", "txt"}});
        return TypeDef{name, attributes};
    }

    ReplicationInfo& Replication() { return *m_session->GetReplicationInfo(); }
    // The document of the key as Folder_All_Document reads it.
    CComPtr<IRecordBuffer> Doc(int key) {
        CVantrelFolder* folder = m_session->GetFolderByName("Folder_All_Document");
        EXPECT_NE(folder, nullptr);
        CComPtr<IRecordBuffer> record =
            folder ? testsupport::StoredRecord(*m_session, folder, key) : nullptr;
        EXPECT_NE(record, nullptr) << "document " << key;
        return record;
    }
    std::string Rows(const std::string& query) { return testsupport::QueryRows(Admin(), query); }

    static std::string Literal(const std::string& text) {
        std::string literal = "'";
        for (const char c : text)
            literal += c == '\'' ? std::string("''") : std::string(1, c);
        return literal + "'";
    }
    static std::string Nullable(const char* text) { return text ? Literal(text) : "NULL"; }

    CComPtr<CVANTRELUser> m_session;
};

inline std::string PersonalityName(const testing::TestParamInfo<bool>& info) {
    return info.param ? "Oracle" : "MSSql";
}

} // namespace repltest
