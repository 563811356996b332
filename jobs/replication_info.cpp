// The replication support's own site and site keys, the record accessors and the helpers its
// operations share: the selections of the session's folders, the trace switch and type symbols.
#include "jobs/replication_info.h"

#include "base/error_log.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"
#include "jobs/replication_fields.h"
#include "jobs/replication_texts.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/qelenv.h"

namespace {

constexpr int kSiteLogCode = 1222;
// The trace bits of the session's trace mask that ask for the replication trace lines.
constexpr int kTraceBits = 0x2F;

CComBSTR Bstr(const std::u16string& text) {
    return CComBSTR(static_cast<UINT>(text.size()), text.c_str());
}

} // namespace

ReplicationInfo::ReplicationInfo(ISession* session) : m_session(session) {}

CComPtr<IVantrelSelection> ReplicationInfo::Select(const char* folderName,
                                                   const std::u16string& criterion,
                                                   const char16_t* sortField) {
    // The order matters: the criterion is added after ClearCriteria, and DoUpdate comes last
    // because it runs the selection with the criterion and sort fields given before. Errors and
    // exceptions both end as null, so callers need a single test and must make it before using the
    // pointer.
    try {
        IDBFolder* folder = m_session != nullptr ? m_session->GetFolderByName(folderName) : nullptr;
        CComPtr<IVantrelSelection> selection;
        if (folder == nullptr || FAILED(folder->CreateSelection(&selection)) ||
            selection == nullptr || FAILED(selection->ClearCriteria()) ||
            FAILED(selection->And(Bstr(criterion))))
            return nullptr;
        if (sortField != nullptr &&
            FAILED(selection->SetSortFields(CComBSTR(sortField), CComBSTR(u"ASC"))))
            return nullptr;
        if (FAILED(selection->DoUpdate()))
            return nullptr;
        return selection;
    } catch (...) {
        return nullptr;
    }
}

bool ReplicationInfo::Tracing() const {
    // One bit of kTraceBits is enough; they need not all be set.
    return m_session != nullptr && (m_session->GetTestMask() & kTraceBits) != 0;
}

bool ReplicationInfo::TypeSymbol(const std::u16string& type, const std::string& symbol,
                                 std::string& value) {
    value.clear();
    ITypeModel* model = m_session != nullptr ? m_session->GetTypeModel() : nullptr;
    if (model == nullptr || jobs::IsBlankText(type))
        return false;
    const std::string name = platform::com::WideToAnsi(type);
    // A symbol that is found but blank counts as not set, although value then holds the blanks;
    // callers must go by the result, not by value.
    return model->GetTypeSymbol(name.c_str(), symbol.c_str(), value) &&
           !jobs::IsBlankText(platform::com::AnsiToWide(value));
}

std::u16string ReplicationInfo::GetLocation() {
    // Only a name that is not blank is kept; until then each call reads LOCATION again, so a value
    // set later is still picked up.
    if (m_location.empty() && m_session != nullptr) {
        const std::u16string location =
            platform::com::AnsiToWide(m_session->GetEnvString("LOCATION"));
        if (!jobs::IsBlankText(location))
            m_location = location;
        return location;
    }
    return m_location;
}

HRESULT ReplicationInfo::GetSiteQelkey(const std::u16string& site, std::u16string& key) {
    const auto fail = [&site] {
        errplog(kSiteLogCode, "GetSiteQelkey: Cannot retrieve qelkey of site %s",
                platform::com::WideToAnsi(site).c_str());
        return E_FAIL;
    };
    if (jobs::IsBlankText(site))
        return fail();
    // The cache ignores case, but the search uses the name as the caller wrote it: "Rome" and
    // "ROME" share one cache entry, and whichever is asked first goes into the IDENT criterion.
    const std::u16string upper = jobs::UpperText(site);
    if (const auto cached = m_siteKeyCache.find(upper);
        cached != m_siteKeyCache.end() && !jobs::IsBlankText(cached->second)) {
        key = cached->second;
        return S_OK;
    }
    CComPtr<IVantrelSelection> selection =
        Select("LOCATION", u"IDENT=" + jobs::SqlTextLiteral(site), nullptr);
    CComPtr<IRecordBuffer> record;
    // An unknown site shows as a failed or null first record. Failures are not cached, so the next
    // call searches and logs again; key stays as the caller passed it.
    if (selection == nullptr || FAILED(selection->GetRecordAt(0, &record)) || record == nullptr)
        return fail();
    const std::u16string found = jobs::RecordKeyText(record);
    if (found.empty())
        return fail();
    m_siteKeyCache[upper] = found;
    key = found;
    return S_OK;
}

std::u16string ReplicationInfo::GetLocationKey() {
    if (!jobs::IsBlankText(m_locationKey))
        return m_locationKey;
    std::u16string key;
    // After a failed lookup key is still empty and is returned that way; m_locationKey is not set,
    // so the next call tries again.
    if (SUCCEEDED(GetSiteQelkey(GetLocation(), key)) && !jobs::IsBlankText(key))
        m_locationKey = key;
    return key;
}

void ReplicationInfo::ExportLocationKey() {
    if (m_session == nullptr)
        return;
    static constexpr char kName[] = "LOCATION_QELKEY";
    const std::string text = std::string(kName) + "=" + platform::com::WideToAnsi(GetLocationKey());
    // sizeof counts the closing null, so 16 - 1 passes 15, the length of the name in front of the
    // equals sign.
    m_session->GetEnvironment().putReadonly(text.c_str(), static_cast<int>(sizeof kName - 1));
}

std::u16string ReplicationInfo::GetRecordQelkey(IRecordBuffer* record) {
    return jobs::RecordKeyText(record);
}

std::u16string ReplicationInfo::GetFileOrigAt(IRecordBuffer* record) {
    return jobs::RecordFieldText(record, u"FILE_ORIG_AT");
}

std::u16string ReplicationInfo::GetFileOrigTo(IRecordBuffer* record) {
    return jobs::RecordFieldText(record, u"FILE_ORIG_TO");
}

HRESULT ReplicationInfo::GetHomeSiteKey(IRecordBuffer* record, std::u16string& key) {
    return GetSiteQelkey(GetFileOrigAt(record), key);
}

bool ReplicationInfo::HasFileOrigTo(IRecordBuffer* record) const {
    // Reads the record alone and touches no member, which keeps it independent of the caches that
    // the other methods fill without a lock.
    return !jobs::IsBlankText(jobs::RecordFieldText(record, u"FILE_ORIG_TO"));
}

bool ReplicationInfo::IsFileOrigAtSite(IRecordBuffer* record, const std::u16string& site) {
    const std::u16string home = GetFileOrigAt(record);
    // A blank home site matches every site, even a blank one; otherwise the names are compared
    // without regard to case.
    return jobs::IsBlankText(home) || jobs::EqualNoCase(home, site);
}
