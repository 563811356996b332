#pragma once
// One call of subst_ALLG as its keyword actions see it, and the actions that live in files of
// their own. Used by subst_ALLG's files only.

#include "script/subst_func.h"
#include "script/subst_scan.h"

#include <optional>
#include <string>

class SubstFuncList;
struct ISession;
struct VTL_DB_WD;

struct AllgCall {
    SubstFuncList* list; // the function's own list, or null
    ISession* session;   // the session of that list, or null
    void* context;       // the context as the list handed it
    VTL_DB_WD* wd;       // that context when it is a working-data context, else null
    const char* keyword; // the keyword as the table holds it
    const char* start;   // where the keyword stands in the text
    const char* after;   // right behind the keyword
    const char* close;   // the call's closing parenthesis; null for a call without parentheses
    // Where a colon starts the format letters applied to the result: the keyword's end unless the
    // action moves it; null when no format applies.
    const char* formatAt;

    // The text from p (inside the call) up to the closing parenthesis, or to the end without one.
    std::string textTo(const char* p) const;
    // The text substituted through the own list with the context; none when that produces
    // nothing or there is no list.
    std::optional<std::string> substitute(const std::string& text) const;
    // keywordError with code 4719 and the message.
    void fail(const char* message) const;
};

// The ini and configuration values: "INI:", "DBINI:", "I:", "DBI:" and the forms with a blank or a
// tab in place of the colon. form holds the bits below.
constexpr int kIniFromFolder = 1; // "DB": the configuration of the context's folder
constexpr int kIniReports = 2;    // "INI", "DBINI": a missing value is logged
constexpr int kIniColon = 4;      // section and key separated by colons
SubstResult allg_ini(AllgCall& call, int form);

// "DBNAME"; "DBPNAME" and "DBQNAME", "DBQPATH", "DBQFINAME", "DBQEXT"; "MSKNAME".
SubstResult allg_folder_name(AllgCall& call, int);
SubstResult allg_procedure_name(AllgCall& call, int);
SubstResult allg_procedure_directory(AllgCall& call, int);
SubstResult allg_procedure_file_name(AllgCall& call, int);
SubstResult allg_procedure_extension(AllgCall& call, int);
SubstResult allg_view_name(AllgCall& call, int);

// "subst", "Tx:" and "statusdesc:".
SubstResult allg_variable(AllgCall& call, int);
SubstResult allg_text_id(AllgCall& call, int);
SubstResult allg_status_name(AllgCall& call, int);

// "selection", "selectioninfo", "numsele"/"numdisp", "nummark", "DBView", "YRQSFKT:".
SubstResult allg_selection_count(AllgCall& call, int);
SubstResult allg_selection_info(AllgCall& call, int);
SubstResult allg_shown_count(AllgCall& call, int);
SubstResult allg_marked_count(AllgCall& call, int);
SubstResult allg_db_view(AllgCall& call, int);
SubstResult allg_stored_procedure(AllgCall& call, int);
