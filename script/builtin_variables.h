#pragma once
// The built-in variables of a session's environment: the path separator, the platform word and
// the product version. Plain function; the dictionary does its own locking.

class QELENV;

// Sets and exports _DS (one backslash) and _PF ("w32") unless they are set, and always _VTLVER
// (the version number text, "5.70"), _VTLHVER (major, "5"), _VTLXVER (major and two-digit minor,
// "570") and _VTLLVER (two-digit minor, "70"); a read-only variable of these names keeps its value.
void env_setbuiltins(QELENV& env);
