// The replication state of a document at this site, its texts, the record tests it is made of
// and the record groups that let one query serve the documents of a whole view.
#include "jobs/replication_info.h"

#include "base/item_lists.h"
#include "interfaces/db_folder.h"
#include "interfaces/record_buffer_interface.h"
#include "interfaces/session.h"
#include "jobs/replication_fields.h"
#include "jobs/replication_texts.h"
#include "platform/com/code_page.h"
#include "platform/com/com_bstr.h"
#include "script/vtl_db_wd.h"
#include "types/doc_type_definitions.h"

namespace {

// Only the first four characters count, in either case: "true" and "TRUE;x" pass, "1" and "tru" do
// not. An empty value is fine, because substr at position 0 does not throw.
bool BeginsWithTrue(const std::string& value) {
    return jobs::UpperText(platform::com::AnsiToWide(value.substr(0, 4))) == u"TRUE";
}

// Digits and a minus sign are plain ASCII, so each char can be widened on its own without a code
// page.
std::u16string Number(int n) {
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// The text without the characters at or below the blank on either side.
std::u16string Trimmed(std::u16string text) {
    // The end is cut first, so a text of blanks only is already empty when the front is scanned,
    // and substr(0) then returns an empty text.
    while (!text.empty() && text.back() <= u' ')
        text.pop_back();
    size_t first = 0;
    while (first < text.size() && text[first] <= u' ')
        ++first;
    return text.substr(first);
}

} // namespace

// The first test that holds decides, so the order is part of the result. A move to this site gives
// 3 even when the file information is already current, because it is tested before 2. State 4 is
// what remains: replicable here, not current and not queued. Only file number 0 is examined, and a
// null record ends as 1 because DocFileExists refuses it.
int ReplicationInfo::GetReplState(IRecordBuffer* record) {
    if (IsAtHomeHere(record, 0))
        return 0;
    if (!DocFileExists(record, 0) || !IsReplicableHere(record, 0))
        return 1;
    if (IsMovingHere(record))
        return 3;
    if (IsFileInfoCurrentHere(record, 0))
        return 2;
    return IsQueuedHere(record, 0) ? 3 : 4;
}

// The state must lie between 0 and kStateCount - 1, since it indexes m_states unchecked; the three
// callers test this first. Each part is filled on first use and kept, so state 3 gets the key
// "#TxRepl403" and the icon "ReplState3.ico" once. The reference points into the member.
const ReplStateDescription& ReplicationInfo::StateDescription(int state) {
    ReplStateDescription& description = m_states[static_cast<size_t>(state)];
    if (description.textKey.empty())
        description.textKey = u"#TxRepl40" + Number(state);
    if (description.icon.empty())
        description.icon = u"ReplState" + Number(state) + u".ico";
    // Without a session the text stays empty and is looked up again on the next call, while the
    // key and the icon are already there.
    if (description.text.empty() && m_session != nullptr)
        description.text = platform::com::AnsiToWide(
            m_session->GetUtexText(platform::com::WideToAnsi(description.textKey).c_str()));
    return description;
}

// The caller's text is left untouched when the state is out of range. Nothing is remembered per
// record: asking for text, icon and key works out the state three times.
void ReplicationInfo::GetReplStateText(IRecordBuffer* record, std::u16string& text) {
    const int state = GetReplState(record);
    if (state >= 0 && state < kStateCount)
        text = StateDescription(state).text;
}

void ReplicationInfo::GetReplStateIcon(IRecordBuffer* record, std::u16string& icon) {
    const int state = GetReplState(record);
    if (state >= 0 && state < kStateCount)
        icon = StateDescription(state).icon;
}

void ReplicationInfo::GetReplStateTextKey(IRecordBuffer* record, std::u16string& textKey) {
    const int state = GetReplState(record);
    if (state >= 0 && state < kStateCount)
        textKey = StateDescription(state).textKey;
}

// Ids gather here until GetRecordGroup takes them, so a view has to collect its records before the
// first state is asked for. The set drops duplicates.
void ReplicationInfo::CollectRecId(IRecordBuffer* record) {
    LONG id = 0;
    if (record != nullptr && SUCCEEDED(record->get_RecID(&id)))
        m_collectedRecIds.insert(id);
}

// A record that already belongs to a registered group gets a copy of that group. Otherwise it
// takes over all ids collected so far, whether or not its own id is among them.
std::set<LONG> ReplicationInfo::GetRecordGroup(IRecordBuffer* record) {
    LONG id = 0;
    if (record != nullptr && SUCCEEDED(record->get_RecID(&id))) {
        if (const auto found = m_recordGroupIndex.find(id); found != m_recordGroupIndex.end())
            return m_recordGroups[found->second];
    }
    std::set<LONG> group;
    // The swap leaves the collection empty, so the same ids are not handed out to a second group
    // and the next view starts afresh.
    group.swap(m_collectedRecIds);
    return group;
}

// A single record gains nothing from a shared query and is not kept. The index stores positions in
// m_recordGroups, so groups may be appended but not removed or reordered. An id that is in an
// older group too points to the newest one afterwards.
void ReplicationInfo::RegisterRecordGroup(const std::set<LONG>& group) {
    if (group.size() < 2)
        return;
    m_recordGroups.push_back(group);
    for (const LONG id : group)
        m_recordGroupIndex[id] = m_recordGroups.size() - 1;
}

// Returns the keys to ask for together, as lists that each fit into one IN criterion. With 7, 8
// and 9 collected, a call for record 7 gives the keys of all three and registers the group, so a
// later call for 8 asks for the same documents. The record must not be null. Without an own key
// the result is empty, and the callers' loops then find nothing.
std::vector<std::u16string> ReplicationInfo::GroupKeyLists(IRecordBuffer* record) {
    const std::u16string own = GetRecordQelkey(record);
    if (own.empty())
        return {};
    // The own key goes in first, so the record is asked for even when the document folder is not
    // available. It may appear twice, which does no harm in an IN list.
    std::vector<std::u16string> keys{own};
    std::set<LONG> group = GetRecordGroup(record);
    IDBFolder* documents =
        m_session != nullptr ? m_session->GetFolderByName("Folder_All_Document") : nullptr;
    for (const LONG id : group) {
        CComPtr<IRecordBuffer> member;
        if (documents == nullptr || FAILED(documents->GetRecordAtRecId(id, &member)))
            continue;
        if (const std::u16string key = GetRecordQelkey(member); !key.empty())
            keys.push_back(key);
    }
    // The record may not have been collected; its own id is added so that its next call finds this
    // group.
    LONG id = 0;
    if (SUCCEEDED(record->get_RecID(&id)))
        group.insert(id);
    RegisterRecordGroup(group);
    return base::ListsOf(keys);
}

// A group query returns rows of many documents, so a non-empty selection proves nothing about one
// of them. The callers sort by the key column, which lets the sort values tell whose row each one
// is. Values that cannot be read are passed over.
bool ReplicationInfo::SortValuesHoldKey(IVantrelSelection* selection, const std::u16string& key) {
    LONG count = 0;
    if (selection == nullptr || FAILED(selection->get_Count(&count)))
        return false;
    for (LONG position = 0; position < count; ++position) {
        CComBSTR value;
        if (SUCCEEDED(selection->GetSortValueAt(position, &value)) &&
            jobs::KeyNumberText(std::u16string_view(value.m_str, value.Length())) == key)
            return true;
    }
    return false;
}

// A document with a move target is at home nowhere, not even at the site that still holds its
// original.
bool ReplicationInfo::IsAtHomeAtSite(IRecordBuffer* record, int, const std::u16string& site) {
    return record != nullptr && !HasFileOrigTo(record) && IsFileOrigAtSite(record, site);
}

bool ReplicationInfo::IsAtHomeHere(IRecordBuffer* record, int n) {
    const std::u16string location = GetLocation();
    return !jobs::IsBlankText(location) && IsAtHomeAtSite(record, n, location);
}

// Both blank tests are needed: a record without a target, at a site without a location, would
// otherwise compare equal and count as moving.
bool ReplicationInfo::IsFileOrigToSite(IRecordBuffer* record, const std::u16string& site) {
    const std::u16string target = GetFileOrigTo(record);
    return !jobs::IsBlankText(target) && !jobs::IsBlankText(site) &&
           jobs::EqualNoCase(target, site);
}

bool ReplicationInfo::IsMovingHere(IRecordBuffer* record) {
    return IsFileOrigToSite(record, GetLocation());
}

// CheckDocExists wants a script context, so a local one is filled with the session and the record.
// Only the result 0 counts as existing; without a session or type definitions the file counts as
// missing.
bool ReplicationInfo::DocFileExists(IRecordBuffer* record, int n) {
    CDTY_VTL* docTypes = m_session != nullptr ? m_session->GetDty() : nullptr;
    if (record == nullptr || docTypes == nullptr)
        return false;
    VTL_DB_WD context;
    context.setCU(m_session);
    context.setIRecordBuffer(record);
    return docTypes->CheckDocExists(&context, context.getFileType().c_str(), n) == 0;
}

// The file type must say true for this file number; the entity type can then only veto. With
// REPLICATE0 true at the file type, an entity type without the symbol leaves the answer true, and
// one with "FALSE" makes it false.
bool ReplicationInfo::IsReplicable(IRecordBuffer* record, int n) {
    if (record == nullptr)
        return false;
    const std::string symbol = "REPLICATE" + std::to_string(n);
    std::string value;
    if (TypeSymbol(Trimmed(jobs::RecordFieldText(record, u"FILE_TYPE")), symbol, value) &&
        BeginsWithTrue(value)) {
        CComBSTR entityType;
        record->get_EntityType(&entityType);
        // TypeSymbol has to run before BeginsWithTrue, because it refills value, which until then
        // holds the file type's answer.
        return !TypeSymbol(Trimmed(std::u16string(entityType.m_str ? entityType.m_str : u"",
                                                  entityType.Length())),
                           symbol, value) ||
               BeginsWithTrue(value);
    }
    // Reached only when the file type does not say true: file 0 of a document with a move target
    // is replicable all the same.
    return n == 0 && HasFileOrigTo(record);
}

bool ReplicationInfo::IsSiteExcluded(IRecordBuffer* record, int n, const std::u16string& site) {
    std::string value;
    if (record == nullptr || jobs::IsBlankText(site) ||
        !TypeSymbol(Trimmed(jobs::RecordFieldText(record, u"FILE_TYPE")),
                    "ExcludeSiteForReplicate" + std::to_string(n), value))
        return false;
    // A short list names sites anywhere in it; a longer one names each between dots.
    const std::u16string list = platform::com::AnsiToWide(value);
    if (list.size() < 4)
        return list.find(site) != std::u16string::npos;
    // The dots keep one site name from matching inside a longer one: ".ABC.DE." excludes ABC but
    // not AB. The first and last names need their outer dots too.
    return list.find(u"." + site + u".") != std::u16string::npos;
}

bool ReplicationInfo::IsExcludedHere(IRecordBuffer* record, int n) {
    return IsSiteExcluded(record, n, GetLocation());
}

bool ReplicationInfo::HasSiteLink(IRecordBuffer* record, int, const std::u16string& site) {
    if (record == nullptr || jobs::IsBlankText(site))
        return false;
    int count = 0;
    int filled = 0;
    std::u16string text1;
    std::u16string text2;
    ReadSiteLinkDescs(record, count, filled, site, text1, text2);
    if (count == 0)
        return false;
    // The cheap answers come first; the query below runs only when the link count and both texts
    // leave the question open.
    if (count == 2 || IsFileInfoOfSite(site, text1) || IsFileInfoOfSite(site, text2))
        return true;
    // One site link without the site's name: the site's own link may carry no text yet. The
    // links of the record's whole group are read at once.
    std::u16string siteKey;
    const std::u16string key = GetRecordQelkey(record);
    if (FAILED(GetSiteQelkey(site, siteKey)) || key.empty())
        return false;
    for (const std::u16string& keys : GroupKeyLists(record)) {
        CComPtr<IVantrelSelection> selection =
            Select("XREF_ELEMENT",
                   u"PARENT_QELKEY IN (" + keys + u")" + kSiteLinkCriterion +
                       u" AND CHILD_QELKEY=" + siteKey,
                   u"PARENT_QELKEY");
        if (SortValuesHoldKey(selection, key))
            return true;
    }
    return false;
}

bool ReplicationInfo::HasSiteLinkHere(IRecordBuffer* record, int n) {
    return HasSiteLink(record, n, GetLocation());
}

bool ReplicationInfo::IsReplicableHere(IRecordBuffer* record, int n) {
    return record != nullptr && !jobs::IsBlankText(GetFileOrigAt(record)) &&
           HasSiteLinkHere(record, n) && IsReplicable(record, n) && !IsExcludedHere(record, n);
}

bool ReplicationInfo::IsQueuedHere(IRecordBuffer* record, int n) {
    if (record == nullptr || n < 0)
        return false;
    // A move counts as queued without any row in the queue, and for every file number from 0 up.
    if (IsMovingHere(record))
        return true;
    const std::u16string key = GetRecordQelkey(record);
    if (key.empty())
        return false;
    // Queued for this site: sent on towards it as the final site (types 8 and 4) or sent to it
    // (type 16).
    const std::u16string site = jobs::SqlTextLiteral(GetLocation());
    // The outer parentheses tie both cases to the key list and the file number. Without them AND
    // would bind before OR, and rows of types 8 and 4 would match for any file number.
    const std::u16string forSite =
        u" AND (((REPLICATION_TYPE=8 OR REPLICATION_TYPE=4) AND FINALLOCATION=" + site +
        u") OR (REPLICATION_TYPE=16 AND DESTLOCATION=" + site + u"))";
    for (const std::u16string& keys : GroupKeyLists(record)) {
        CComPtr<IVantrelSelection> selection =
            Select("Folder_ReplicatorQueue",
                   u"FKQELKEY IN (" + keys + u")" + forSite + u" AND REPL_FILENR=" + Number(n),
                   u"FKQELKEY");
        if (SortValuesHoldKey(selection, key))
            return true;
    }
    return false;
}

bool ReplicationInfo::IsFileInfoCurrentHere(IRecordBuffer* record, int n) {
    return FileInfoCompare(record, n, GetLocation());
}
