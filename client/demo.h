#pragma once
// The demonstration session of the console client: a short walk through what the module does,
// printed to standard output. Returns the process exit code.

int RunDemo();
