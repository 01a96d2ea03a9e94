#pragma once
// The kill points of the forked kill tests: a process kills itself before its k-th renaming or
// removal of a file in a folder, whoever asks for it (the program or Qt). The system's rename and
// unlink functions are wrapped by one test file of the test program (ExportDataTest.cpp in the
// store's); the others set these in the child process.

#include <QByteArray>

namespace KillPoint
{
extern QByteArray folder; // the folder watched, ending with "/"
extern int at;            // the renaming or removal to stop before (1-based; 0: none)
extern int seen;          // how many were seen so far
} // namespace KillPoint
