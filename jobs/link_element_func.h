#pragma once
// "___LinkElement": links the context's record with another record, named by the first word of
// the argument: "QELKEY=<key>" the element of that key in the folder ELEMENT, any other word a
// named record of the session. A word "ID=<relationship id>" chooses the relationship, the pairs
// after it become the link's options (jobs/link_element_args.h). The result is the link's
// (jobs/link_element.h); 6 without a working-data context or session; 5 for a blank argument or
// first word, an unknown named record or a key that is no single number (each logged, 3790), and
// for a key that finds no element (not logged).

#include "functions/framework/public_func_vtl.h"

class CLinkElement_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
