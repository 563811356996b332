// Configuration::CreateTree: reads the rows of the session's profiles, in key order, into a new
// tree. Rows are placed through a map from row key to component, never by searching the tree. A
// row whose parent row has not been read yet hangs below a placeholder under "bad_records" until
// that row arrives; rows that cannot be placed stay there, invisible to every lookup and never
// written back. Super links are set after the whole tree exists, as they may name any component.
#include "configuration/configuration.h"

#include "base/error_log.h"
#include "configuration/config_component.h"
#include "configuration/config_progress.h"
#include "configuration/config_record.h"
#include "configuration/config_recordset.h"
#include "configuration/configuration_texts.h"

#include <atomic>
#include <set>
#include <vector>

namespace {

// The error-log codes of the reading.
constexpr int kComponentNotCreated = 11011;
constexpr int kPlaceholderNotReplaced = 11012;
constexpr int kRowKeptAside = 11014;
constexpr int kNotOneRoot = 11013;
constexpr int kReadFailed = 11015;

constexpr const char* kRowFields = "\n\t\t\tQELKEY=%.5f Profile=%d Type=%s Name=%s Parent=%.5f";

// A "Super" row, applied once the whole tree exists.
struct CConfigPendingRow {
    double m_QELKEY;
    double m_parent;
    std::string m_value;
    int m_layer;
};

// Placeholder names start with a backspace, which no name of the table carries; the counter is
// shared by every configuration of the process so that no two placeholders meet.
std::atomic<unsigned long> g_placeholderCount{0};

std::string NextPlaceholderName() {
    return "\binvalid" + std::to_string(g_placeholderCount++);
}

bool IsPlaceholderName(const std::string& name) {
    return !name.empty() && name.front() == '\b';
}

void LogRow(int code, const char* text, const CConfigRecord& row) {
    errplog(code, (std::string(text) + kRowFields).c_str(), row.GetKey(), row.GetProfile(),
            KindToTypeText(row.GetKind()), row.GetName().c_str(), row.GetParent());
}

// True when the component lies in the subtree of ancestor (or is it).
bool LiesBelow(const CConfigComponent* component, const CConfigComponent* ancestor) {
    for (; component; component = component->GetParent()) {
        if (component == ancestor)
            return true;
    }
    return false;
}

// Every component of the subtree below root, in any layer.
void CollectSubtree(const CConfigComponent* root, int layerCount,
                    std::set<const CConfigComponent*>& out) {
    for (int layer = 0; layer < layerCount; ++layer) {
        CConfigComponent::ComponentList children;
        root->GetChildComponents(children, true, true, layer);
        for (const auto& [ordering, child] : children) {
            if (out.insert(child).second)
                CollectSubtree(child, layerCount, out);
        }
    }
}

// Reads one row after another into the tree below temp_root.
class TreeReader {
public:
    TreeReader(CConfigComponent* tempRoot, CConfigComponent* badRecords,
               const CProfileLayers& layers)
        : m_badRecords(badRecords), m_layers(layers) {
        m_keyMap[configuration::kNoParentKey] = tempRoot;
    }

    void Read(const CConfigRecord& row);
    // Sets the super links of the rows whose component was placed.
    void ApplySuperRows();

private:
    CConfigComponent* ParentOf(const CConfigRecord& row, int layer);
    void ReadComponent(const CConfigRecord& row, CConfigComponent* parent, int layer);
    void ReplacePlaceholder(const CConfigRecord& row, CConfigComponent* parent,
                            CConfigComponent* placeholder, int layer);
    void ReadAttribute(const CConfigRecord& row, CConfigComponent* parent, int layer);

