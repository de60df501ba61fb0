/*
 * Implements the platform functions on POSIX: log folder choice, native log appends, crash capture
 * and argument conversion, with the console, COM and title-bar functions reduced to stubs.
 * Ordinary log lines resolve the folder on each call and end in AppendNativeLogAt. A crash takes
 * another path: InstallNativeCrashFilter stores two file paths in static buffers and registers
 * NativeCrashFilter, which writes the dump, appends a line through the same AppendNativeLogAt and
 * raises the signal again. Installation must come first, and whatever the handler reaches has to
 * stay free of heap use and folder lookups.
 */
#include "host_platform_posix.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "host_platform.h"
#include "signal_safe_format.h"
#include "utf8.h"

namespace {

constexpr std::size_t kPathCapacity = 4096;
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Fixed at install time so the handler neither allocates nor resolves folders.
char gCrashDumpPath[kPathCapacity];
char gCrashLogPath[kPathCapacity];
// The handler runs on its own stack so that a stack overflow can still be reported.
alignas(16) char gAlternateStack[64 * 1024];

std::filesystem::path pathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

// mkdir creates one level, so a missing parent gives false. EEXIST alone is not enough, because a
// plain file may hold the name.
bool createdOrExists(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0755) == 0) return true;
    return errno == EEXIST && std::filesystem::is_directory(folder);
}

void createIgnoringFailure(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
}

// write() may take fewer bytes than offered: if 60 of 100 go out, the loop goes on with the
// remaining 40. An interrupted call is repeated; another error gives up and leaves what was
// already written.
bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

std::size_t currentTimestamp(char* out) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds and the nanosecond rest are joined, cutting below a millisecond: 5 s and
    // 250,900,000 ns give 5250.
    const int64_t millis = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
    return FormatUtcTimestamp(UtcFieldsFromUnixMillis(millis), out);
}

// Takes the program counter from the saved register context. Without a context, or on another
// processor, it falls back to si_addr, which for a memory fault is the address accessed and not
// the instruction. The fallback reads info, so info must not be null there.
uint64_t faultingInstruction(const siginfo_t* info, const void* context) {
    if (context != nullptr) {
        const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
        return static_cast<uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
        return static_cast<uint64_t>(uc->uc_mcontext.pc);
#else
        (void)uc;
#endif
    }
    return reinterpret_cast<uint64_t>(info->si_addr);
}

bool writeCrashDump(int signal, const siginfo_t* info, const void* context, uint64_t threadId) {
    // An empty path means that nothing usable was stored at installation, so the dump counts as
    // failed.
    if (gCrashDumpPath[0] == '\0') return false;
    const int fd = ::open(gCrashDumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    FixedText header;
    header.append("Tallymar crash dump\n");
    header.append("pid=");
    header.appendDecimal(static_cast<uint64_t>(::getpid()));
    header.append("\nthread=");
    header.appendDecimal(threadId);
    header.append("\nsignal=");
    header.appendDecimal(static_cast<uint64_t>(signal));
    if (info != nullptr) {
        header.append("\nsi_code=");
        // si_code can be negative; going through uint32_t keeps it to 32 bits, so -6 is printed as
        // 4294967290 and not as a 64-bit number.
        header.appendDecimal(static_cast<uint64_t>(static_cast<uint32_t>(info->si_code)));
        header.append("\nfault_address=0x");
        header.appendHex(reinterpret_cast<uint64_t>(info->si_addr));
        header.append("\ninstruction=0x");
        header.appendHex(faultingInstruction(info, context));
    }
    header.append("\nbacktrace:\n");
    bool ok = writeAll(fd, header.data(), header.size());
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
    // The call stands before "&& ok" so that it runs even after a failed write; the same order
    // below makes sure the descriptor is closed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

}  // namespace

// Prefers a folder on the Desktop and falls back to the user's data location, then to the
// temporary folder. The fallback path is returned even if it could not be created; opening a log
// there then fails and the line is dropped.
std::filesystem::path ResolveLogDirectory() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty()) {
        const std::filesystem::path folder = pathOf(desktop) / "Tallymar Logs";
        if (createdOrExists(folder)) return folder;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    const std::filesystem::path tallymar = pathOf(base) / "Tallymar";
    createIgnoringFailure(tallymar);
    const std::filesystem::path logs = tallymar / "logs";
    createIgnoringFailure(logs);
    return logs;
}

