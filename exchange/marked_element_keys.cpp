// The staged keys the element import works with.
#include "exchange/marked_element_keys.h"

#include "interfaces/record_buffer_interface.h"
#include "interfaces/vantrel_folder_interface.h"
#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_ptr.h"

#include <cstdlib>

namespace {

std::string Substituted(IRecordBuffer* record, const char* text) {
    CComBSTR value;
    if (record == nullptr || FAILED(record->Substitute(CComBSTR(std::string_view(text)), &value)))
        return "";
    return value.ToAnsi();
}

} // namespace

namespace exchange {

bool IsDecimalNumber(const std::string& text) {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

bool KeyOrder::operator()(const std::string& a, const std::string& b) const {
    const double x = std::strtod(a.c_str(), nullptr);
    const double y = std::strtod(b.c_str(), nullptr);
    return x != y ? x < y : a < b;
}

} // namespace exchange

bool CollectMarkedElementKeys(IVantrelFolder* folder, exchange::MarkedKeys& keys,
                              std::string& list) {
    keys.clear();
    list.clear();
    CComPtr<IVantrelSelection> selection;
    if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) || selection == nullptr)
        return true;
    selection->And(CComBSTR(u"QEL_MARK_FLAG=1"));
    selection->DoUpdate();
    LONG count = 0;
    selection->get_Count(&count);
    for (LONG position = 0; position < count; ++position) {
        CComPtr<IRecordBuffer> record;
        if (FAILED(selection->GetRecordAt(position, &record)) || record == nullptr)
            continue;
        const std::string key = Substituted(record, "#QELKEY");
        if (!exchange::IsDecimalNumber(key))
            continue;
        list += (list.empty() ? "" : ",") + key;
        keys[key] = Substituted(record, "#(status:id)");
    }
    return true;
}
