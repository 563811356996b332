#pragma once
// The demonstration session of the console client: a short walk through what the module does,
// printed to standard output. Returns the process exit code; a current folder that holds an
// earlier run's key file or databases is refused at the start (status 8), nothing written.

int RunDemo();
