#pragma once

#include <QString>
#include <functional>

class QDialog;
class QWidget;
struct AppTheme;

struct ConfirmRequest {
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    // The confirm button in the error colour (removals).
    bool destructive = false;
    // A tap beside the dialog closes it, answering false, as Cancel does.
    bool closesOnOutsideTap = false;
};

// Asks a yes-or-no question in a window-modal dialog and returns at once. `answer` runs
// once: with true only for the confirm button; Cancel, Escape and closing answer false.
// The dialog ("confirmDialog", buttons "confirmCancelButton" and "confirmAcceptButton")
// deletes itself when it closes.
QDialog* askToConfirm(QWidget* parent, const AppTheme& theme, const ConfirmRequest& request,
                      std::function<void(bool)> answer);
