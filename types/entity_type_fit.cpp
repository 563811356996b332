/*
 * Asks the session's object model whether one type descends from another; without a model only
 * equal names fit, case ignored, and anyKind has no effect. Null arguments never fit.
 */
#include "types/entity_type_fit.h"

#include "script/ansi_case.h"
#include "session/vantrel_user.h"
#include "types/object_model.h"

#include <string>

bool EntityTypeFits(CVANTRELUser* session, const char* ancestor, const char* type, bool anyKind) {
    if (session == nullptr || ancestor == nullptr || type == nullptr)
        return false;
    if (CObjectModel* model = session->GetObjectModel())
        return model->EntityTypeIsParentOf(ancestor, type, anyKind);
    std::string a = ancestor;
    std::string b = type;
    script::ansi_upper(a);
    script::ansi_upper(b);
    return a == b;
}
