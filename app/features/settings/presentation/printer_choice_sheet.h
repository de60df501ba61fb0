#pragma once

#include <QDialog>
#include <functional>

#include "shared/app_icon.h"

class QListWidget;
struct AppTheme;

// A sheet at the bottom of the window to pick one printer from: each row shows a printer icon,
// the name with its details below, and a check mark after the system's default printer.
// Closing it otherwise picks nothing.
class PrinterChoiceSheet : public QDialog {
public:
    struct Entry {
        QString title;
        QString subtitle;
        bool enabled = true;
        bool highlighted = false;  // the system's default printer
        AppIcon icon = AppIcon::print;
    };
    // `chosen` gets the index of the tapped entry, or -1 when the sheet was closed.
    PrinterChoiceSheet(QWidget* parent, const AppTheme& theme, const QList<Entry>& entries,
                       std::function<void(int)> chosen);
    QListWidget* list() const { return list_; }

    // The item data role that marks the default printer's row.
    static constexpr int kHighlightedRole = Qt::UserRole + 1;
    // The item data role that holds the row's icon (an AppIcon).
    static constexpr int kIconRole = Qt::UserRole + 2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* list_;
};
