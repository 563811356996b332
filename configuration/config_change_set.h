#pragma once
// CConfigChangeSet: what the next save of a configuration must write. Every change of an
// element's own data is reported here; it records the rows to delete (keys in removal order) and
// the (element, layer) pairs to insert or update, and keeps the change listeners. Recording and
// listeners start suspended. Not synchronised: the owning configuration's lock guards it.

#include <cstddef>
#include <set>
#include <utility>
#include <vector>

class CConfigElementBase;
class CConfigComponent;
class CConfigAttribute;
class CSuperAttribute;
class CAbstractAttribute;

// Told of the changes of the tree, one operation per element kind; each gets the change code,
// the layer and the element.
class CConfigChangeListener {
public:
    virtual ~CConfigChangeListener() = default;
    virtual void ComponentChanged(int code, int layer, CConfigComponent* component) = 0;
    virtual void AttributeChanged(int code, int layer, CConfigAttribute* attribute) = 0;
    virtual void SuperAttributeChanged(int code, int layer, CSuperAttribute* attribute) = 0;
    virtual void AbstractAttributeChanged(int code, int layer, CAbstractAttribute* attribute) = 0;
};

class CConfigChangeSet {
public:
    // The change codes.
    static constexpr int kAboutToRemove = 0; // own data of a layer is about to be removed
    static constexpr int kRemoved = 1;       // own data of a layer has been removed
    static constexpr int kAdded = 2;         // a layer has been given new own data
    static constexpr int kOverwritten = 3;   // a layer's own data has been overwritten

    using Pending = std::set<std::pair<CConfigElementBase*, int>>;

    // Records the change of the element's layer unless recording is suspended: new data becomes
    // an insert, overwritten stored data an update, and data about to be removed leaves its
    // pending write and, when its row exists in the table, its key among the deleted keys. Then,
    // unless listeners are suspended, tells every listener in slot order by the element's kind.
    void Notify(int code, CConfigElementBase* element, int layer);
    bool HasChanges() const;
    // Sets both suspend flags (recording and listeners).
    void SetTracking(bool suspended);
    bool IsRecordingSuspended() const { return m_suspendRecording; }
    bool AreListenersSuspended() const { return m_suspendListeners; }
    // Clears the deleted keys and the pending pairs, then sets both suspend flags.
    void Reset(bool suspended);
    // Clears the deleted keys and the pending pairs; the flags stay.
    void Clear();
    const std::vector<double>& GetDeletedKeys() const { return m_deletedKeys; }
    const Pending& GetPending() const { return m_pending; }

    // Stores the listener (not owned) in the first free slot, or a new one: its slot index.
    std::size_t AddListener(CConfigChangeListener* listener);
    // The last slot is dropped, any other becomes free; an index of no slot changes nothing.
    void RemoveListener(std::size_t slot);
    const std::vector<CConfigChangeListener*>& GetListeners() const { return m_listeners; }

private:
    void Record(int code, CConfigElementBase* element, int layer);
    void Inform(int code, CConfigElementBase* element, int layer);

    bool m_suspendRecording = true;
    bool m_suspendListeners = true;
    std::vector<double> m_deletedKeys;
    Pending m_pending;
    std::vector<CConfigChangeListener*> m_listeners;
};
