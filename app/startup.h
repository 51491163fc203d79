#pragma once
// The program from start to end: the file type, the application with its error policy, the
// main window, the event loop, and the release of everything module-level. Returns the exit
// status: 0 after Quit.
int RunKovrel(int argc, char** argv);

// The process-wide settings the program starts with, before any thread; a render run outside
// RunKovrel (a bench) starts with them too.
void SetUpProcess();
