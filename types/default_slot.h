#pragma once
// DefaultSlot, the object model's default container of one kind as a type's Init fills it: the
// session's object model's slot, or a slot of its own when the session has no object model (a
// container made outside a login). Lives for one Init call.

#include "interfaces/session.h"
#include "types/object_model.h"

class DefaultSlot {
public:
    using Accessor = CModuleContainer*& (CObjectModel::*)();

    DefaultSlot(ISession* session, Accessor accessor) {
        CObjectModel* model = session != nullptr ? session->GetObjectModel() : nullptr;
        m_slot = model != nullptr ? &(model->*accessor)() : &m_none;
    }
    CModuleContainer*& Get() { return *m_slot; }

private:
    CModuleContainer* m_none = nullptr;
    CModuleContainer** m_slot;
};
