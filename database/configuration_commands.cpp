/*
 * Runs the prepared statements that insert, update, delete and look up configuration rows by
 * QELKEY, and the stored procedures that supply a key and purge entries. Prepare builds the text,
 * creates the ADO command and appends its parameters; Execute then sets their values and runs it,
 * as often as needed. Prepare has to come first, because setting a parameter that was not created
 * fails. For the table commands it also replaces the table name in m_commandText with the whole
 * statement, so it suits one call per object.
 */
#include "database/configuration_commands.h"

#include "base/hresult_check.h"
#include "platform/com/com_variant.h"

#include <string_view>

namespace {

constexpr LONG kTextNoRecords = adCmdText | adExecuteNoRecords;
constexpr LONG kProcedureNoRecords = adCmdStoredProc | adExecuteNoRecords;

constexpr const char16_t* kKeyProcedure = u"qel_get_qelkey_for_cfg";
constexpr const char16_t* kKeyProcedureFallback = u"qel_get_qelkey_for_configuration";
constexpr const char16_t* kPurgeProcedure = u"qel_purge_vuv";

// before + the table name + after.
CComBSTR Statement(std::u16string_view before, const CComBSTR& table, std::u16string_view after) {
    // A null table name counts as empty text. With the table CFG, the delete command gets DELETE
    // FROM CFG WHERE QELKEY = ?.
    std::u16string text(before);
    text.append(table.m_str ? table.m_str : u"", table.Length());
    text.append(after);
    return CComBSTR(static_cast<UINT>(text.size()), text.c_str());
}

// The name of a positional parameter.
CComBSTR Positional() {
    return CComBSTR(u"");
}

} // namespace

void database::ConfigurationRowCommand::Execute(double key, int profile, const std::string& type,
                                                const std::string& name, const std::string& value,
                                                double parent) {
    // Values are set through the members, so this order is free and the same code suits statements
    // that list the columns differently. Which ? a value fills was settled when Prepare appended
    // the parameters.
    m_key.SetValue(key);
    m_profile.SetValue(profile);
    m_type.SetValue(type);
    m_name.SetValue(name);
    m_value.SetValue(value);
    m_parent.SetValue(parent);
    CADOCommand::Execute(nullptr, nullptr, kTextNoRecords, nullptr);
}

void CInsertCommand::Prepare(_Connection* connection) {
    m_commandText =
        Statement(u"INSERT INTO ", m_commandText,
                  u" (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) VALUES (?,?,?,?,?,?)");
    Create(connection, adCmdText, m_commandText);
    // ADO matches the ? marks to the parameters by position, so the parameters must be appended in
    // the order of the column list above.
    m_key.Create(m_command, Positional());
    m_profile.Create(m_command, Positional());
    m_type.Create(m_command, Positional());
    m_name.Create(m_command, Positional());
    m_value.Create(m_command, Positional());
    m_parent.Create(m_command, Positional());
}

void CUpdateCommand::Prepare(_Connection* connection) {
    m_commandText =
        Statement(u"UPDATE ", m_commandText,
                  u" SET PROFILE = ?, TYPE = ?, NAME = ?, VALUE = ?, PARENT = ? WHERE QELKEY = ?");
    Create(connection, adCmdText, m_commandText);
    m_profile.Create(m_command, Positional());
    m_type.Create(m_command, Positional());
    m_name.Create(m_command, Positional());
    m_value.Create(m_command, Positional());
    m_parent.Create(m_command, Positional());
    // The key comes last here, unlike in the insert, because its ? stands in the WHERE part at the
    // end.
    m_key.Create(m_command, Positional());
}

void CDeleteCommand::Prepare(_Connection* connection) {
    m_commandText = Statement(u"DELETE FROM ", m_commandText, u" WHERE QELKEY = ?");
    Create(connection, adCmdText, m_commandText);
    m_key.Create(m_command, Positional());
}

void CDeleteCommand::Execute(double key) {
    m_key.SetValue(key);
    CADOCommand::Execute(nullptr, nullptr, kTextNoRecords, nullptr);
}

