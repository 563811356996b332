#pragma once
// "___AskQ" (argument: question, result variable and up to three answer labels, each a word that
// is substituted): asks the client and gives the button chosen (0, 1 or 2); with one label it
// shows the question as an information and gives 0; -1 without a question or a first label and
// for any other answer. A named result variable gets the result in the session's environment.

#include "functions/framework/public_func_vtl.h"

class CAskQ_PubFunc : public CPublicFuncVTL {
public:
    using CPublicFuncVTL::CPublicFuncVTL;
    int Execute(VTL_DB_WD* context, const char* argument, const char* text) override;
};
