#include "jobs/replication_info.h"

#include "interfaces/record_buffer_interface.h"
#include "platform/com/com_variant.h"

bool ReplicationInfo::HasFileOrigTo(IRecordBuffer* record) const {
    if (record == nullptr)
        return false;
    try {
        CComVariant value;
        if (FAILED(record->GetValue(CComVariant(u"FILE_ORIG_TO"), &value)))
            return false;
        if (FAILED(value.ChangeType(VT_BSTR)) || value.bstrVal == nullptr)
            return false;
        for (const OLECHAR* c = value.bstrVal; *c != 0; ++c)
            if (*c != u' ' && *c != u'\t')
                return true;
        return false;
    } catch (...) {
        return false;
    }
}
