#pragma once
// The start-up part of the demonstration session: the demo user logs in with start options that
// choose the office role and set a variable, and the session's role and computer id are shown.

void ShowStartupAndRole();
