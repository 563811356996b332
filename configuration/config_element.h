#pragma once
// CConfigElementBase, the root of every node of the configuration tree, and CConfigElement<T>,
// which keeps the node's data per profile layer (layer_table.h) and reports every change of its
// own data to the owning configuration's change set. Slots 0, 5, 21, 22 and 23 throw `false`
// when the layer has no data; the Find and Has slots answer null or false instead, also for a
// layer outside the table. Not synchronised: callers hold the owning configuration's lock.

#include "configuration/layer_data.h"
#include "configuration/layer_table.h"

#include <cstdint>
#include <optional>
#include <string>

class Configuration;

class CConfigElementBase {
public:
    virtual ~CConfigElementBase() = default;

    // The layer's data (with own only: only data of the layer itself); throws false when none.
    virtual LayerDataBase& GetLayerData(int layer, bool ownOnly) const = 0;
    // The same, null when none.
    virtual LayerDataBase* FindLayerData(int layer, bool ownOnly) const = 0;
    // The profile number of the layer; 0 for a layer the configuration does not have.
    virtual int GetLayerProfile(int layer) const = 0;
    // 0 component, 1 attribute, 2 super attribute, 3 abstract attribute.
    virtual int GetElementKind() const = 0;
    virtual std::string GetName() const = 0;
    // The element's value in the layer; throws false when the layer has no data.
    virtual std::string GetValue(int layer, bool ownOnly) const = 0;
    virtual std::optional<std::string> FindValue(int layer, bool ownOnly) const = 0;
    // The QELKEY that the element's row has in PARENT.
    virtual double GetParentKey(int layer, bool ownOnly) const = 0;
    // The distance from the root (the root is 0).
    virtual int GetDepth() const = 0;
    virtual std::uint32_t GetLayerTag(int layer) const = 0;
    // False only for a layer outside the table.
    virtual bool SetLayerTag(std::uint32_t tag, int layer) = 0;
    virtual bool HasOwnData(int layer) const = 0;
    // Own only: the layer has data of its own; else: the layer shows data (own or fallen through).
    virtual bool HasLayerData(bool ownOnly, int layer) const = 0;
    virtual bool IsLayerSet(int layer) const = 0;
    // The first layer at or above the given one with own data; -1 when none.
    virtual int NextOwnLayer(int layer) const = 0;
    // The layer count less one (-1 without layers).
    virtual int GetLastLayer() const = 0;
    virtual std::uint32_t GetLayerCount() const = 0;
    virtual std::uint32_t GetOwnDataCount() const = 0;
    // No layer has own data.
    virtual bool IsEmpty() const = 0;
    // The mark the save sets on the elements whose keys it has handled.
    virtual void SetVisited(bool visited) { m_visited = visited; }
    virtual bool IsVisited() const { return m_visited; }
    // The change state of the layer's data; throws false when none.
    virtual int GetChangeState(int layer, bool ownOnly) const = 0;
    // Set the change state or the key of the layer's own data; throw false when it has none.
    virtual void SetChangeState(int state, int layer) = 0;
    virtual void SetLayerKey(double key, int layer) = 0;

private:
    bool m_visited = false;
};

template <class T> class CConfigElement : public CConfigElementBase {
public:
    // owner: the configuration whose layers and change set the element uses (not owned, never
    // null); layerCount: the number of layers, fixed for the element's life.
    CConfigElement(Configuration* owner, std::uint32_t layerCount);

    T& GetLayerData(int layer, bool ownOnly) const override;
    T* FindLayerData(int layer, bool ownOnly) const override;
    int GetLayerProfile(int layer) const override;
    std::uint32_t GetLayerTag(int layer) const override;
    bool SetLayerTag(std::uint32_t tag, int layer) override;
    bool HasOwnData(int layer) const override;
    bool HasLayerData(bool ownOnly, int layer) const override;
    bool IsLayerSet(int layer) const override;
    int NextOwnLayer(int layer) const override;
    int GetLastLayer() const override;
    std::uint32_t GetLayerCount() const override;
    std::uint32_t GetOwnDataCount() const override;
    bool IsEmpty() const override;
    int GetChangeState(int layer, bool ownOnly) const override;
    void SetChangeState(int state, int layer) override;
    void SetLayerKey(double key, int layer) override;
    virtual Configuration* GetConfiguration() const;
    // Removes the layer's own data (notifying codes 0 and 1); false when it has none.
    virtual bool RemoveLayer(int layer);

    // Gives the layer a copy of data as its own data (notifying code 2). When the layer has own
    // data already: with overwrite, data's payload replaces the existing record's, which keeps
    // its key and change state (notifying code 3); without, nothing happens and the answer is
    // false.
    bool SetLayerData(int layer, const T& data, bool overwrite);
    // Copies the own data of layer from to layer to (as SetLayerData with overwrite), then
    // removes layer from's data when removeSource is set. A copy into a layer without own data
    // enters as new data (key 0, stored), so the change set records it as an insert. False when
    // from equals to, from has no own data, or a step fails.
    bool CopyLayer(int from, int to, bool removeSource, bool overwrite);

private:
    void Notify(int code, int layer);

    CLayerTable<T> m_layers;
    Configuration* m_configuration;
};

extern template class CConfigElement<LayerDataBase>;
extern template class CConfigElement<AttributeLayerData>;
extern template class CConfigElement<SuperAttributeLayerData>;
extern template class CConfigElement<AbstractAttributeLayerData>;
