#pragma once

#include <QDialog>
#include <functional>

class QListWidget;

// A list to pick one printer from; closing it otherwise picks nothing.
class PrinterChoiceSheet : public QDialog {
public:
    struct Entry {
        QString title;
        QString subtitle;
        bool enabled = true;
        bool highlighted = false;  // the system's default printer
    };
    // `chosen` gets the index of the tapped entry, or -1 when the sheet was closed.
    PrinterChoiceSheet(QWidget* parent, const QList<Entry>& entries,
                       std::function<void(int)> chosen);
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_;
};
