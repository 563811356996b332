#pragma once
// The prepared commands of the configuration table (CONFIGURATION2): insert, update, delete and
// find a row by key, the procedure that hands out the key of a configuration element and the one
// that purges a subtree from profiles. Prepare once on a connection, then Execute per row. Every
// failure is thrown as a long, except in CSelectCommand::Execute; one object, one thread. Each
// command keeps the base's Execute beside its own typed one, as it overrides neither operation.

#include "database/ado_command.h"

#include <string>
#include <vector>

namespace database {

// The six values of a row, bound to parameters of the same types for insert and update.
class ConfigurationRowCommand : public CADOCommand {
public:
    explicit ConfigurationRowCommand(BSTR table) : CADOCommand(table) {}
    using CADOCommand::Execute;

    // Sets the six values (an empty value as NULL) and runs the statement without records.
    void Execute(double key, int profile, const std::string& type, const std::string& name,
                 const std::string& value, double parent);

protected:
    CCommandParameter<double, 5, 1, 0> m_key;
    CCommandParameter<int, 3, 1, 0> m_profile;
    CCommandParameterStr<200, 1, 2, 0> m_type;
    CCommandParameterStr<200, 1, 81, 0> m_name;
    CCommandParameterStr<200, 1, 256, 1> m_value;
    CCommandParameter<double, 5, 1, 0> m_parent;
};

} // namespace database

// "INSERT INTO <table> (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) VALUES (?,?,?,?,?,?)".
class CInsertCommand : public database::ConfigurationRowCommand {
public:
    explicit CInsertCommand(BSTR table) : ConfigurationRowCommand(table) {}
    void Prepare(_Connection* connection);
};

// "UPDATE <table> SET PROFILE = ?, TYPE = ?, NAME = ?, VALUE = ?, PARENT = ? WHERE QELKEY = ?".
class CUpdateCommand : public database::ConfigurationRowCommand {
public:
    explicit CUpdateCommand(BSTR table) : ConfigurationRowCommand(table) {}
    void Prepare(_Connection* connection);
};

// "DELETE FROM <table> WHERE QELKEY = ?".
class CDeleteCommand : public CADOCommand {
public:
    explicit CDeleteCommand(BSTR table) : CADOCommand(table) {}
    void Prepare(_Connection* connection);
    using CADOCommand::Execute;
    void Execute(double key);

private:
    CCommandParameter<double, 5, 1, 0> m_key;
};

// "SELECT QELKEY FROM <table> WHERE QELKEY = ?".
class CSelectCommand : public CADOCommand {
public:
    explicit CSelectCommand(BSTR table) : CADOCommand(table) {}
    void Prepare(_Connection* connection);
    using CADOCommand::Execute;
    // The key of the row that has it; 0 when the key is not above 0 (nothing runs then), when no
    // row has it, or after any failure (which is swallowed).
    double Execute(double key);

private:
    CCommandParameter<double, 5, 1, 0> m_key;
};

// The procedure "qel_get_qelkey_for_cfg", or "qel_get_qelkey_for_configuration" when that fails.
class CGenerateQelKeyCommand : public CADOCommand {
public:
    CGenerateQelKeyCommand() = default;
    void Prepare(_Connection* connection);
    using CADOCommand::Execute;
    // The key of the row of (parent key, name, profile). exists: 0 when the procedure drew a new
    // key (the row must be inserted), non-zero when the row exists (it must be updated); it is -1
    // when the call fails, which is thrown.
    double Execute(short& exists, double parentKey, const std::string& name, LONG profile);

private:
    void Run(const char16_t* procedure);

    CCommandParameter<int, 3, 2, 0> m_typeOfElement;
    CCommandParameter<double, 5, 2, 0> m_retval;
    CCommandParameter<double, 5, 1, 0> m_parentval;
    CCommandParameterStr<200, 1, 80, 0> m_nameval;
    CCommandParameter<LONG, 3, 1, 0> m_layerval;
};

// The procedure "qel_purge_vuv" (the class name is spelled so).
class CPurgeComannd : public CADOCommand {
public:
    explicit CPurgeComannd(BSTR table) : CADOCommand(table) {}
    void Prepare(_Connection* connection);
    using CADOCommand::Execute;
    // Deletes the subtree of the component path ("/a/b") in each of the profiles: the
    // procedure's return value, non-zero when it deleted rows.
    int Execute(const std::string& path, const std::vector<int>& profiles);

private:
    CCommandParameterStr<200, 1, 255, 0> m_path;
    CCommandParameterStr<200, 1, 255, 0> m_profiles;
    CCommandParameter<int, 3, 4, 0> m_returnValue;
};
