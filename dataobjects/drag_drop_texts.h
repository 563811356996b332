#pragma once
// The texts of a drag and a drop that the folder's script functions receive: the key mode of the
// mouse keys, the drop mode of an effect, a list of quoted paths and the common type prefix of
// the dragged records. Pure functions, any thread.

#include "platform/com/win_types.h"

#include <string>
#include <vector>

namespace dataobjects {

// "LINK" for Ctrl and Shift, "COPY" for Ctrl, "MOVE" for Shift, else "DEFAULT".
const char* KeyMode(LONG keyState);
// "COPY" for the copy bit, else "MOVE" for the move bit, else "LINK" for the link bit, else "".
const char* DropMode(LONG effect);
// Per path a blank and the path as one quoted word (subst_quoted_word: in double quotes, in single
// quotes when it holds a double quote), its script markers escaped: the list goes into a drop
// handler's argument, which the module substitutes before the handler gets it, so that a file's
// name reaches the handler as named. A path holding both kinds of quote cannot be one word: the
// caller leaves it out; here it would be an empty word.
std::string QuotedPathList(const std::vector<std::string>& paths);
// The longest common prefix of the types, each taken with a point appended, cut back to its last
// point: whole dotted components only, without the final point; "" when they share no component
// or there are none.
std::string CommonTypePrefix(const std::vector<std::string>& types);

} // namespace dataobjects
