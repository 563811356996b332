#pragma once
// NamedSelection: a session's selections kept under names (compared in upper case) for the
// session's life. Each entry holds a selection made empty for a folder and filled record by
// record; Push puts another selection in its place until Pop. Names are chosen by the caller or
// generated ("___SeleSet" and a process-wide hexadecimal counter). Results are the selection
// methods' HRESULTs passed on, 0 for success and -1 for an unknown name or a missing argument,
// unless a member says otherwise. Used on the session's calling thread without a lock; the name
// counter is atomic.

#include "interfaces/vantrel_selection_interface.h"
#include "platform/com/com_ptr.h"
#include "script/subst_named_selections.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct IRecBufFunction;
struct IRecordBuffer;
struct ISession;
struct IVantrelFolder;
struct IViewBase;

// One named selection: its current selection, the one a Push set aside, and its name as given.
class NamedSelectionEntry {
public:
    NamedSelectionEntry(CComPtr<IVantrelSelection> selection, std::string name);
    NamedSelectionEntry(const NamedSelectionEntry&) = delete;
    NamedSelectionEntry& operator=(const NamedSelectionEntry&) = delete;

    IVantrelSelection* GetCurrent() const { return m_current; }
    IVantrelSelection* GetSaved() const { return m_saved; }
    const std::string& GetName() const { return m_name; }
    // 1 for a null selection. Otherwise an earlier Push is undone first (one level only), the
    // current selection is set aside and the given one (a reference held) becomes current: 0.
    int Push(IVantrelSelection* selection);
    // With a selection set aside: the current one is released and the saved one is current again.
    void Pop();

private:
    CComPtr<IVantrelSelection> m_current;
    CComPtr<IVantrelSelection> m_saved;
    std::string m_name;
};

class NamedSelection : public ISubstNamedSelections {
public:
    explicit NamedSelection(ISession* session);
    // Deletes every entry, which releases its selections.
    virtual ~NamedSelection();
    NamedSelection(const NamedSelection&) = delete;
    NamedSelection& operator=(const NamedSelection&) = delete;

    // The entry of the name; null for an empty name (null or blank) or an unknown one.
    NamedSelectionEntry* Find(const char* name);
    bool Exists(const char* name) { return Find(name) != nullptr; }
    // Deletes an entry of the name, then makes one whose selection is a new empty selection of
    // the folder: 0; -1 for an empty name, a null folder or a folder that makes no selection (no
    // entry then). Traced (3651) when the test mask has all of 0x2C.
    int Selection_Create(IVantrelFolder* folder, const char* name);
    // Selection_Create under the next generated name that no entry has: the entry's name (valid
    // while the entry lives), or null when the creation failed.
    const char* CreateUnique(IVantrelFolder* folder);
    // Deletes the entry: 0, also when there is none; 2 for an empty name.
    int Delete(const char* name);

    // Appends the record id of the record (unless present): PutRecId's result; -1 also when the
    // record's id cannot be read or is 0.
    int AddRecord(const char* name, IRecordBuffer* record);
    // Appends every record id (other than 0) of the selection, of the view's shown records, or
    // of the other named selection: the last PutRecId's result (0 when none was appended).
    int AddSelection(const char* name, IVantrelSelection* selection);
    int AddShown(const char* name, IViewBase* view);
    int AddNamed(const char* name, const char* other);
    // The same for removing: RemoveRecId's results.
    int RemoveRecord(const char* name, IRecordBuffer* record);
    int RemoveSelection(const char* name, IVantrelSelection* selection);
    int RemoveShown(const char* name, IViewBase* view);
    int RemoveNamed(const char* name, const char* other);
    // Empties the current selection (RemoveAll).
    int Clear(const char* name);

    // The Count of the current selection; 0 for an unknown name.
    long GetCount(const char* name) override;
    // The record at the position, and a clone of the current selection, for the caller; -1 with
    // a null result for an unknown name or a null out pointer.
    int GetRecordAt(const char* name, long position, IRecordBuffer** record);
    int Clone(const char* name, IVantrelSelection** clone);
    int Push(const char* name, IVantrelSelection* selection);
    int Pop(const char* name);
    // Calls the callback for the records of the current selection, which the walk holds until
    // its end (the callback may delete or replace the entry): the selection's answer (S_OK, or a
    // failure when a record could not be read, the others still walked); -1 for an unknown name
    // or no callback.
    [[nodiscard]] int EnumSelection(const char* name, IRecBufFunction* function);
    // A new heap text (str_free): the text substituted in the context of the first record of the
    // named selection, or through its folder when it has no record; null for an unknown name, a
    // failure (logged, 3651) or an empty result.
    char* Selection_Info(const char* name, const char* text) override;

    // Calls the visitor for each entry with a non-empty name, in key order, with the name as
    // given, its folder's name and its Count: the last result; 0 when none was called; -1 for no
    // visitor.
    using Visitor = std::function<int(const char* name, const char* table, long size)>;
    int ForEach(const Visitor& visitor);
    // Writes the table of the named selections (two header lines, one line each): ForEach's
    // result; -1 for a null file.
    int Dump(std::FILE* file);

private:
    ISession* m_session;
    std::map<std::string, std::unique_ptr<NamedSelectionEntry>> m_entries; // by upper-case name
};
