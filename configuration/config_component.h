#pragma once
// CConfigComponent: a node of the configuration tree (children, attributes, a super link, an
// abstract flag, all per profile layer); names are unique per parent regardless of case. "locks"
// marks operations that enter the configuration's lock; the others expect the caller to hold it.
// Walks along supers or children never enter a component twice on their way, so super cycles
// neither hang nor overflow; a component left without data in every layer is deleted at once,
// after every super link naming it has been removed.

#include "configuration/abstract_attribute.h"
#include "configuration/config_attribute.h"
#include "configuration/config_element.h"
#include "configuration/super_attribute.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CConfigComponent : public CConfigElement<LayerDataBase> {
public:
    // Children by lower-cased name.
    using ChildMap = std::map<std::string, std::unique_ptr<CConfigComponent>>;
    // Collected components by ordering key, collected attributes by lower-cased name (not owned).
    using ComponentList = std::map<std::string, CConfigComponent*>;
    using AttributeList = std::map<std::string, CConfigAttribute*>;
    // The components of a tree being read, by the QELKEY of their rows.
    using KeyMap = std::map<double, CConfigComponent*>;

    // A walk over a subtree (Accept).
    class CVisitorBase {
    public:
        virtual ~CVisitorBase() = default;
        // True: walk into the component, then call OnLeave.
        virtual bool OnComponent(CConfigComponent* component, int layer) = 0;
        virtual void OnLeave(CConfigComponent* component, int layer) = 0;
        virtual void OnAttribute(CConfigAttribute* attribute, int layer) = 0;
        virtual bool WantsAttributes() const = 0;
    };

    // Copies the walked subtree below a target component, each element with its source's name,
    // value and QELKEY in the walked layer (overwrite off), and points the key map's entries of
    // the copied components at their copies. It never walks into a component it made itself.
    class CCoper : public CVisitorBase {
    public:
        CCoper(KeyMap& keyMap, CConfigComponent* target);
        bool OnComponent(CConfigComponent* component, int layer) override;
        void OnLeave(CConfigComponent* component, int layer) override;
        void OnAttribute(CConfigAttribute* attribute, int layer) override;
        bool WantsAttributes() const override { return true; }
        // The component below which the next copy goes.
        CConfigComponent* GetTarget() const { return m_target; }

    private:
        KeyMap& m_keyMap;
        CConfigComponent* m_target;
        std::set<const CConfigComponent*> m_made;
    };

    // The outcome of a super link read from a row.
    enum class SuperLink {
        kLinked,
        kNotFound, // the path names no component seen in the layer
        kCycle,    // the link would close a cycle of super links (or name the component itself)
        kRefused,  // the layer has a link of its own and overwrite was off
    };

    // A child at position in parent's child map.
    CConfigComponent(Configuration* configuration, std::uint32_t layerCount,
                     CConfigComponent* parent, ChildMap::iterator position,
                     const std::string& name);
    // A tree root.
    CConfigComponent(Configuration* configuration, std::uint32_t layerCount,
                     const std::string& name);
    ~CConfigComponent() override;
    CConfigComponent(const CConfigComponent&) = delete;
    CConfigComponent& operator=(const CConfigComponent&) = delete;

    int GetElementKind() const override;
    std::string GetName() const override;
    // The empty text when the layer has data.
    std::string GetValue(int layer, bool ownOnly) const override;
    std::optional<std::string> FindValue(int layer, bool ownOnly) const override;
    // The parent's QELKEY in the layer (0 when the parent has none there); 0.00001 for a root.
    double GetParentKey(int layer, bool ownOnly) const override;
    int GetDepth() const override;

    CConfigComponent* GetParent() const { return m_parent; }
    // The key in the parent's child map, or "_ROOT_ID_" for a root.
    std::string GetOrderingKey() const;
    CSuperAttribute& GetSuperAttribute() { return m_superAttribute; }
    const CSuperAttribute& GetSuperAttribute() const { return m_superAttribute; }
    CAbstractAttribute& GetAbstractAttribute() { return m_abstractAttribute; }
    const CAbstractAttribute& GetAbstractAttribute() const { return m_abstractAttribute; }

    // Lookups. ignoreSuper: look at this component only; ownOnly: only data of the layer itself.
    CConfigComponent* FindChildComponent(const std::string& name, bool ignoreSuper, bool ownOnly,
                                         int layer) const;
    // As FindChildComponent; throws false when there is none.
    CConfigComponent& GetChildComponentOrThrow(const std::string& name, bool ignoreSuper,
                                               bool ownOnly, int layer) const;
    // Null for "Super" and "Abstract" (exact case).
    CConfigAttribute* FindAttribute(const std::string& name, bool ignoreSuper, bool ownOnly,
                                    int layer) const;
    std::optional<std::string> GetAttributeValue(const std::string& name, bool ignoreSuper,
                                                 bool ownOnly, int layer) const;
    // Adds the children that have data in the layer, then (unless ignoreSuper) those of the
    // super chain whose ordering keys are not yet present (locks).
    void GetChildComponents(ComponentList& out, bool ignoreSuper, bool ownOnly, int layer) const;
    int GetComponentCount(bool ignoreSuper, bool ownOnly, int layer) const;
    void GetAttributes(AttributeList& out, bool ignoreSuper, bool ownOnly, int layer) const;
    int GetAttributeCount(bool ignoreSuper, bool ownOnly, int layer) const;
    CConfigComponent* GetSuper(bool ownOnly, int layer) const;
    // Appends the super, its super and so on (locks).
    void GetSuperChain(std::vector<CConfigComponent*>& out, bool ownOnly, int layer) const;
    // Appends the components linking to this one in the layer, then theirs, and so on (locks).
    void GetSubComponents(std::vector<CConfigComponent*>& out, bool ownOnly, int layer) const;
    bool IsAbstract(bool ownOnly, int layer) const;
    // "/" + name for each component from below the root down to this one; "" for a root.
    std::string GetFullPathName() const;
    // "/" starts at the root, "." is this component, ".." the parent, a name a child. Null for a
    // path that names nothing seen in the layer, for a plain first segment and above the root.
    CConfigComponent* ResolvePath(const std::string& path, bool ignoreSuper, bool ownOnly,
                                  int layer) const;
    // Both have data in the layer and other is this component or lies below it.
    bool IsAncestorOf(const CConfigComponent* other, int layer) const;
    void Accept(CVisitorBase& visitor, bool ignoreSuper, bool ownOnly, int layer);

    // Changes. overwrite lets a creation replace the layer's existing own data.
    // Refuses an invalid name (locks).
    CConfigComponent* CreateChild(const std::string& name, bool overwrite, int layer);
    CConfigComponent* CreateChildInternal(const std::string& name, double key, bool overwrite,
                                          int layer);
    // Removes the child's own data in the layer with that of its subtree; remaining (when given)
    // receives what is then seen under the name (locks).
    bool RemoveChild(const std::string& name, int layer, CConfigComponent** remaining);
    // Copies the child under a new name in the layer and removes the old one (locks).
    bool Rename(const std::string& oldName, const std::string& newName, bool ignoreSuper,
                bool ownOnly, int layer);
    // Copies the child name as seen in layer below target (as newName, or its own name) into
    // targetLayer; never into its own subtree (locks).
    bool CopyComponent(const std::string& name, int layer, bool ignoreSuper, bool ownOnly,
                       CConfigComponent* target, const std::optional<std::string>& newName,
                       int targetLayer, bool overwrite);
    // Refuses an invalid name or value, and "Super" and "Abstract" (locks).
    CConfigAttribute* CreateAttribute(const std::string& name, const std::string& value,
                                      bool overwrite, int layer);
    CConfigAttribute* CreateAttributeInternal(const std::string& name, const std::string& value,
                                              double key, bool overwrite, int layer);
    // CreateAttribute with overwrite (locks).
    bool SetAttributeValue(const std::string& name, const std::string& value, int layer);
    // remaining (when given) receives what is then seen under the name (locks).
    bool RemoveAttribute(const std::string& name, int layer, CConfigAttribute** remaining);
    // Links to the component the path names; refuses a path over 250 characters, the component
    // itself and a super whose chain leads back here (locks).
    bool SetSuper(const std::string& path, bool overwrite, int layer);
    bool ClearSuper(int layer);                 // (locks)
    bool SetAbstract(bool abstract, int layer); // (locks)
    bool ClearAbstract(int layer);              // (locks)
    // Used while the tree is read: set the link or flag from a row, without path work (locks).
    SuperLink SetSuperFromRow(const std::string& path, double key, bool overwrite, int layer);
    bool SetAbstractFromRow(const std::string& value, double key, bool overwrite, int layer);
    // Takes the child out of the child map without deleting it; it becomes a root owned by the
    // caller. False when it is not a child of this component.
    bool DetachChild(CConfigComponent* child);
    // Moves the subtree's own data from one layer to another (publishing).
    bool CopyLayerRecursive(int from, int to, bool ignoreSuper, bool removeSource, bool overwrite);
    // CopyLayerRecursive, then the path above is made to exist in to and pruned in from.
    bool PublishSubtree(int from, int to, bool ignoreSuper, bool removeSource, bool overwrite);
    // Gives this component and every parent up to the first with own data in the layer own data.
    void EnsurePathToRoot(int layer);
    // Removes the layer's own data of this component and its parents while it holds nothing of
    // its own there and they exist in another layer too.
    void PruneEmptyPath(int layer);

