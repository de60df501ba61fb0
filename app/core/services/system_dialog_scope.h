#pragma once

// The system's own dialogs (print, save, open) keep their window frame and stay out of the
// app's dialog shape and style sheet: the code that opens one holds a SystemDialogScope while
// it does, and the app's dialog hook asks insideSystemDialogScope() for each new dialog.
class SystemDialogScope {
public:
    SystemDialogScope();
    ~SystemDialogScope();
    SystemDialogScope(const SystemDialogScope&) = delete;
    SystemDialogScope& operator=(const SystemDialogScope&) = delete;
};

// Whether a SystemDialogScope lives now (dialogs are made on the main thread only).
bool insideSystemDialogScope();