void PublishLogDirectory(const std::filesystem::path& folder) {
    ::setenv("TALLYMAR_LOG_DIR", folder.c_str(), 1);
}

void AppendNativeLogAt(const char* logPath, const char* text, std::size_t length) {
    char stamp[32];
    const std::size_t stampLength = currentTimestamp(stamp);
    const int fd = ::open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    // One write per line: appends of the crash handler and the UI thread never interleave.
    // Lines of the crash path always fit the stack buffer, so it never allocates.
    char buffer[FixedText::kCapacity + 64];
    std::string large;
    char* line = buffer;
    // Stamp, text and the two line-end bytes: a 25-byte stamp and 10 bytes of text make 37, with
    // '\r' at index 35 and '\n' at 36.
    const std::size_t size = stampLength + length + 2;
    if (size > sizeof(buffer)) {
        large.resize(size + 1);
        line = large.data();
    }
    std::memcpy(line, stamp, stampLength);
    std::memcpy(line + stampLength, text, length);
    line[size - 2] = '\r';
    line[size - 1] = '\n';
    writeAll(fd, line, size);
    ::fsync(fd);
    ::close(fd);
}

void AppendNativeLog(const std::string& line) {
    const std::string path = (ResolveLogDirectory() / "tallymar_native.log").string();
    AppendNativeLogAt(path.c_str(), line.data(), line.size());
}

std::string UtcTimestamp() {
    char stamp[32];
    const std::size_t length = currentTimestamp(stamp);
    return std::string(stamp, length);
}

// The order matters: paths, unwinder and alternate stack are ready before the first signal handler
// is registered, so a crash in between never meets half-prepared state.
void InstallNativeCrashFilter() {
    const std::filesystem::path folder = ResolveLogDirectory();
    const std::string dump = (folder / "tallymar_crash.dmp").string();
    const std::string log = (folder / "tallymar_native.log").string();
    CopyToFixedBuffer(dump.data(), dump.size(), gCrashDumpPath, kPathCapacity);
    CopyToFixedBuffer(log.data(), log.size(), gCrashLogPath, kPathCapacity);

    // The first backtrace() loads the unwinder, which allocates; do it now, not in the handler.
    void* frame[1];
    ::backtrace(frame, 1);

    // SA_ONSTACK below has an effect only where an alternate stack is set, and sigaltstack sets it
    // for the calling thread.
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof(gAlternateStack);
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &NativeCrashFilter;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : kCrashSignals) ::sigaction(signal, &action, nullptr);
}

bool WriteNativeCrashReport(int signal, const siginfo_t* info, const void* context) {
    const auto threadId = static_cast<uint64_t>(::syscall(SYS_gettid));
    // The dump comes before the log line because the line reports whether it was written.
    const bool dumped = writeCrashDump(signal, info, context, threadId);
    FixedText line;
    line.append("UNHANDLED NATIVE CRASH thread=");
    line.appendDecimal(threadId);
    if (info != nullptr) {
        line.append(" code=0x");
        // The code is the signal number, not si_code, which appears only in the dump.
        line.appendHex(static_cast<uint64_t>(signal));
        line.append(" address=0x");
        line.appendHex(faultingInstruction(info, context));
    }
    line.append(" minidump=");
    line.append(dumped ? "written" : "failed");
    if (gCrashLogPath[0] != '\0') AppendNativeLogAt(gCrashLogPath, line.data(), line.size());
    return dumped;
}

void NativeCrashFilter(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    WriteNativeCrashReport(signal, info, context);
    errno = savedErrno;
    // SA_RESETHAND has restored the default action: the pending signal ends the process once
    // this handler returns, with the status a crash would have had without the filter.
    ::raise(signal);
}

// Answering true also keeps RunHost from going on to AttachDebugConsole.
bool AttachParentConsole() {
    // A POSIX process inherits its parent's terminal descriptors already.
    return true;
}

bool DebuggerPresent() { return false; }

void AttachDebugConsole() {}

void InitializeCom() {}

void UninitializeCom() {}

std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
        // Bad texts are replaced, not skipped, so later positions do not shift: a program name,
        // "a" and an invalid text give "a" and "".
        arguments.emplace_back(IsValidUtf8(argument) ? std::string(argument) : std::string());
    }
    return arguments;
}

std::string Utf8FromWide(const wchar_t* text) { return Utf8FromCodePoints(text); }

void ApplyTitleBarTheme(void*) {}

void HandleNativeWindowMessage(void*) {}
