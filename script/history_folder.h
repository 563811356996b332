#pragma once
// The history folder of a record: "HISTORY_DOCUMENT" for documents (no entity type, a type that
// begins with "qel.doc" or lies below it), "HISTORY_PART" for every other kind of element. Plain
// function; the caller's thread.

struct ISession;
struct VTL_DB_WD;

const char* history_folder_name(ISession* session, VTL_DB_WD& context);
