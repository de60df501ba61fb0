#pragma once

#include <QString>

// The calling thread's stack as text, one frame a line, innermost first; skip leaves out the
// innermost frames (this function's callers that only report). Empty where the platform offers
// no unwinder.
QString currentStackTrace(int skip = 0);
