#include "support/record_object.h"

#include "base/kernel_rights.h"
#include "interfaces/session.h"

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

CComPtr<IRecordBuffer> StoredRecord(ISession& session, CVantrelFolder* folder, int key) {
    CComPtr<IRecordBuffer> wanted;
    EXPECT_EQ(folder->CreateBuffer(&wanted), S_OK);
    {
        const KernelRights guard(session.GetKernelRightsCounter());
        wanted->SetValue(CComVariant(u"QELKEY"), CComVariant(LONG{key}));
    }
    CComPtr<IRecordBuffer> found;
    LONG count = 0;
    if (FAILED(folder->GetRecordByKey(wanted, &found, &count)) || count != 1)
        return nullptr;
    return found;
}

std::unique_ptr<VTL_DB_WD> NewContext(ISession* session, IRecordBuffer* record,
                                      CVantrelFolder* folder) {
    auto context = std::make_unique<VTL_DB_WD>();
    context->setCU(session);
    if (record != nullptr)
        context->setIRecordBuffer(record);
    else
        context->setIFolder(folder);
    return context;
}

} // namespace testsupport
