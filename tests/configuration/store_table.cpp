#include "store_table.h"

#include "configuration/config_component.h"
#include "platform/ado/field.h"
#include "platform/ado/recordset.h"
#include "platform/com/code_page.h"
#include "platform/com/com_variant.h"

#include <algorithm>
#include <map>
#include <sqlite3.h>
#include <sstream>
#include <stdexcept>

namespace cfgtest {

StoreTable::StoreTable(bool oracle) : m_table(oracle) {
    m_table.Run("DELETE FROM CONFIGURATION2");
    // Keys drawn by the saves stay clear of the keys the tests choose.
    m_table.Run("UPDATE QELKEY SET QELKEY = 1000000");
    m_table.Tier("GLOBAL", "1");
    m_table.Tier("GROUP:", "2");
    m_table.Tier("USER:", "3");
    m_table.Registration("GLOBAL", std::to_string(kGlobal));
    m_table.Registration("GROUP:STAFF", std::to_string(kStaff));
    m_table.Registration("USER:ANN", std::to_string(kAnn));
    m_table.Registration("USER:BOB", std::to_string(kBob));
    m_table.User("ann", "staff");
    m_table.User("bob", "staff");
}

void StoreTable::Row(double key, int profile, const std::string& type, const std::string& name,
                     const std::string& value, double parent) {
    // Written beside the server layer, which would refuse texts longer than the columns.
    std::ostringstream statement;
    statement.precision(17);
    statement << "INSERT INTO CONFIGURATION2 (QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT) VALUES ("
              << key << ", " << profile << ", '" << type << "', '" << name << "', "
              << (value == "NULL" ? value : "'" + value + "'") << ", " << parent << ")";
    RunOnFile(m_table.DatabaseFile(), statement.str());
}

void StoreTable::GlobalTree() {
    Row(10, kGlobal, "C", "Root", "NULL", 0.00001);
    Row(11, kGlobal, "C", "QEL:vuv", "NULL", 10);
    Row(12, kGlobal, "C", "Folders", "NULL", 11);
}

namespace {

struct TableRow {
    int profile;
    std::string type, name, value;
    double parent;
};

std::string Text(const CComVariant& value) {
    CComVariant copy(value);
    if (copy.vt == VT_NULL || copy.vt == VT_EMPTY)
        return "";
    copy.ChangeType(VT_BSTR);
    return platform::com::BstrToAnsi(copy.bstrVal);
}

double Number(const CComVariant& value) {
    CComVariant copy(value);
    copy.ChangeType(VT_R8);
    return copy.dblVal;
}

} // namespace

std::vector<std::string> StoreTable::Rows() {
    std::map<double, TableRow> rows;
    _RecordsetPtr records = m_table.connection()->Execute(
        CComBSTR(u"SELECT QELKEY, PROFILE, TYPE, NAME, VALUE, PARENT FROM CONFIGURATION2 "
                 u"WHERE PROFILE >= 2"),
        nullptr, adCmdText);
    for (; !records->GetEOF(); records->MoveNext()) {
        const auto field = [&](LONG i) {
            return records->GetFields()->GetItem(CComVariant(i))->GetValue();
        };
        rows[Number(field(0))] = {static_cast<int>(Number(field(1))), Text(field(2)),
                                  Text(field(3)), Text(field(4)), Number(field(5))};
    }
    const auto path = [&rows](double key) {
        std::string text;
        for (int depth = 0; depth < 64; ++depth) {
            const auto found = rows.find(key);
            if (found == rows.end())
                return (key == 0.00001 ? "" : "?") + text;
            text = "/" + found->second.name + text;
            key = found->second.parent;
        }
        return "cycle" + text;
    };
    std::vector<std::string> lines;
    for (const auto& [key, row] : rows) {
        std::string line =
            std::to_string(row.profile) + " " + row.type + " " + path(row.parent) + "/" + row.name;
        if (row.type == "A")
            line += "=" + row.value;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::unique_ptr<Configuration> StoreTable::Open(const std::string& profile) {
    auto configuration = std::make_unique<Configuration>();
    if (!configuration->Init(m_table.ConnectBstr(), ProfileTable::Table(), -1, false) ||
        !configuration->Load(profile, true))
        return nullptr;
    return configuration;
}

namespace {

void DescribeInto(CConfigComponent* component, int layer, const std::string& path,
                  std::vector<std::string>& lines) {
    CConfigComponent::AttributeList attributes;
    component->GetAttributes(attributes, true, false, layer);
    for (const auto& [name, attribute] : attributes)
        lines.push_back(path + "@" + attribute->GetName() + "=" +
                        attribute->GetValue(layer, false));
    if (auto super = component->GetSuper(false, layer))
        lines.push_back(path + "@Super=" + super->GetFullPathName());
    if (component->IsAbstract(false, layer))
        lines.push_back(path + "@Abstract");
    CConfigComponent::ComponentList children;
    component->GetChildComponents(children, true, false, layer);
    for (const auto& [key, child] : children) {
        const std::string childPath = path + "/" + child->GetName();
        lines.push_back(childPath);
        DescribeInto(child, layer, childPath, lines);
    }
}

} // namespace

std::vector<std::string> Describe(CConfigComponent* component, int layer) {
    std::vector<std::string> lines;
    DescribeInto(component, layer, "", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

void RunOnFile(const std::string& file, const std::string& statement) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(statement + ": " + message);
}

void WidenConfigurationTable(const std::string& file) {
    RunOnFile(file, "CREATE TABLE CONFIGURATION2_WIDE (QELKEY FLOAT NOT NULL PRIMARY KEY, "
                    "PROFILE INT NOT NULL, TYPE VARCHAR(1) COLLATE NOCASE NOT NULL, "
                    "NAME VARCHAR(200) COLLATE NOCASE NOT NULL, VALUE VARCHAR(500) COLLATE NOCASE, "
                    "PARENT FLOAT NOT NULL); "
                    "INSERT INTO CONFIGURATION2_WIDE SELECT * FROM CONFIGURATION2; "
                    "DROP TABLE CONFIGURATION2; "
                    "ALTER TABLE CONFIGURATION2_WIDE RENAME TO CONFIGURATION2");
}

} // namespace cfgtest
