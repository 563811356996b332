#pragma once
// CImportCommand: the bulk-import command of one data file of an export package: the dialect's
// bulk-import script, the connection's connect string, and the data and schema files. The
// connection fills the first two, the caller the others; Execute runs it through the
// installation's script function "QYF_CALL". Plain value object, one thread.

#include <string>

struct ISession;

class CImportCommand {
public:
    void SetScript(const std::string& script) { m_script = script; }
    const std::string& GetScript() const { return m_script; }
    // The connect string may hold the database password: it is never logged.
    void SetConnectString(const std::string& connectString) { m_connectString = connectString; }
    const std::string& GetConnectString() const { return m_connectString; }
    void SetDataFile(const std::string& path) { m_dataFile = path; }
    const std::string& GetDataFile() const { return m_dataFile; }
    void SetSchemaFile(const std::string& path) { m_schemaFile = path; }
    const std::string& GetSchemaFile() const { return m_schemaFile; }

    // The command text: the script, " IMPORTXML '", the connect string (its "$", "#" and "@"
    // escaped as "#($)", "#(#)" and "#(@)", which the argument's substitution turns back, so any
    // password arrives as written), "' ", the schema and the data file in double quotes, escaped
    // alike.
    std::string CommandText() const;
    // Calls "QYF_CALL" with the command text in a fresh context on the session's folder
    // "Folder_Root" (none when it cannot be opened), whose type declares the function: its
    // result (99 when no module declares it).
    int Execute(ISession* session) const;

private:
    std::string m_script;
    std::string m_connectString;
    std::string m_dataFile;
    std::string m_schemaFile;
};
