#include "dataobjects/first_native_error.h"

#include "platform/ado/errors.h"
#include "platform/com/com_error.h"

LONG GetFirstNativeError(_Connection* connection) {
    try {
        if (connection == nullptr || connection->GetState() != adStateOpen)
            return 0;
        ErrorsPtr errors = connection->GetErrors();
        if (errors == nullptr || errors->GetCount() == 0)
            return 0;
        return errors->GetItem(CComVariant(0L))->GetNativeError();
    } catch (...) {
        return 0;
    }
}
