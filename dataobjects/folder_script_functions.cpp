// The folder's script functions: "isConnected" (whether the context's folder reaches its
// database) and "mkPassWord" (the password cipher of a text).
#include "dataobjects/vantrel_folder.h"

#include "database/connection_base.h"
#include "script/cond_arg_text.h"
#include "script/cond_func_registry.h"
#include "script/vtl_db_wd.h"

#include <optional>
#include <string>

namespace {

// The result code of mkPassWord for a missing or blank argument.
constexpr int kNoPassword = 1050;
// The room of the cipher text.
constexpr int kCipherRoom = 1024;

} // namespace

int CVantrelFolder::ScriptIsConnected(EvalState* state) {
    int connected = 0;
    if (VTL_DB_WD* context = builtin_context(state))
        if (CVantrelFolder* folder = FromInterface(context->getIFolder()))
            connected = folder->CheckConnection() ? 1 : 0;
    return state->setResultInt(state, connected);
}

int CVantrelFolder::ScriptMkPassWord(EvalState* state, const ExprNode* argument) {
    state->setResultString(state, "", 0);
    const std::optional<std::string> text = cond_string_value(state, argument, true);
    if (!text || text->empty())
        return kNoPassword;
    char cipher[kCipherRoom] = {};
    const int result = CConnectionBase::CipherPwd(text->c_str(), static_cast<int>(text->size()),
                                                  cipher, kCipherRoom);
    if (result == 0)
        state->setResultString(state, cipher, 0);
    return result;
}
