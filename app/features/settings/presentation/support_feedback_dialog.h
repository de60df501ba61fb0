#pragma once

#include <QString>
#include <optional>

class ProviderContainer;
class QDialog;
class QWidget;

// Opens the dialog that sends a message to support (a bug report, a feature request, a
// question, a request to delete the business's data held on the server, or anything else)
// window-modal over `context`'s window, and returns it at once; it deletes itself when it
// closes ("supportFeedbackDialog").
QDialog* showSupportFeedbackDialog(QWidget* context, ProviderContainer& container);

// The detail shown after "Could not send feedback: " for a send's error.
QString supportFeedbackFailureDetail(const std::optional<QString>& error,
                                     const QString& setServerUrlFirst, const QString& unknown);