private:
    // Components a walk has met, so that it never enters one twice.
    using MetSet = std::set<const CConfigComponent*>;

    static std::string Lower(const std::string& name);
    const CConfigComponent* GetRoot() const;
    bool HasOwnContent(int layer) const;
    bool RemoveLayerRecursive(int layer);
    bool WouldCloseCycle(const CConfigComponent* super, int layer) const;
    void DeleteChildIfEmpty(ChildMap::iterator position);
    void ReleaseForDeletion();
    void CollectSubComponents(std::vector<CConfigComponent*>& out, bool ownOnly, int layer,
                              MetSet& met) const;
    void AcceptOnPath(CVisitorBase& visitor, bool ignoreSuper, bool ownOnly, int layer,
                      MetSet& path);
    bool CopyInto(int layer, bool ignoreSuper, bool ownOnly, CConfigComponent* target,
                  const std::string& name, int targetLayer, bool overwrite, MetSet& skip);
    bool CopyLayerWalk(int from, int to, bool ignoreSuper, bool removeSource, bool overwrite,
                       MetSet& met);
    bool PublishWalk(int from, int to, bool ignoreSuper, bool removeSource, bool overwrite,
                     MetSet& met);

    std::string m_name;
    CConfigComponent* m_parent;
    ChildMap::iterator m_position;
    int m_depth;
    ChildMap m_children;
    CConfigAttribute::Map m_attributes;
    CSuperAttribute m_superAttribute;
    CAbstractAttribute m_abstractAttribute;
};
