#include "reliability/support/crash_backtrace.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace crash_backtrace {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGABRT};

// A stack of its own for the main thread, so that its stack overflowing can still be reported.
alignas(16) char alternateStack[64 * 1024];

// Only async-signal-safe calls from here on: write(2), not stdio.
void put(const char* text) {
    const size_t size = std::strlen(text);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(STDERR_FILENO, text + done, size - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}

void putNumber(uintptr_t value, unsigned base = 10) {
    char digits[24];
    char* at = digits + sizeof digits;
    *--at = '\0';
    do {
        *--at = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    if (base == 16) {
        *--at = 'x';
        *--at = '0';
    }
    put(at);
}

const char* nameOf(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGABRT:
            return "SIGABRT";
    }
    return "signal";
}

void report(int signal, siginfo_t* info, void*) {
    put("\n*** ");
    put(nameOf(signal));
    put(" in thread ");
    putNumber(uintptr_t(::syscall(SYS_gettid)));
    put(" of process ");
    putNumber(uintptr_t(::getpid()));
    if (signal != SIGABRT) {
        put(", address ");
        putNumber(reinterpret_cast<uintptr_t>(info->si_addr), 16);
    }
    put("; backtrace:\n");
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, STDERR_FILENO);
    put("*** end of backtrace\n");
    // The handler was reset on entry: raised again, the signal ends the process as it would
    // have without us, and the parent sees that.
    ::raise(signal);
}

}  // namespace

void install() {
    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void* warmUp[4];
    static_cast<void>(::backtrace(warmUp, 4));

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = report;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace crash_backtrace
