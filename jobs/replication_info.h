#pragma once
// ReplicationInfo: the session's replication support, made and deleted with the session: the own
// site and the site tree (folders LOCATION, Folder_All_Location), routes, the file information of
// documents' site links (XREF_ELEMENT) and a document's replication state here (with
// Folder_ReplicatorQueue). What it finds it keeps for the session's life. HasFileOrigTo may be
// asked on any thread; the rest runs on the session's calling thread, without a lock of its own.
// Failures are logged and answered with a failure code, an unchanged text or false.

#include "interfaces/replication_state.h"
#include "interfaces/vantrel_selection_interface.h"
#include "jobs/repl_file_info.h"
#include "platform/com/com_ptr.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

struct IRecordBuffer;
struct ISession;

// One replication state's icon file, display text and text key, each made on first use.
struct ReplStateDescription {
    std::u16string icon;
    std::u16string text;
    std::u16string textKey;
};

class ReplicationInfo : public IReplicationState {
public:
    // The states 0 to 4: at home here, not replicated here, current, on its way here, out of
    // date.
    static constexpr int kStateCount = 5;

    // Empty caches and groups, empty state descriptions, the tolerance unread. A null session
    // has no sites: every lookup fails.
    explicit ReplicationInfo(ISession* session);
    virtual ~ReplicationInfo() = default;
    ReplicationInfo(const ReplicationInfo&) = delete;
    ReplicationInfo& operator=(const ReplicationInfo&) = delete;

    // --- Sites and routes ---
    // The own site name: the session variable LOCATION, kept once it is not blank.
    std::u16string GetLocation();
    // The QELKEY of the site's record in the folder LOCATION (the first record of that IDENT),
    // as a number written by the system, cached by the upper-cased name. E_FAIL, with the line
    // "GetSiteQelkey: Cannot retrieve qelkey of site <site>" (1222), for a blank or unknown site.
    HRESULT GetSiteQelkey(const std::u16string& site, std::u16string& key);
    // The key of the own site, kept once it is not blank; empty when it cannot be found.
    std::u16string GetLocationKey();
    // Sets LOCATION_QELKEY to the own site's key (empty when unknown), exported and read-only.
    void ExportLocationKey();
    // The site's PUBLISHER in Folder_All_Location, cached by the name as written when it is not
    // blank; a root's blank publisher is given and not cached. Publisher unchanged, with the
    // line "Did not find site <site> in location table" (1222), when the site is not there.
    void GetSitePublisher(const std::u16string& site, std::u16string& publisher);
    // S_OK when GetSiteQelkey finds the site.
    HRESULT SiteExists(const std::u16string& site);
    // The site followed by its publisher chain up to the root; a chain that comes back to a site
    // already on the route stops there with one line (1222). E_FAIL and an empty route for a
    // site that does not exist.
    HRESULT GetSiteRoute(const std::u16string& site, std::vector<std::u16string>& route);
    // The next site to send to on the way from one site to another: S_OK and the site; E_FAIL,
    // next unchanged and the line "Site <from> has no route to site <to>" (1222) when the two
    // routes do not meet.
    HRESULT GetNextRelaySite(const std::u16string& from, const std::u16string& to,
                             std::u16string& next) override;

    // --- File information ---
    // The file-information text of the table for the own site.
    void BuildReplFileInfoText(const ReplFileInfo& table, std::u16string& text);
    // The record's site link of the own site; false when there is none. The line (88888) tells
    // only a document that takes part in replication (it has a home site, a destination or a site
    // link) but whose own site link cannot be read; any other document answers false silently.
    bool GetXrefRecBufFileInfo(IRecordBuffer* record, CComPtr<IRecordBuffer>& siteLink);
    // Writes the table's text into the own site link's LONG_DESC: true when it is saved; false,
    // with the line "FileInfoUpdate: Could not update Replication File Information" (88888), when
    // the site link of a replicated document cannot be read or the save fails (also when another
    // session changed the text since it was read). A document without a home site, a destination
    // and any site link takes no part in replication: false without a line. Nothing is created.
    bool FileInfoUpdate(IRecordBuffer* record, const ReplFileInfo& table);
    // The record's site links of the site and of its home site, sorted by LONG_DESC; false when
    // either key is unknown or there is no such link.
    bool SelectSiteLinks(IRecordBuffer* record, const std::u16string& site,
                         CComPtr<IVantrelSelection>& selection);
    // The number of those site links, how many of the first two carry a text, and the two texts.
    void ReadSiteLinkDescs(IRecordBuffer* record, int& count, int& filled,
                           const std::u16string& site, std::u16string& text1,
                           std::u16string& text2);
    // Reads the home site's and the site's texts into the two scratch tables; false when fewer
    // than two texts exist (count: the site links found) or a text names no site.
    bool FileInfoRead(IRecordBuffer* record, int& count, const std::u16string& site);
    // Whether the text's site name is the site.
    bool IsFileInfoOfSite(const std::u16string& site, const std::u16string& text);
    bool FileInfoCompare(IRecordBuffer* record, int n, const std::u16string& site) override;
    // The tolerance of file times in seconds: REPL_FILETIME_DIFFERENCE (a decimal from 0) on
    // first use, else 60; kept for the session's life.
    int GetFileTimeDifference();

