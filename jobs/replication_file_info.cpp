// The replication support's file information: the text a site writes into its site link of a
// document, the reading of the home site's and a site's texts, and their comparison.
#include "jobs/replication_info.h"

#include "base/error_log.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "jobs/replication_fields.h"
#include "jobs/replication_texts.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "platform/com/com_variant.h"

#include <climits>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kFileInfoLogCode = 88888;
constexpr int kDefaultFileTimeDifference = 60;

std::string Ansi(const std::u16string& text) {
    return platform::com::WideToAnsi(text);
}

void TellSiteLinkUnread() {
    errplog(kFileInfoLogCode,
            "GetXrefRecBufFileInfo: Error getting Replication File Info from XREF");
}

// A decimal from 0 (digits only, blanks around); none for any other text.
bool ReadTolerance(const std::string& text, int& seconds) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos)
        return false;
    long long value = 0;
    for (size_t i = first; i <= last; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Compared after each digit: 2147483648 is refused, and value stays far from the limits of
        // long long.
        if (value > INT_MAX)
            return false;
    }
    seconds = static_cast<int>(value);
    return true;
}

} // namespace

void ReplicationInfo::BuildReplFileInfoText(const ReplFileInfo& table, std::u16string& text) {
    text = ReplFileInfoText(GetLocation(), table);
}

ReplicationInfo::SiteLinkFound ReplicationInfo::FindOwnSiteLink(IRecordBuffer* record,
                                                                CComPtr<IRecordBuffer>& siteLink) {
    // The caller's pointer is emptied first, so that every result but Found leaves it null.
    siteLink.Release();
    const std::u16string key = GetRecordQelkey(record);
    // Without a document key the own site's key is not looked up at all; if either is missing, the
    // search ends as Failed before a criterion is built with an empty number.
    const std::u16string siteKey = key.empty() ? std::u16string() : GetLocationKey();
    if (siteKey.empty())
        return SiteLinkFound::Failed;
    CComPtr<IVantrelSelection> selection = Select(
        "XREF_ELEMENT",
        u"PARENT_QELKEY=" + key + kSiteLinkCriterion + u" AND CHILD_QELKEY=" + siteKey, nullptr);
    LONG count = 0;
    if (selection == nullptr || FAILED(selection->get_Count(&count)))
        return SiteLinkFound::Failed;
    if (count > 0) {
        if (SUCCEEDED(selection->GetRecordAt(0, &siteLink)) && siteLink != nullptr)
            return SiteLinkFound::Found;
        siteLink.Release();
        return SiteLinkFound::Failed;
    }
    // No link of this site: a document without a home site, a destination and any site link
    // is not replicated.
    if (!jobs::IsBlankText(GetFileOrigAt(record)) || HasFileOrigTo(record))
        return SiteLinkFound::Failed;
    // The second search leaves out the child key, so it also finds links to other sites. An error
    // in it counts as Failed, not as "no links", so that the caller still reports it.
    CComPtr<IVantrelSelection> links =
        Select("XREF_ELEMENT", u"PARENT_QELKEY=" + key + kSiteLinkCriterion, nullptr);
    LONG linked = 0;
    if (links == nullptr || FAILED(links->get_Count(&linked)) || linked > 0)
        return SiteLinkFound::Failed;
    return SiteLinkFound::NotReplicated;
}

bool ReplicationInfo::GetXrefRecBufFileInfo(IRecordBuffer* record,
                                            CComPtr<IRecordBuffer>& siteLink) {
    const SiteLinkFound found = FindOwnSiteLink(record, siteLink);
    if (found == SiteLinkFound::Failed)
        TellSiteLinkUnread();
    return found == SiteLinkFound::Found;
}

bool ReplicationInfo::FileInfoUpdate(IRecordBuffer* record, const ReplFileInfo& table) {
    try {
        std::u16string text;
        BuildReplFileInfoText(table, text);
        CComPtr<IRecordBuffer> siteLink;
        const SiteLinkFound found = FindOwnSiteLink(record, siteLink);
        if (found == SiteLinkFound::NotReplicated)
            return false;
        // A refused save and Failed both fall through to the errplog at the end, as an exception
        // does; Failed therefore writes two lines, NotReplicated none. Update must answer exactly
        // S_OK: another success code counts as not saved.
        if (found == SiteLinkFound::Failed)
            TellSiteLinkUnread();
        else if (SUCCEEDED(siteLink->SetValue(
                     CComVariant(u"LONG_DESC"),
                     CComVariant(CComBSTR(static_cast<UINT>(text.size()), text.c_str()).m_str))) &&
                 siteLink->Update() == S_OK)
            return true;
    } catch (...) {
        // Reported below like every other failure.
    }
    errplog(kFileInfoLogCode, "FileInfoUpdate: Could not update Replication File Information");
    return false;
}

bool ReplicationInfo::SelectSiteLinks(IRecordBuffer* record, const std::u16string& site,
                                      CComPtr<IVantrelSelection>& selection) {
    selection.Release();
    std::u16string siteKey;
    std::u16string homeKey;
    const std::u16string key = GetRecordQelkey(record);
    // The tests run left to right: a record without a key stops before a site lookup can log a
    // line. A blank FILE_ORIG_AT makes GetHomeSiteKey fail, so a document without a home site gets
    // no selection.
    if (key.empty() || FAILED(GetSiteQelkey(site, siteKey)) ||
        FAILED(GetHomeSiteKey(record, homeKey)))
        return false;
    // Sorting by LONG_DESC also makes that text the sort value, which ReadSiteLinkDescs fetches by
    // position without opening the records. Which site comes first therefore depends on the texts,
    // not on which one is home.
    selection = Select("XREF_ELEMENT",
                       u"PARENT_QELKEY=" + key + kSiteLinkCriterion + u" AND (CHILD_QELKEY=" +
                           homeKey + u" OR CHILD_QELKEY=" + siteKey + u")",
                       u"LONG_DESC");
    LONG count = 0;
    if (selection == nullptr || FAILED(selection->get_Count(&count)) || count < 1) {
        selection.Release();
        return false;
    }
    return true;
}

