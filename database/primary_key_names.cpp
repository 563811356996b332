// The primary-key columns of a table, read through the provider's schema rowset on a connection
// of the entry's own.
#include "database/connection_base.h"

#include "base/hresult_check.h"
#include "platform/ado/oledb_consumer.h"
#include "platform/com/code_page.h"

HRESULT CConnectionBase::ReadPrimaryKeyNames(CComBSTR& names, const char* catalog,
                                             const char* schema, const char* table) {
    HResultCheck hr;
    CDataSource source;
    hr = source.OpenFromInitializationString(m_connectString.m_str ? m_connectString.m_str : u"");
    CSession session;
    hr = session.Open(source);
    CPrimaryKeys keys;
    hr = keys.Open(session, catalog, schema, table);
    bool found = false;
    HRESULT next;
    while ((next = keys.MoveNext()) == S_OK) {
        if (names.Length() > 0)
            hr = names.Append(u",");
        hr = names.Append(platform::com::AnsiToWide(keys.m_szColumnName).c_str());
        found = true;
    }
    hr = next;
    keys.Close();
    session.Close();
    source.Close();
    return found ? S_OK : E_FAIL;
}