    // --- Record accessors (empty texts for a null record or an unreadable field) ---
    // QELKEY as a number written by the system.
    std::u16string GetRecordQelkey(IRecordBuffer* record);
    std::u16string GetFileOrigAt(IRecordBuffer* record);
    std::u16string GetFileOrigTo(IRecordBuffer* record);
    // GetSiteQelkey of the record's FILE_ORIG_AT.
    HRESULT GetHomeSiteKey(IRecordBuffer* record, std::u16string& key);
    bool HasFileOrigTo(IRecordBuffer* record) const override;
    // Whether FILE_ORIG_AT is blank or is the site.
    bool IsFileOrigAtSite(IRecordBuffer* record, const std::u16string& site);

    // --- Replication state ---
    // The record's state at this site, 0 to 4; only reads.
    int GetReplState(IRecordBuffer* record) override;
    // The state's display text (its text key through the session's text dictionary), icon file
    // ("ReplState<n>.ico") and text key ("#TxRepl40<n>").
    void GetReplStateText(IRecordBuffer* record, std::u16string& text) override;
    void GetReplStateIcon(IRecordBuffer* record, std::u16string& icon) override;
    void GetReplStateTextKey(IRecordBuffer* record, std::u16string& textKey) override;
    // Adds the record's id to the collected ids: the next state query that needs the database
    // asks for all of them at once.
    void CollectRecId(IRecordBuffer* record) override;

    // --- Record tests ---
    bool IsAtHomeAtSite(IRecordBuffer* record, int n, const std::u16string& site) override;
    bool IsAtHomeHere(IRecordBuffer* record, int n) override;
    // Whether FILE_ORIG_TO and the site are not blank and the same site.
    bool IsFileOrigToSite(IRecordBuffer* record, const std::u16string& site);
    bool IsMovingHere(IRecordBuffer* record) override;
    // Whether the document-type definitions find file n of the record.
    bool DocFileExists(IRecordBuffer* record, int n);
    bool IsReplicable(IRecordBuffer* record, int n) override;
    bool IsSiteExcluded(IRecordBuffer* record, int n, const std::u16string& site) override;
    bool IsExcludedHere(IRecordBuffer* record, int n);
    bool HasSiteLink(IRecordBuffer* record, int n, const std::u16string& site) override;
    bool HasSiteLinkHere(IRecordBuffer* record, int n);
    bool IsReplicableHere(IRecordBuffer* record, int n) override;
    bool IsQueuedHere(IRecordBuffer* record, int n) override;
    bool IsFileInfoCurrentHere(IRecordBuffer* record, int n) override;

private:
    // The criterion of a document's site links after its PARENT_QELKEY.
    static constexpr const char16_t* kSiteLinkCriterion =
        u" AND RELATIONSHIP_ID='QEL.XREF.DOC.LOCATION' AND POSITION=0";

    // What the search for a document's own site link found.
    enum class SiteLinkFound { Found, NotReplicated, Failed };
    // The own site link of the record: Found with it; NotReplicated when the document has no
    // site link, home site or destination; Failed when a key or a read fails or the document is
    // replicated without a link of this site.
    SiteLinkFound FindOwnSiteLink(IRecordBuffer* record, CComPtr<IRecordBuffer>& siteLink);
    // A new selection of the session's folder with the criterion (sorted ascending by the field
    // when one is named), run; null when any step fails.
    CComPtr<IVantrelSelection> Select(const char* folder, const std::u16string& criterion,
                                      const char16_t* sortField);
    // Appends the publishers of the route's last site until a root or a site already on it.
    void AppendPublisherChain(std::vector<std::u16string>& route);
    // Whether the session's trace mask asks for the replication trace lines.
    bool Tracing() const;
    // The type's symbol, when it is set (not blank).
    bool TypeSymbol(const std::u16string& type, const std::string& symbol, std::string& value);
    // The record's group (a copy), else the collected ids, which are emptied.
    std::set<LONG> GetRecordGroup(IRecordBuffer* record);
    // Keeps a group of two or more ids and maps each of its ids to it.
    void RegisterRecordGroup(const std::set<LONG>& group);
    // The record's key, then the key of every member of its group (read in Folder_All_Document),
    // joined by commas in lists of at most 1,000 keys (the most an Oracle server takes in one);
    // the record joins its group, which is registered. None without a key.
    std::vector<std::u16string> GroupKeyLists(IRecordBuffer* record);
    // Whether one of the selection's sort values is the key.
    static bool SortValuesHoldKey(IVantrelSelection* selection, const std::u16string& key);
    // The state's description, made on first use.
    const ReplStateDescription& StateDescription(int state);

    std::map<std::u16string, std::u16string> m_publisherCache;
    std::array<ReplStateDescription, kStateCount> m_states;
    std::set<LONG> m_collectedRecIds;
    std::map<LONG, size_t> m_recordGroupIndex;
    std::vector<std::set<LONG>> m_recordGroups;
    ISession* m_session;
    int m_fileTimeDifference = -1;
    std::u16string m_locationKey;
    std::u16string m_location;
    std::map<std::u16string, std::u16string> m_siteKeyCache;
    ReplFileInfo m_siteFileInfo;
    ReplFileInfo m_homeFileInfo;
};
