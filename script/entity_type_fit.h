#pragma once
// The entity-type question that scripts, the link table and the application role ask of a
// session: whether a type is the given ancestor or lies below it. The session's object model
// answers (logging unknown types); a session without one (before its login) knows no hierarchy,
// so only equal names (case ignored) fit. False for null texts or no session.

struct ISession;

bool EntityTypeFits(ISession* session, const char* ancestor, const char* type, bool anyKind);
