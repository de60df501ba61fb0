#pragma once

// Parts of the POSIX platform layer that tests reach directly.

#include <signal.h>

#include <cstddef>

// The process's crash handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT: writes the crash
// dump and the crash line, then lets the signal end the process as it would have.
void NativeCrashFilter(int signal, siginfo_t* info, void* context);

// The handler's work without ending the process: writes tallymar_crash.dmp and appends
// "UNHANDLED NATIVE CRASH thread=<id>[ code=0x<signal> address=0x<pc>] minidump=written|failed"
// to the native log, at the paths fixed by InstallNativeCrashFilter. A null info (no record of
// the fault) leaves out the code and the address. Answers whether the dump was written.
// Async-signal-safe.
bool WriteNativeCrashReport(int signal, const siginfo_t* info, const void* context);

// One native log line at an explicit path, in one write (async-signal-safe).
void AppendNativeLogAt(const char* logPath, const char* text, std::size_t length);
