#pragma once

// The operating-system services the host needs, behind one interface. Two implementations exist:
// host_platform_posix.cpp (Linux, the one that runs here) and host_platform_win32.cpp, which uses
// no Qt so that it compiles with a plain Windows cross compiler. None of these functions throws:
// the host reports failures by results and its exit code and never fails because logging failed.

#include <filesystem>
#include <string>
#include <vector>

// The folder that holds tallymar_native.log, tallymar_crash.dmp and the app's tallymar.log. Each
// call applies the folder rule anew (a Desktop folder that appears later is used from then on).
std::filesystem::path ResolveLogDirectory();

// Sets TALLYMAR_LOG_DIR of this process to the folder, so the app (loaded into this process)
// writes its own log beside the native one.
void PublishLogDirectory(const std::filesystem::path& folder);

// Appends "<UtcTimestamp><line>\r\n" to tallymar_native.log in one write; a failure drops the line.
void AppendNativeLog(const std::string& line);

// The current UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ " (note the trailing blank).
std::string UtcTimestamp();

// Installs NativeCrashFilter for the whole process. The dump and log paths are resolved here, once,
// so that the filter itself allocates nothing and asks no shell for folders.
void InstallNativeCrashFilter();

// Console plumbing for debugging a GUI program.
bool AttachParentConsole();
bool DebuggerPresent();
void AttachDebugConsole();

// The UI thread's COM apartment (nothing to do outside Windows).
void InitializeCom();
void UninitializeCom();

// The command-line arguments after the program name, as UTF-8. An argument that does not convert
// becomes an empty text and keeps its place. The Windows build reads the wide command line and
// ignores argc/argv, whose narrow texts are in the ANSI code page there.
std::vector<std::string> CommandLineArgumentsUtf8(int argc, char** argv);

// Wide text to UTF-8; empty for no text or when the text holds an invalid character.
std::string Utf8FromWide(const wchar_t* text);

// Dark or light title bar after the user's app mode (Windows only; elsewhere the window manager
// draws the title bar).
void ApplyTitleBarTheme(void* nativeWindow);

// Offered every native message of the main window; re-applies the title-bar theme when the
// system's colourisation changes.
void HandleNativeWindowMessage(void* message);
