// Configuration::Save and Configuration::GenerateKey: the recorded changes written in one
// transaction on a connection of the save's own. The transaction holds the database's write lock
// from its start, so saves of several sessions follow each other and each keys its rows against
// the table as it then stands. A save that fails rolls back and gives every element the key and
// change state it had before, so the next save writes every change exactly once.
#include "configuration/configuration.h"

#include "base/error_log.h"
#include "base/hresult_check.h"
#include "configuration/config_component.h"
#include "configuration/config_progress.h"
#include "configuration/config_record.h"
#include "configuration/configuration_lock.h"
#include "configuration/configuration_texts.h"
#include "database/configuration_commands.h"
#include "platform/ado/connection.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using Pair = std::pair<CConfigElementBase*, int>;

constexpr int kKeyNotGenerated = 11002;
// Keys are drawn above this; a key at or below it has not been drawn.
constexpr double kDrawnKey = 1e-6;
constexpr double kNoKey = 1e-10;

// The component that holds the element's row as PARENT: a component's parent, an attribute's
// component; null for a root.
CConfigComponent* OwnerOf(CConfigElementBase* element) {
    switch (element->GetElementKind()) {
    case 0:
        return static_cast<CConfigComponent*>(element)->GetParent();
    case 1:
        return static_cast<CConfigAttribute*>(element)->GetOwner();
    case 2:
        return static_cast<CSuperAttribute*>(element)->GetOwner();
    default:
        return static_cast<CAbstractAttribute*>(element)->GetOwner();
    }
}

// Clears the marks of the pending elements and of their owners up to the root: every element
// whose key a save handles, attributes included, so that the next save tests each again.
void ClearVisited(const CConfigChangeSet::Pending& pending) {
    for (const auto& [element, layer] : pending) {
        element->SetVisited(false);
        for (CConfigComponent* owner = OwnerOf(element); owner; owner = owner->GetParent())
            owner->SetVisited(false);
    }
}

} // namespace

struct Configuration::SaveRun {
    explicit SaveRun(BSTR table) : select(table), remove(table), insert(table), update(table) {}

    // Keeps the key and change state of the layer's own data as they were before this save, the
    // first time the save is about to change them.
    void Remember(CConfigElementBase* element, int layer) {
        const LayerDataBase& data = element->GetLayerData(layer, true);
        before.emplace(Pair{element, layer}, std::make_pair(data.m_QELKEY, data.m_changeState));
    }
    void Restore() {
        for (const auto& [pair, saved] : before) {
            LayerDataBase& data = pair.first->GetLayerData(pair.second, true);
            data.m_QELKEY = saved.first;
            data.m_changeState = saved.second;
        }
    }

    _ConnectionPtr connection;
    CGenerateQelKeyCommand keys;
    CSelectCommand select;
    CDeleteCommand remove;
    CInsertCommand insert;
    CUpdateCommand update;
    CConfigChangeSet::Pending pending;
    std::vector<Pair> added;
    std::map<Pair, std::pair<double, int>> before;
};

bool Configuration::Save(CConfigProgress* progress) {
    configuration::ConfigurationLock lock(&m_lock);
    if (!m_changeSet.HasChanges())
        return true;
    SaveRun run(m_tableName);
    bool inTransaction = false;
    try {
        HResultCheck hr;
        hr = run.connection.CreateInstance("ADODB.Connection");
        hr = run.connection->put_CommandTimeout(m_commandTimeout);
        hr = run.connection->raw_Open(m_connectionString, CComBSTR(u""), CComBSTR(u""),
                                      adOptionUnspecified);
        run.remove.Prepare(run.connection);
        run.insert.Prepare(run.connection);
        run.update.Prepare(run.connection);
        run.keys.Prepare(run.connection);
        run.select.Prepare(run.connection);
        LONG level = 0;
        hr = run.connection->raw_BeginTrans(&level);
        inTransaction = true;

        run.pending = m_changeSet.GetPending();
        if (progress)
            progress->Notify(
                CConfigProgress::kBegin,
                static_cast<long>(m_changeSet.GetDeletedKeys().size() + 3 * run.pending.size()));
        for (const double key : m_changeSet.GetDeletedKeys()) {
            run.remove.Execute(key);
            if (progress)
                progress->Notify(CConfigProgress::kStep, 0);
        }
        for (const auto& [element, layer] : run.pending) {
            GenerateKey(element, layer, run);
            if (progress)
                progress->Notify(CConfigProgress::kStep, 0);
        }
        ClearVisited(run.pending);
        run.pending.insert(run.added.begin(), run.added.end());
        WriteRows(run, progress);
        for (const auto& [element, layer] : run.pending) {
            if (element->HasOwnData(layer)) {
                run.Remember(element, layer);
                element->SetChangeState(configuration::kStored, layer);
            }
            if (progress)
                progress->Notify(CConfigProgress::kStep, 0);
        }
        hr = run.connection->raw_CommitTrans();
        inTransaction = false;
    } catch (...) {
        // Nothing of this run stays: not in the table, not in the elements.
        if (inTransaction)
            run.connection->raw_RollbackTrans();
        run.Restore();
        ClearVisited(m_changeSet.GetPending());
        throw;
    }
    m_changeSet.Clear();
    return true;
}

