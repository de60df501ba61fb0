#pragma once

// For the programs the reliability tests start: a segmentation fault, a bus error or an abort
// writes the signal, the thread and a backtrace to stderr before the program dies of it, so a
// crash seen once in thousands of runs says where it was. The program still dies by the
// signal, and its parent still sees a crash.
namespace crash_backtrace {

// Once, early in main, before other threads start.
void install();

}  // namespace crash_backtrace