    CConfigComponent* m_badRecords;
    const CProfileLayers& m_layers;
    CConfigComponent::KeyMap m_keyMap;
    std::vector<CConfigPendingRow> m_superRows;
};

void TreeReader::Read(const CConfigRecord& row) {
    const int layer = m_layers.FindLayer(row.GetProfile());
    // The select asks for the session's profiles only; any other row has no layer to go to.
    if (layer < 0)
        return;
    // A name or value longer than the table allows arrived cut: kept aside, never written back.
    const bool cut =
        row.GetNameStatus() == adFldTruncated || row.GetValueStatus() == adFldTruncated;
    if (cut)
        LogRow(kRowKeptAside,
               "Configuration: CreateTree() Error: NAME or VALUE too long, row kept aside", row);
    CConfigComponent* parent = cut ? m_badRecords : ParentOf(row, layer);
    switch (row.GetKind()) {
    case 0:
        ReadComponent(row, parent, layer);
        break;
    case 1:
        if (cut)
            parent->CreateAttributeInternal(row.GetName(), row.GetValue(), row.GetKey(), false,
                                            layer);
        else
            ReadAttribute(row, parent, layer);
        break;
    default:
        break;
    }
}

CConfigComponent* TreeReader::ParentOf(const CConfigRecord& row, int layer) {
    const auto found = m_keyMap.find(row.GetParent());
    if (found != m_keyMap.end())
        return found->second;
    CConfigComponent* placeholder =
        m_badRecords->CreateChildInternal(NextPlaceholderName(), row.GetParent(), false, layer);
    m_keyMap[row.GetParent()] = placeholder;
    return placeholder;
}

void TreeReader::ReadComponent(const CConfigRecord& row, CConfigComponent* parent, int layer) {
    const auto found = m_keyMap.find(row.GetKey());
    if (found != m_keyMap.end()) {
        if (IsPlaceholderName(found->second->GetName()))
            ReplacePlaceholder(row, parent, found->second, layer);
        return;
    }
    CConfigComponent* component =
        parent->CreateChildInternal(row.GetName(), row.GetKey(), false, layer);
    if (!component) {
        LogRow(kComponentNotCreated,
               "Configuration: CreateTree() Error: Component with same Name, Profile and Parent "
               "already existis ",
               row);
        return;
    }
    m_keyMap[row.GetKey()] = component;
}

void TreeReader::ReplacePlaceholder(const CConfigRecord& row, CConfigComponent* parent,
                                    CConfigComponent* placeholder, int layer) {
    // The row's parent chain leads back to the row itself: it stays below bad_records.
    if (LiesBelow(parent, placeholder)) {
        LogRow(kRowKeptAside,
               "Configuration: CreateTree() Error: component is its own ancestor, row kept aside",
               row);
        return;
    }
    CConfigComponent* component =
        parent->CreateChildInternal(row.GetName(), row.GetKey(), false, layer);
    if (!component) {
        LogRow(kPlaceholderNotReplaced,
               "Configuration: CreateTree() Error: Component with same Name, Profile and Parent "
               "already existis ",
               row);
        return;
    }
    CConfigComponent::CCoper copier(m_keyMap, component);
    placeholder->Accept(copier, true, true, layer);
    m_keyMap[row.GetKey()] = component;
    // Rows of other layers below the placeholder were not copied; their keys must not point
    // into the deleted subtree, so their children find a new placeholder.
    std::set<const CConfigComponent*> subtree{placeholder};
    CollectSubtree(placeholder, m_layers.GetCount(), subtree);
    for (auto entry = m_keyMap.begin(); entry != m_keyMap.end();) {
        if (subtree.count(entry->second))
            entry = m_keyMap.erase(entry);
        else
            ++entry;
    }
    m_badRecords->DetachChild(placeholder);
    delete placeholder;
}

void TreeReader::ReadAttribute(const CConfigRecord& row, CConfigComponent* parent, int layer) {
    const std::string name = row.GetName();
    if (name == configuration::kSuperAttributeName)
        m_superRows.push_back({row.GetKey(), row.GetParent(), row.GetValue(), layer});
    else if (name == configuration::kAbstractAttributeName)
        parent->SetAbstractFromRow(row.GetValue(), row.GetKey(), false, layer);
    else
        parent->CreateAttributeInternal(name, row.GetValue(), row.GetKey(), false, layer);
}

void TreeReader::ApplySuperRows() {
    // Runs after the temporary root is deleted: a row without parent names no component.
    m_keyMap.erase(configuration::kNoParentKey);
    for (const CConfigPendingRow& row : m_superRows) {
        const auto found = m_keyMap.find(row.m_parent);
        if (found == m_keyMap.end())
            continue;
        CConfigComponent* component = found->second;
        if (component->SetSuperFromRow(row.m_value, row.m_QELKEY, false, row.m_layer) ==
            CConfigComponent::SuperLink::kCycle)
            errplog(kRowKeptAside,
                    "Configuration: CreateTree() Error: super link closes a cycle, dropped"
                    "\n\t\t\tQELKEY=%.5f Profile=%d Type=A Name=Super Value=%s Parent=%.5f",
                    row.m_QELKEY, m_layers.GetProfile(row.m_layer), row.m_value.c_str(),
                    row.m_parent);
    }
}

} // namespace

bool Configuration::CreateTree(CConfigRecordset& recordset, CConfigProgress* progress) {
    DeleteTree();
    const auto layerCount = static_cast<std::uint32_t>(m_profileLayers.GetCount());
    auto* tempRoot = new CConfigComponent(this, layerCount, "temp_root");
    m_root = tempRoot;
    m_badRecords = new CConfigComponent(this, layerCount, "bad_records");
    try {
        TreeReader reader(tempRoot, m_badRecords, m_profileLayers);
        if (progress)
            progress->Notify(CConfigProgress::kBegin, m_id);
        for (CConfigRecord* row = &recordset.MoveFirst(); !recordset.IsEOF();
             row = &recordset.MoveNext()) {
            reader.Read(*row);
            if (progress)
                progress->Notify(CConfigProgress::kStep, 0);
        }
        CConfigComponent::ComponentList roots;
        tempRoot->GetChildComponents(roots, true, false, 0);
        if (roots.size() != 1) {
            errplog(kNotOneRoot, "Configuration: CreateTree() Error: corrupted database (empty "
                                 "configuration or more than one root component)  !");
            return false;
        }
        CConfigComponent* root = roots.begin()->second;
        tempRoot->DetachChild(root);
        m_root = root;
        delete tempRoot;
        reader.ApplySuperRows();
    } catch (long) {
        errplog(kReadFailed, "Configuration: CreateTree() Error: database error (Exception) !");
        return false;
    }
    return true;
}
