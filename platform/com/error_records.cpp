#include "platform/com/error_records.h"

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"

#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::com::ComObject;

struct Record {
    ERRORINFO basic;
    std::u16string description;
    std::u16string source;
    std::u16string helpFile;
    DWORD helpContext;
};

std::u16string TextOf(LPCOLESTR text) {
    return text != nullptr ? std::u16string(text) : u"";
}

// The records under m_lock; the object's own IErrorInfo reads record 0 through a record object.
class ErrorRecords final : public ComObject<ErrorRecords, IErrorInfo, IErrorRecords> {
public:
    HRESULT AddErrorRecord(const ERRORINFO* basic, LPCOLESTR description, LPCOLESTR source,
                           LPCOLESTR helpFile, DWORD helpContext) override {
        if (basic == nullptr)
            return E_INVALIDARG;
        Record record{*basic, TextOf(description), TextOf(source), TextOf(helpFile), helpContext};
        std::lock_guard lock(m_lock);
        m_records.push_back(std::move(record));
        return S_OK;
    }
    HRESULT GetBasicErrorInfo(ULONG record, ERRORINFO* basic) override {
        if (basic == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        if (record >= m_records.size())
            return DISP_E_BADINDEX;
        *basic = m_records[record].basic;
        return S_OK;
    }
    HRESULT GetErrorInfo(ULONG record, LCID, IErrorInfo** info) override {
        if (info == nullptr)
            return E_INVALIDARG;
        *info = nullptr;
        Record copy;
        {
            std::lock_guard lock(m_lock);
            if (record >= m_records.size())
                return DISP_E_BADINDEX;
            copy = m_records[record];
        }
        return MakeErrorInfo(&copy, info);
    }
    HRESULT GetRecordCount(ULONG* count) override {
        if (count == nullptr)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        *count = static_cast<ULONG>(m_records.size());
        return S_OK;
    }

    HRESULT GetGUID(GUID* guid) override {
        return WithTop([&](IErrorInfo* top) { return top->GetGUID(guid); });
    }
    HRESULT GetSource(BSTR* source) override {
        return WithTop([&](IErrorInfo* top) { return top->GetSource(source); });
    }
    HRESULT GetDescription(BSTR* description) override {
        return WithTop([&](IErrorInfo* top) { return top->GetDescription(description); });
    }
    HRESULT GetHelpFile(BSTR* helpFile) override {
        return WithTop([&](IErrorInfo* top) { return top->GetHelpFile(helpFile); });
    }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        return WithTop([&](IErrorInfo* top) { return top->GetHelpContext(helpContext); });
    }

private:
    // A new error object with the record's fields, or an empty one for null.
    static HRESULT MakeErrorInfo(const Record* record, IErrorInfo** info) {
        CComPtr<ICreateErrorInfo> create;
        HRESULT hr = CreateErrorInfo(&create);
        if (FAILED(hr))
            return hr;
        if (record != nullptr) {
            create->SetGUID(record->basic.iid);
            create->SetDescription(record->description.c_str());
            create->SetSource(record->source.c_str());
            create->SetHelpFile(record->helpFile.c_str());
            create->SetHelpContext(record->helpContext);
        }
        return create.QueryInterface(info);
    }

    // Runs read on the error object of record 0 (an empty one when there is no record).
    template <class Read> HRESULT WithTop(Read read) {
        std::optional<Record> first;
        {
            std::lock_guard lock(m_lock);
            if (!m_records.empty())
                first = m_records.front();
        }
        CComPtr<IErrorInfo> top;
        const HRESULT hr = MakeErrorInfo(first ? &*first : nullptr, &top);
        return FAILED(hr) ? hr : read(top);
    }

    std::mutex m_lock;
    std::vector<Record> m_records;
};

} // namespace

namespace platform::com {

HRESULT CreateErrorRecords(IErrorRecords** records) {
    if (records == nullptr)
        return E_INVALIDARG;
    *records = nullptr;
    ErrorRecords* object = new (std::nothrow) ErrorRecords;
    if (object == nullptr)
        return E_OUTOFMEMORY;
    *records = object;
    object->AddRef();
    return S_OK;
}

} // namespace platform::com
