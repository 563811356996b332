#include "support/query_rows.h"

#include "platform/ado/recordset.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

namespace testsupport {

std::string QueryRows(_ConnectionPtr connection, const std::string& query) {
    std::string text;
    _RecordsetPtr rows = connection->Execute(CComBSTR(std::string_view(query)), nullptr, adCmdText);
    for (; !rows->GetEOF(); rows->MoveNext()) {
        if (!text.empty())
            text += ";";
        for (LONG i = 0; i < rows->GetFields()->GetCount(); ++i) {
            CComVariant value = rows->GetFields()->GetItem(CComVariant(i))->GetValue();
            text += (i > 0 ? "," : "") + (SUCCEEDED(value.ChangeType(VT_BSTR))
                                              ? CComBSTR(value.bstrVal).ToAnsi()
                                              : std::string("-"));
        }
    }
    return text;
}

} // namespace testsupport
