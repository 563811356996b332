/*
 * Fetches one stored row through the session's folder, by filling a blank buffer with the key and
 * searching with it, and can set the result into a new working-data context.
 */
#include "types/doc_type_records.h"

#include "base/kernel_rights.h"
#include "dataobjects/vantrel_folder.h"

namespace doctypetest {

CComPtr<IRecordBuffer> StoredDocument(CVANTRELUser& session, int key) {
    CVantrelFolder* folder = session.GetFolderByName("DEMO_DOCUMENT");
    CComPtr<IRecordBuffer> wanted;
    if (folder == nullptr || FAILED(folder->CreateBuffer(&wanted)))
        return nullptr;
    {
        // The guard lives only in this block, so it is gone before the lookup runs.
        const KernelRights guard(session.GetKernelRightsCounter());
        wanted->SetValue(CComVariant(u"QELKEY"), CComVariant(LONG{key}));
    }
    CComPtr<IRecordBuffer> found;
    LONG count = 0;
    // A successful call that counts zero or several rows also ends in null.
    if (FAILED(folder->GetRecordByKey(wanted, &found, &count)) || count != 1)
        return nullptr;
    return found;
}

std::unique_ptr<VTL_DB_WD> DocumentContext(CVANTRELUser& session, int key) {
    auto context = std::make_unique<VTL_DB_WD>();
    context->setCU(&session);
    if (CComPtr<IRecordBuffer> record = StoredDocument(session, key))
        context->setIRecordBuffer(record);
    return context;
}

} // namespace doctypetest