void ReplicationInfo::ReadSiteLinkDescs(IRecordBuffer* record, int& count, int& filled,
                                        const std::u16string& site, std::u16string& text1,
                                        std::u16string& text2) {
    count = 0;
    filled = 0;
    text1.clear();
    text2.clear();
    CComPtr<IVantrelSelection> selection;
    if (SelectSiteLinks(record, site, selection)) {
        // A read that failed counts nothing.
        LONG rows = 0;
        if (FAILED(selection->get_Count(&rows)))
            return;
        // Both start at the number of links; each of the first two positions without a text takes
        // one off filled. Two links of which one has an empty LONG_DESC give count 2 and filled 1.
        count = filled = static_cast<int>(rows);
        std::u16string* texts[] = {&text1, &text2};
        for (LONG position = 0; position < 2; ++position) {
            CComBSTR value;
            if (SUCCEEDED(selection->GetSortValueAt(position, &value)) && value.Length() > 0)
                texts[position]->assign(value.m_str, value.Length());
            else
                --filled;
        }
    }
    if (Tracing()) {
        errplog(kFileInfoLogCode, "FileInfoRead: LONG_DESC of site1:%s", Ansi(text1).c_str());
        errplog(kFileInfoLogCode, "FileInfoRead: LONG_DESC of site2:%s", Ansi(text2).c_str());
    }
}

bool ReplicationInfo::FileInfoRead(IRecordBuffer* record, int& count, const std::u16string& site) {
    int filled = 0;
    std::u16string texts[2];
    ReadSiteLinkDescs(record, count, filled, site, texts[0], texts[1]);
    // With fewer than two texts the scratch tables keep what an earlier call left, and a failed
    // conversion leaves them only partly renewed, so their contents count only after true.
    if (filled < 2)
        return false;
    // The tables are filled in text order and put right at the end: with home site B and copy site
    // A, the text "(A) ..." sorts first and lands in the home table, so the two are swapped.
    ReplFileInfo* tables[] = {&m_homeFileInfo, &m_siteFileInfo};
    for (int i = 0; i < 2; ++i) {
        if (Tracing())
            errplog(kFileInfoLogCode, "ConvertDBInfoToReplFileInfo input: %s",
                    Ansi(texts[i]).c_str());
        if (!ConvertDBInfoToReplFileInfo(texts[i], *tables[i])) {
            errplog(kFileInfoLogCode, "FileInfoRead: ConvertDBInfoToReplFileInfo %d failed", i);
            return false;
        }
    }
    // The texts come sorted by themselves: the home table must hold the home site's text.
    if (!IsFileInfoOfSite(GetFileOrigAt(record), texts[0]))
        std::swap(m_homeFileInfo, m_siteFileInfo);
    return true;
}

bool ReplicationInfo::IsFileInfoOfSite(const std::u16string& site, const std::u16string& text) {
    return jobs::EqualNoCase(ReplFileInfoSite(text), site);
}

bool ReplicationInfo::FileInfoCompare(IRecordBuffer* record, int n, const std::u16string& site) {
    if (record == nullptr)
        return false;
    // A blank FILE_ORIG_AT also ends here, as IsFileOrigAtSite takes it for any site; at the home
    // site itself there is no second site's text to compare with.
    if (IsFileOrigAtSite(record, site))
        return true;
    int count = 0;
    if (!FileInfoRead(record, count, site)) {
        if (count < 2 && !HasFileOrigTo(record))
            errplog(kFileInfoLogCode,
                    "FileInfoCompare::FileInfoRead on document %s with site %s found only %d "
                    "site link",
                    Ansi(GetRecordQelkey(record)).c_str(), Ansi(site).c_str(), count);
        return false;
    }
    const ReplFileInfoEntry home = m_homeFileInfo.At(n);
    const ReplFileInfoEntry copy = m_siteFileInfo.At(n);
    // With neither size nor time recorded at home for file n, there is nothing a copy could differ
    // from. An index the tables do not hold gives the same answer, since At returns an empty
    // entry.
    if (home.size == 0 && home.time == 0)
        return true;
    // From here home has at least one value; a single zero on either side counts as different.
    if (copy.size == 0 || home.size == 0 || copy.time == 0 || home.time == 0)
        return false;
    // Widened before subtracting, since the times are unsigned: 100 minus 130 would wrap in 32
    // bits, here it gives -30 and a distance of 30. The limit is inclusive: with a tolerance of
    // 60, times 60 seconds apart still match and 61 do not.
    const long long apart = std::llabs(static_cast<long long>(home.time) - copy.time);
    return copy.size == home.size && apart <= GetFileTimeDifference();
}

int ReplicationInfo::GetFileTimeDifference() {
    // A negative member marks the tolerance as not read yet. ReadTolerance gives no negative
    // number, so the variable is read once and a later change to it has no effect.
    if (m_fileTimeDifference < 0) {
        int seconds = kDefaultFileTimeDifference;
        // An empty value, a negative number or no number at all leaves the default.
        if (m_session == nullptr ||
            !ReadTolerance(m_session->GetEnvString("REPL_FILETIME_DIFFERENCE"), seconds))
            seconds = kDefaultFileTimeDifference;
        m_fileTimeDifference = seconds;
    }
    return m_fileTimeDifference;
}
