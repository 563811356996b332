#pragma once
// The names of a connection's tables, views and their columns as its schema spells them, looked up
// by a name written in any case: each answer of the catalogue is kept while neither the main nor
// the connection-local schema has changed since (their schema versions), so that a procedure
// that names the same objects at every call reads the catalogue once. Belongs to one connection
// and its thread; takes no lock. Answers are exactly those of the catalogue queries in the .cpp.

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace platform::dbserver {

class ServerConnection;

class SchemaNames {
public:
    explicit SchemaNames(ServerConnection& connection) : m_connection(connection) {}

    // The first table or view of the main database whose name equals name without regard to
    // case, as the schema spells it; none when there is none. Throws the connection's error
    // (ServerConnection::ThrowSqliteError) when the catalogue cannot be read.
    std::optional<std::string> Object(const std::string& name);
    // The first column of the table or view whose name equals name without regard to case, as
    // the schema spells it; none when there is none. Throws as Object.
    std::optional<std::string> Column(const std::string& object, const std::string& name);

private:
    // Forgets every answer when a schema version has changed since the answers were read.
    void Revalidate();

    ServerConnection& m_connection;
    std::optional<std::pair<int, int>> m_versions; // main and connection-local schema versions
    std::map<std::string, std::optional<std::string>> m_objects;
    std::map<std::pair<std::string, std::string>, std::optional<std::string>> m_columns;
};

} // namespace platform::dbserver
