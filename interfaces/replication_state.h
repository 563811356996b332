#pragma once
// IReplicationState: the replication questions that the record rights, the folders' script
// predicates and the substitution functions ask of a record and of the site tree. The session's
// replication-state object implements it. HasFileOrigTo touches no state of the object and may
// be asked on any thread; the other questions read the database and the object's caches, on the
// thread of the session's call. Site names are compared without regard to case unless a question
// says otherwise; n is the document file index (0 for the main file).

#include "platform/com/hresult.h"

#include <string>

struct IRecordBuffer;

class IReplicationState {
public:
    // Whether the record's FILE_ORIG_TO is not blank: the record is being handed to another
    // site. False for a null record or a failed read.
    virtual bool HasFileOrigTo(IRecordBuffer* record) const = 0;
    // Whether file n of the record is replicated to this site: it has a home site, a site link
    // here, its types replicate it and this site is not excluded. False for a null record.
    virtual bool IsReplicableHere(IRecordBuffer* record, int n) = 0;
    // Whether the record is at home at this site (false while it is moving, and when this site
    // has no name). False for a null record.
    virtual bool IsAtHomeHere(IRecordBuffer* record, int n) = 0;
    // Whether the copy of file n at this site agrees with the home copy.
    virtual bool IsFileInfoCurrentHere(IRecordBuffer* record, int n) = 0;
    // Whether the record is moving to this site.
    virtual bool IsMovingHere(IRecordBuffer* record) = 0;
    // Whether file n of the record is on its way here: moving here, or waiting in the replicator
    // queue for this site. False for a null record or a negative n.
    virtual bool IsQueuedHere(IRecordBuffer* record, int n) = 0;
    // Whether the copy of file n at the site agrees with the home copy.
    virtual bool FileInfoCompare(IRecordBuffer* record, int n, const std::u16string& site) = 0;
    // Whether the record's document and entity types replicate file n.
    virtual bool IsReplicable(IRecordBuffer* record, int n) = 0;
    // Whether the document type's exclusion list for file n names the site (case counts).
    virtual bool IsSiteExcluded(IRecordBuffer* record, int n, const std::u16string& site) = 0;
    // Whether the record is at home at the site.
    virtual bool IsAtHomeAtSite(IRecordBuffer* record, int n, const std::u16string& site) = 0;
    // Whether the record has a site link to the site.
    virtual bool HasSiteLink(IRecordBuffer* record, int n, const std::u16string& site) = 0;

    // The record's replication state here, 0 to 4 (at home, not replicated here, current, on its
    // way here, out of date); only reads. Then the state's display text, icon file and text key.
    virtual int GetReplState(IRecordBuffer* record) = 0;
    virtual void GetReplStateText(IRecordBuffer* record, std::u16string& text) = 0;
    virtual void GetReplStateIcon(IRecordBuffer* record, std::u16string& icon) = 0;
    virtual void GetReplStateTextKey(IRecordBuffer* record, std::u16string& textKey) = 0;
    // Adds the record's id to the records whose states the next state query reads together.
    virtual void CollectRecId(IRecordBuffer* record) = 0;
    // The next site on the way from one site to another: S_OK and the site; E_FAIL, next
    // unchanged and a line in the error log (1222), when there is no way.
    virtual HRESULT GetNextRelaySite(const std::u16string& from, const std::u16string& to,
                                     std::u16string& next) = 0;

protected:
    ~IReplicationState() = default;
};