void Configuration::WriteRows(SaveRun& run, CConfigProgress* progress) {
    for (const auto& [element, layer] : run.pending) {
        if (!element->HasOwnData(layer))
            continue;
        const int profile = m_profileLayers.GetProfile(layer);
        const std::string name = element->GetName();
        LayerDataBase& data = element->GetLayerData(layer, true);
        if (data.m_QELKEY <= kNoKey) {
            short exists = 0;
            const double key =
                run.keys.Execute(exists, element->GetParentKey(layer, false), name, profile);
            run.Remember(element, layer);
            data.m_QELKEY = key;
            data.m_changeState = exists == 0 ? configuration::kToInsert : configuration::kToUpdate;
        }
        const char* type = KindToTypeText(element->GetElementKind());
        const std::string value = element->GetValue(layer, true);
        const double parent = element->GetParentKey(layer, false);
        if (data.m_changeState == configuration::kToUpdate)
            run.update.Execute(data.m_QELKEY, profile, type, name, value, parent);
        else if (data.m_changeState == configuration::kToInsert)
            run.insert.Execute(data.m_QELKEY, profile, type, name, value, parent);
        if (progress)
            progress->Notify(CConfigProgress::kStep, 0);
    }
}

void Configuration::GenerateKey(CConfigElementBase* element, int layer, SaveRun& run) {
    if (element->IsVisited())
        return;
    const int profile = m_profileLayers.GetProfile(layer);
    short exists = 0;
    try {
        CConfigComponent* owner = OwnerOf(element);
        if (owner && !owner->IsVisited()) {
            if (owner->HasOwnData(layer))
                GenerateKey(owner, layer, run);
            else
                owner->SetVisited(true);
        }
        // The key the row will carry as PARENT, so that the procedure finds a row of the same
        // element that another session wrote meanwhile.
        const LayerDataBase* ownerData = owner ? owner->FindLayerData(layer, false) : nullptr;
        const double parentKey = ownerData ? ownerData->m_QELKEY : configuration::kNoParentKey;
        const bool pending = run.pending.count({element, layer}) != 0;
        LayerDataBase& data = element->GetLayerData(layer, true);
        if (data.m_QELKEY > kDrawnKey && run.select.Execute(data.m_QELKEY) > kDrawnKey) {
            // The row is in the table: a pending change updates it; an owner keyed only for its
            // children needs no row written.
            if (pending) {
                run.Remember(element, layer);
                data.m_changeState = configuration::kToUpdate;
            }
        } else {
            const double key = run.keys.Execute(exists, parentKey, element->GetName(), profile);
            run.Remember(element, layer);
            if (key > kDrawnKey)
                data.m_QELKEY = key;
            if (exists > 0) {
                if (pending)
                    data.m_changeState = configuration::kToUpdate;
            } else {
                data.m_changeState = configuration::kToInsert;
                run.added.push_back({element, layer});
            }
        }
        element->SetVisited(true);
    } catch (long) {
        const LayerDataBase* data = element->FindLayerData(layer, true);
        errplog(kKeyNotGenerated,
                "Configuration: Error in calling stored procedure qel_get_qelkey_for_cfg, cannot "
                "save configuration!\n\t\t\tQELKEY=%.5f Profile=%d Type=%s Name=%s Parent=%.5f",
                data ? data->m_QELKEY : 0.0, profile, KindToTypeText(element->GetElementKind()),
                element->GetName().c_str(), element->GetParentKey(layer, false));
        if (exists == -1)
            errplog(kKeyNotGenerated,
                    "could not generate QELKEY! SQL-Procedure 'qel_generate_qelkey' does not exist "
                    "or Table 'QELKEY' is empty!");
    }
}