void CSelectCommand::Prepare(_Connection* connection) {
    m_commandText = Statement(u"SELECT QELKEY FROM ", m_commandText, u" WHERE QELKEY = ?");
    Create(connection, adCmdText, m_commandText);
    m_key.Create(m_command, Positional());
}

// Answers the key itself when a row has it and 0 when none does.
double CSelectCommand::Execute(double key) {
    // Written as a negation so that a NaN is turned away along with zero and negative keys, before
    // any query is run.
    if (!(key > 0))
        return 0;
    try {
        m_key.SetValue(key);
        _RecordsetPtr records;
        CADOCommand::Execute(nullptr, nullptr, adCmdText, &records);
        if (!records || records->GetEOF())
            return 0;
        const CComVariant value = records->GetFields()->GetItem(CComVariant(LONG{0}))->GetValue();
        // The column may arrive in another numeric type, so it is converted to VT_R8 before dblVal
        // is read. A failed conversion throws and ends in the handler below.
        CComVariant number;
        HResultCheck hr;
        hr = number.ChangeType(VT_R8, &value);
        records->Close();
        return number.dblVal;
    } catch (...) {
        // A failed query gives the same answer as a missing row, so callers cannot tell the two
        // apart.
        return 0;
    }
}

void CGenerateQelKeyCommand::Prepare(_Connection* connection) {
    m_commandText = kKeyProcedure;
    Create(connection, adCmdStoredProc, m_commandText);
    m_typeOfElement.Create(m_command, CComBSTR(u"typeOfElement"));
    m_retval.Create(m_command, CComBSTR(u"retval"));
    m_parentval.Create(m_command, CComBSTR(u"parentval"));
    m_nameval.Create(m_command, CComBSTR(u"nameval"));
    m_layerval.Create(m_command, CComBSTR(u"layerval"));
}

void CGenerateQelKeyCommand::Run(const char16_t* procedure) {
    // Each run names its procedure, so that a failed first choice is tried again next time.
    if (m_prepared) {
        HResultCheck hr;
        hr = m_command->put_CommandText(CComBSTR(procedure));
    }
    CADOCommand::Execute(nullptr, nullptr, kProcedureNoRecords, nullptr);
}

double CGenerateQelKeyCommand::Execute(short& exists, double parentKey, const std::string& name,
                                       LONG profile) {
    // Stays -1 when no key could be had: the caller reports a missing key source.
    exists = -1;
    // All values are set anew for each call, because m_typeOfElement and m_retval are also read
    // back after the run and may still hold an earlier result.
    m_typeOfElement.SetValue(0);
    m_retval.SetValue(-1.0);
    m_parentval.SetValue(parentKey);
    m_nameval.SetValue(name);
    m_layerval.SetValue(profile);
    try {
        // A thrown long from the first procedure leads to a second attempt under the other name
        // with the same values. If that fails too, its exception reaches the caller.
        Run(kKeyProcedure);
    } catch (long) {
        Run(kKeyProcedureFallback);
    }
    // Both results are read after the run, and exists is assigned last, so it is still -1 if
    // reading either of them throws.
    const double key = m_retval.GetValue();
    exists = static_cast<short>(m_typeOfElement.GetValue());
    return key;
}

void CPurgeComannd::Prepare(_Connection* connection) {
    m_commandText = kPurgeProcedure;
    Create(connection, adCmdStoredProc, m_commandText);
    // Appended first because ADO expects a procedure's return value ahead of its other parameters.
    m_returnValue.Create(m_command, Positional());
    m_path.Create(m_command, CComBSTR(u"PATH"));
    m_profiles.Create(m_command, CComBSTR(u"PROFILESID"));
}

int CPurgeComannd::Execute(const std::string& path, const std::vector<int>& profiles) {
    std::string list;
    for (const int profile : profiles) {
        // The comma goes before each number but the first: 3, 7 and 12 become 3,7,12. Without
        // profiles the list stays empty and the procedure still runs.
        if (!list.empty())
            list += ',';
        list += std::to_string(profile);
    }
    m_path.SetValue(path);
    m_profiles.SetValue(list);
    CADOCommand::Execute(nullptr, nullptr, kProcedureNoRecords, nullptr);
    // Holds the procedure's answer once the run above has finished, so the order matters.
    return m_returnValue.GetValue();
}
