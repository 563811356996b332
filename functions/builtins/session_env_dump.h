#pragma once
// The writer of the session's environment dictionary to a file that a user may read or pass on:
// the dictionary's dump (EnvDic::dump) with the value of USERPW, the logged-in user's password,
// written as "<<<removed>>>"; the session's variable keeps its value.

#include <cstdio>

class QELENV;

// Nothing for a null stream.
void DumpSessionEnvironment(const QELENV& environment, FILE* stream);
