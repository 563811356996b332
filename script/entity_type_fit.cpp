/*
 * Leaves the question to the session's type model when there is one, and otherwise compares the
 * two names without regard to case.
 */
#include "script/entity_type_fit.h"

#include "base/ansi_case.h"
#include "interfaces/session.h"
#include "interfaces/type_model.h"

#include <string>

bool EntityTypeFits(ISession* session, const char* ancestor, const char* type, bool anyKind) {
    if (session == nullptr || ancestor == nullptr || type == nullptr)
        return false;
    if (ITypeModel* model = session->GetTypeModel())
        return model->EntityTypeIsParentOf(ancestor, type, anyKind);
    // Both are copied because ansi_upper changes its argument in place.
    std::string a = ancestor;
    std::string b = type;
    base::ansi_upper(a);
    base::ansi_upper(b);
    return a == b;
}
