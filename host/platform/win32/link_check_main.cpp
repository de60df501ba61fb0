// Links every function of the Windows platform layer into one console program, so the cross
// build proves that the layer and its system libraries resolve. It is never shipped.
#include <cstdio>

#include "../host_platform.h"

int main(int argc, char** argv) {
    InstallNativeCrashFilter();
    const auto folder = ResolveLogDirectory();
    PublishLogDirectory(folder);
    AppendNativeLog("Platform layer link check");
    if (!AttachParentConsole() && DebuggerPresent()) AttachDebugConsole();
    InitializeCom();
    const auto arguments = CommandLineArgumentsUtf8(argc, argv);
    std::printf("%s%zu %s\n", UtcTimestamp().c_str(), arguments.size(),
                Utf8FromWide(L"caf\u00e9").c_str());
    ApplyTitleBarTheme(nullptr);
    HandleNativeWindowMessage(nullptr);
    UninitializeCom();
    return 0;
}
