#pragma once
// The configuration part of the demonstration session: the demo user's profile chain and the
// components below "QEL:vuv", shown through the configuration's COM objects, and an attribute
// set and saved through them and read back by a new session of the demo user.

void ShowConfiguration();
