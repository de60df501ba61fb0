// The Windows platform layer. No Qt here: it builds with the Windows SDK alone, so the CI
// cross-compiles it without a Windows Qt.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The headers below need windows.h first.
#include <dbghelp.h>
#include <dwmapi.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <string>

#include "host_platform.h"
#include "signal_safe_format.h"
#include "utf8.h"

namespace {

constexpr DWORD kEnvironmentBufferLength = 32'768;
constexpr DWORD kTempBufferLength = MAX_PATH;
constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr std::size_t kPathCapacity = 32'768;

// Fixed at install time so the filter neither allocates nor asks the shell for folders.
wchar_t gCrashDumpPath[kPathCapacity];
wchar_t gCrashLogPath[kPathCapacity];

// Stops at three characters so that a drive root such as "C:\" keeps its separator, while
// "C:\Temp\" becomes "C:\Temp". Callers add their own separator before the next name.
std::wstring withoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
    return path;
}

bool createdOrExists(const std::wstring& folder) {
    return CreateDirectoryW(folder.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

// An empty result means that the shell named no Desktop, and sends ResolveLogDirectory to its
// fallback.
std::wstring desktopLogFolder() {
    PWSTR desktop = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &desktop)) &&
        desktop != nullptr) {
        folder = withoutTrailingSeparators(desktop) + L"\\Tallymar Logs";
    }
    // The shell's text has to be freed by the caller whether or not the call succeeded; null is
    // accepted.
    CoTaskMemFree(desktop);
    return folder;
}

// Tries LOCALAPPDATA, then the temporary folder, then the current directory as ".", so the result
// is never empty.
std::wstring localDataOrTemp() {
    std::wstring environment(kEnvironmentBufferLength, L'\0');
    const DWORD length =
        GetEnvironmentVariableW(L"LOCALAPPDATA", environment.data(), kEnvironmentBufferLength);
    // On success the length leaves out the terminating null; when the buffer is too small it is
    // the size needed, null included. Lengths from 1 to 32,767 are therefore real values, while 0
    // means unset, empty or failed.
    if (length >= 1 && length <= kEnvironmentBufferLength - 1) {
        environment.resize(length);
        return withoutTrailingSeparators(environment);
    }
    wchar_t temp[kTempBufferLength + 1] = {};
    const DWORD tempLength = GetTempPathW(kTempBufferLength, temp);
    if (tempLength == 0 || tempLength > kTempBufferLength) return L".";
    return withoutTrailingSeparators(std::wstring(temp, tempLength));
}

// Opens, appends and closes the file for each line, so no handle is held between calls.
// FILE_APPEND_DATA without general write access makes each write land at the current end of the
// file, and the share flags let other handles read and write it meanwhile. A failed open drops the
// line.
void appendLine(const wchar_t* path, const char* text, std::size_t length) {
    const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const UtcFields fields{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                           now.wMinute, now.wSecond, now.wMilliseconds};
    // Lines of the crash filter always fit the stack buffer, so it never allocates.
    char buffer[FixedText::kCapacity + 64];
    std::string large;
    char* line = buffer;
    // The fixed 25 is the stamp's length with its trailing blank, and 2 is for the line end: 10
    // bytes of text make 37. The text is copied to index 25 below, so a change of the stamp format
    // must change both places.
    const std::size_t size = 25 + length + 2;
    if (size > sizeof(buffer)) {
        large.resize(size + 1);
        line = large.data();
    }
    FormatUtcTimestamp(fields, line);
    for (std::size_t i = 0; i < length; ++i) line[25 + i] = text[i];
    line[size - 2] = '\r';
    line[size - 1] = '\n';
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(size), &written, nullptr);
    FlushFileBuffers(file);
    CloseHandle(file);
}

