#pragma once
// The kill points of the forked kill tests: a process kills itself before its k-th renaming or
// removal of a file in a folder, whoever asks for it (the program or Qt). The system's rename and
// unlink functions are wrapped by KillPoint.cpp, which a test program that uses them links; its
// tests set these in the child process.

#include <QByteArray>

namespace KillPoint
{
extern QByteArray folder; // the folder watched, ending with "/"
extern int at;            // the renaming or removal to stop before (1-based; 0: none)
extern int seen;          // how many were seen so far
} // namespace KillPoint
