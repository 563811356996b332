#pragma once
// The error-log lines of built-in functions (functions/framework/builtin_log.h).

#include "functions/framework/builtin_log.h"
