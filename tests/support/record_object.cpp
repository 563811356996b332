#include "support/record_object.h"

#include <gtest/gtest.h>

namespace testsupport {

CComPtr<CRecordBuffer> RecordObject(IRecordBuffer* buffer) {
    void* object = nullptr;
    if (buffer == nullptr || FAILED(buffer->QueryInterface(IID_NULL, &object)))
        return nullptr;
    return static_cast<CRecordBuffer*>(object);
}

CComPtr<CRecordBuffer> NewRecord(CVantrelFolder* folder) {
    CComPtr<IRecordBuffer> buffer;
    EXPECT_EQ(folder->CreateBuffer(&buffer), S_OK);
    return RecordObject(buffer);
}

} // namespace testsupport
