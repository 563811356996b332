#pragma once
// ReplicationInfo: the session's replication-state object, made with the session and deleted by
// its destructor. It answers the replication questions that the record rights and the folder's
// script predicates ask of a record. No state of its own yet; any thread.

#include "interfaces/replication_state.h"

struct IRecordBuffer;

class ReplicationInfo : public IReplicationState {
public:
    ReplicationInfo() = default;
    virtual ~ReplicationInfo() = default;
    ReplicationInfo(const ReplicationInfo&) = delete;
    ReplicationInfo& operator=(const ReplicationInfo&) = delete;

    // Whether the record's FILE_ORIG_TO, read with GetValue by name and converted to text, is
    // neither empty nor blanks only: the record is being handed to another site. False for a
    // null record, a failed read or a failed conversion.
    bool HasFileOrigTo(IRecordBuffer* record) const override;
};
