#pragma once
// The database part of the demonstration session: a demo database made by the set-up tool's
// library function in the current directory, opened through a session's connection handle.

void ShowDatabaseConnection();
