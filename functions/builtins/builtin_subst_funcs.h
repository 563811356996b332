#pragma once
// The substitution functions of the built-in functions' room, as the session's normal
// substitution list takes them: their makers, which the list calls at their places in its
// search order.

#include "script/subst_func_lists.h"

SubstFuncMakers BuiltinSubstFuncMakers();
