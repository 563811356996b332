#pragma once
// What lower rooms may ask of a session's application role (office client, job server,
// replicator, web-server back end) and of the OEM extension module the role loaded. The
// session's role object implements it; one session's threads use it, without a lock.

#include <cstdint>

class IApplicationRole {
public:
    virtual bool IsOffice() const = 0;
    virtual bool IsReplicator() const = 0;
    virtual bool IsJobServer() const = 0;
    virtual bool IsWebServer() const = 0;
    // Stores the flag and writes JobServerRunning ("1"/"0", exported and read-only): the
    // dictionary's result, 0 when written.
    virtual int SetJobServerRunning(bool running) = 0;
    virtual bool IsJobServerRunning() const = 0;
    // Whether the entity type counts as engineering data: "QEL.DOC.ENG" or "QEL.PART" or a type
    // derived from either; false for a null type.
    virtual bool IsEngineeringDocType(const char* entityType) const = 0;
    // Whether LOCATION is set and equals the site name, case ignored.
    virtual bool IsLocation(const char* site) const = 0;
    // The number of relationship rules the session's OEM extension module announced; 0 without
    // a module.
    virtual std::int32_t GetOemRelationshipCount() const = 0;
    // The module's rule of that index: 0 and its relationship id and two entity types, which
    // point to texts shared by the whole process and overwritten by the next call (so the one
    // reader of the rules calls it under its once-per-process guard); 1 no module, no rule entry
    // point, or the module refused the index; 2 a blank rule; 3 no memory; 4 fewer than three
    // words.
    virtual int GetOemRelationship(int index, const char** relationshipId, const char** firstType,
                                   const char** secondType) = 0;

protected:
    ~IApplicationRole() = default;
};
