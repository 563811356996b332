#include "dataobjects/drag_source_selection.h"

#include "dataobjects/named_selection.h"
#include "interfaces/session.h"

namespace {
constexpr const char* kDragSource = "DRAGSOURCE";
}

DragSourceSelection::DragSourceSelection(ISession* session, IVantrelFolder* folder,
                                         IVantrelSelection* selection) {
    NamedSelection* registry = session ? session->GetNamedSelectionRegistry() : nullptr;
    if (registry == nullptr || registry->Selection_Create(folder, kDragSource) != 0)
        return;
    m_registry = registry;
    m_registry->Push(kDragSource, selection);
}

DragSourceSelection::~DragSourceSelection() {
    if (m_registry == nullptr)
        return;
    m_registry->Pop(kDragSource);
    m_registry->Delete(kDragSource);
}