// The terminating null needs a place too: 32,767 characters fit and 32,768 are refused. A refused
// path leaves an empty buffer, which NativeCrashFilter reads as "no file" and skips.
bool copyPath(const std::wstring& path, wchar_t* out) {
    if (path.size() >= kPathCapacity) {
        out[0] = L'\0';
        return false;
    }
    wmemcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Runs when no other handler took the exception. It writes the dump first, since the log line
// states its outcome, and works from the paths fixed at installation. The dump and the line are
// independent: if one file cannot be opened, the other is still tried.
LONG WINAPI NativeCrashFilter(EXCEPTION_POINTERS* pointers) {
    bool dumped = false;
    const HANDLE file = gCrashDumpPath[0] == L'\0'
                            ? INVALID_HANDLE_VALUE
                            : CreateFileW(gCrashDumpPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        MINIDUMP_EXCEPTION_INFORMATION exception{};
        exception.ThreadId = GetCurrentThreadId();
        exception.ExceptionPointers = pointers;
        // FALSE because the exception pointers lie in this process, the one being dumped.
        exception.ClientPointers = FALSE;
        dumped = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                   pointers != nullptr ? &exception : nullptr, nullptr,
                                   nullptr) != FALSE;
        FlushFileBuffers(file);
        CloseHandle(file);
    }
    FixedText line;
    line.append("UNHANDLED NATIVE CRASH thread=");
    line.appendDecimal(GetCurrentThreadId());
    if (pointers != nullptr && pointers->ExceptionRecord != nullptr) {
        line.append(" code=0x");
        line.appendHex(static_cast<uint32_t>(pointers->ExceptionRecord->ExceptionCode));
        line.append(" address=0x");
        line.appendHex(reinterpret_cast<uint64_t>(pointers->ExceptionRecord->ExceptionAddress));
    }
    line.append(" minidump=");
    line.append(dumped ? "written" : "failed");
    if (gCrashLogPath[0] != L'\0') appendLine(gCrashLogPath, line.data(), line.size());
    // Has the system treat the exception as handled by this filter, which normally ends the
    // process without the system's crash dialog.
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// Uses the Desktop folder when it exists or can be made, otherwise "Tallymar\logs" under local
// data or temp. CreateDirectoryW makes one level at a time, so the parent comes first. Its results
// are ignored there: the path is returned anyway, and a later failed open just drops the log line.
std::filesystem::path ResolveLogDirectory() {
    const std::wstring desktop = desktopLogFolder();
    if (!desktop.empty() && createdOrExists(desktop)) return std::filesystem::path(desktop);
    const std::wstring tallymar = localDataOrTemp() + L"\\Tallymar";
    CreateDirectoryW(tallymar.c_str(), nullptr);
    const std::wstring logs = tallymar + L"\\logs";
    CreateDirectoryW(logs.c_str(), nullptr);
    return std::filesystem::path(logs);
}

void PublishLogDirectory(const std::filesystem::path& folder) {
    // Both the process block and the C runtime's copy: the app reads the variable through the
    // runtime, which does not see SetEnvironmentVariableW alone.
    SetEnvironmentVariableW(L"TALLYMAR_LOG_DIR", folder.c_str());
    _wputenv_s(L"TALLYMAR_LOG_DIR", folder.c_str());
}

void AppendNativeLog(const std::string& line) {
    const std::wstring path = (ResolveLogDirectory() / L"tallymar_native.log").wstring();
    appendLine(path.c_str(), line.data(), line.size());
}

std::string UtcTimestamp() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const UtcFields fields{now.wYear,   now.wMonth,  now.wDay,         now.wHour,
                           now.wMinute, now.wSecond, now.wMilliseconds};
    char stamp[32];
    // The first argument is only a pointer, so the buffer is filled by FormatUtcTimestamp before
    // the string copies from it, whichever argument is evaluated first.
    return std::string(stamp, FormatUtcTimestamp(fields, stamp));
}

// Both paths are stored before the filter is registered, so that it never sees an unfinished
// buffer.
void InstallNativeCrashFilter() {
    const std::filesystem::path folder = ResolveLogDirectory();
    copyPath((folder / L"tallymar_crash.dmp").wstring(), gCrashDumpPath);
    copyPath((folder / L"tallymar_native.log").wstring(), gCrashLogPath);
    SetUnhandledExceptionFilter(&NativeCrashFilter);
}

// Fails when the parent has no console, as after a start from the desktop; RunHost then looks for
// a debugger.
bool AttachParentConsole() { return AttachConsole(ATTACH_PARENT_PROCESS) != FALSE; }

bool DebuggerPresent() { return IsDebuggerPresent() != FALSE; }

void AttachDebugConsole() {
    // Fails when the process already has a console, and the streams are then left as they are.
    if (!AllocConsole()) return;
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

// The apartment belongs to the calling thread, so UninitializeCom has to be called on that same
// thread.
void InitializeCom() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

void UninitializeCom() { CoUninitialize(); }

std::vector<std::string> CommandLineArgumentsUtf8(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // A failed split yields an empty list, the same as a start without arguments.
    if (wide == nullptr) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    // The pointer array and its texts are one block, freed once, after each text has been
    // converted into its own string.
    LocalFree(wide);
    return arguments;
}

// Converts in two passes, the first to learn the size and the second to fill the string. Text
// beyond kMaxWideTextLength units is cut off.
std::string Utf8FromWide(const wchar_t* text) {
    if (text == nullptr) return {};
    const int length = static_cast<int>(wcsnlen(text, kMaxWideTextLength));
    if (length == 0) return {};
    // WC_ERR_INVALID_CHARS makes a lone surrogate fail the call instead of being replaced. As the
    // length is passed, the size counts no terminating null: "é" is one unit and gives 2 bytes.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length,
                                              out.data(), size, nullptr, nullptr);
    if (converted <= 0) return {};
    return out;
}

void ApplyTitleBarTheme(void* nativeWindow) {
    DWORD lightTheme = 0;
    DWORD size = sizeof(lightTheme);
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
    // When the setting is missing or cannot be read, the title bar keeps its present look.
    if (status != ERROR_SUCCESS || size != sizeof(lightTheme)) return;
    // The setting says "light", so it is inverted: 0 gives dark, another value gives light. The
    // attribute expects a four-byte BOOL, not a C++ bool.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(static_cast<HWND>(nativeWindow), kImmersiveDarkModeAttribute, &dark,
                          sizeof(dark));
}

// Expects a pointer to a Windows MSG, or null, which is ignored. The window to recolour is taken
// from the message itself.
void HandleNativeWindowMessage(void* message) {
    const auto* msg = static_cast<const MSG*>(message);
    if (msg != nullptr && msg->message == WM_DWMCOLORIZATIONCOLORCHANGED) {
        ApplyTitleBarTheme(msg->hwnd);
    }
}
