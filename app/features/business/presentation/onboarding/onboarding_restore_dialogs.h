#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QWidget;
struct AppTheme;

// A code dialog opened again after a restore failed: the code as it was sent, and why it
// failed, shown beneath the field until the code is changed.
struct CodeRetry {
    QString code;
    QString error;
};

// The pairing code of the business to join ("joinCodeDialog", field "joinCodeField", the
// failure of a retry in "joinCodeError"): only letters and digits are kept of what is typed or
// pasted, at most 16. "Restore" answers the trimmed text, which may be empty; Cancel, Escape
// and closing answer none. Returns at once.
QDialog* askPairingCode(const AppTheme& theme, QWidget* parent,
                        std::function<void(std::optional<QString>)> answer,
                        const CodeRetry& retry = {});

// The recovery code ("recoveryCodeDialog", field "recoveryCodeField", message
// "recoveryCodeError"), taken as pasted. "Restore" with a blank field shows "Enter the
// recovery code" beneath it and stays open.
QDialog* askRecoveryCode(const AppTheme& theme, QWidget* parent,
                         std::function<void(std::optional<QString>)> answer,
                         const CodeRetry& retry = {});

// Shown while a join or recovery runs ("restoreProgressDialog"), modal to its window, so that
// nothing there creates or joins a business meanwhile: the title, what the restore is doing
// ("restoreProgressStatus", "Connecting…" at first) and Cancel
// ("restoreProgressDialogCancel"). Cancel, and Escape alike, call `cancel` once and leave the
// dialog up until its caller closes it, when the restore has ended. A tap beside it does
// nothing: a long join is not given up by a stray touch.
QDialog* showRestoreProgress(const AppTheme& theme, QWidget* parent, const QString& title,
                             std::function<void()> cancel);
// What the restore is doing now, in the dialog above.
void setRestoreProgressStatus(QDialog* progress, const QString& status);

// Letters and digits of the text, at most 16: what the pairing field keeps.
QString filterPairingCodeInput(const QString& text);
