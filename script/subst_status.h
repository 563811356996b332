#pragma once
// ISubstStatus: what the substitution functions ask of the session's status definitions: the
// current status of a record (key, names, icon) and the transitions that lead on from a status
// (ISubstStatusChanges). The session's status front implements both; used on the session's thread.
// Texts handed out as const char* belong to the status definitions and stay valid for the
// session's life, except GetStatusKey's copy (valid until the next call of it).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct VTL_DB_WD;

// A cursor over a list of status transitions, standing on the first one.
class ISubstStatusChanges {
public:
    virtual ~ISubstStatusChanges() = default;

    // The target key of every listed transition, each in double quotes and followed by a blank
    // (blank keys left out); none when nothing is listed.
    virtual std::optional<std::string> GetTargetKeysText() const = 0;
    // "%d " per listed id that passes the filter (0 all, 1 those not backward, -1 the backward
    // ones, 2 the import ones), trailing blanks removed; none for an empty list.
    virtual std::optional<std::string> GetIdsText(int filter) const = 0;
    // Moves the cursor to the first transition with that id: its index, or -1 (cursor unchanged).
    virtual int SeekById(std::uint32_t id) = 0;
    // Of the transition at the cursor: the target key and display name (null past the end), and
    // whether it leads back in the life cycle or belongs to the export/import cycle.
    virtual const char* GetTargetKey() const = 0;
    virtual const char* GetName() const = 0;
    virtual bool IsBackward() const = 0;
    virtual bool IsImport() const = 0;
};

class ISubstStatus {
public:
    // The field that holds a record's status: "STATUSKEY".
    virtual const char* GetStatusFieldName(VTL_DB_WD* context) = 0;
    // The key of the status a new record of the context starts in.
    virtual const char* GetStartStatusKey(VTL_DB_WD* context) = 0;
    // The OnEnter command of the status whose key begins the text; null when none matches.
    virtual const char* GetOnEnterByKey(const char* key) = 0;
    // The display name of the status whose key begins the text; null when no status matches.
    virtual const char* GetStatusNameByKey(const char* key) = 0;
    // The icon of the status whose key begins the text: "sta00000.ico" when none matches or it
    // has no icon.
    virtual const char* GetStatusIconByKey(const char* key) = 0;
    // Of the record of the context: its current status key, the status's display name, its name
    // text (each empty when the record has no status) and its icon ("sta00000.ico" when none).
    virtual const char* GetStatusKey(VTL_DB_WD* context) = 0;
    virtual const char* GetStatusName(VTL_DB_WD* context) = 0;
    virtual const char* GetStatusNameText(VTL_DB_WD* context) = 0;
    virtual const char* GetStatusIcon(VTL_DB_WD* context) = 0;
    // The transitions that apply to the record of the context from the source key; never null.
    virtual std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefList(VTL_DB_WD* context,
                                                                        const char* sourceKey) = 0;
    // Every transition of the definitions, whatever the record; never null.
    virtual std::unique_ptr<ISubstStatusChanges> NewChangeStatusDefListAll(VTL_DB_WD* context) = 0;

protected:
    ~ISubstStatus() = default;
};
