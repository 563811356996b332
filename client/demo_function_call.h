#pragma once
// The function-call part of the demonstration session: the demo user's session calls a built-in
// function and an unknown name through its function dispatch and shows each result with the
// session's Errorlevel.

void ShowFunctionCall();
