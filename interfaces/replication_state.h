#pragma once
// IReplicationState: the replication questions that the record rights and the folders' script
// predicates ask of a record. The session's replication-state object implements it; any thread.

struct IRecordBuffer;

class IReplicationState {
public:
    // Whether the record's FILE_ORIG_TO is neither empty nor blanks only: the record is being
    // handed to another site. False for a null record or a failed read.
    virtual bool HasFileOrigTo(IRecordBuffer* record) const = 0;

protected:
    ~IReplicationState() = default;
};
