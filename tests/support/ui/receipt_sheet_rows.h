#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>

// The receipt sheet's preview as text, for comparing with what a receipt should say.

// One entry per item row: its labels joined with " | ".
inline QStringList receiptItemRows(QWidget* sheet) {
    QStringList out;
    for (QWidget* row : sheet->findChildren<QWidget*>("previewItemRow")) {
        QStringList parts;
        for (QLabel* l : row->findChildren<QLabel*>()) parts << l->text();
        out << parts.join(" | ");
    }
    return out;
}

// One entry per payment row: "<method> <amount>".
inline QStringList receiptPaymentRows(QWidget* sheet) {
    QStringList out;
    for (QWidget* row : sheet->findChildren<QWidget*>("previewPaymentRow"))
        out << row->findChild<QLabel*>("method")->text() + " " +
                   row->findChild<QLabel*>("amount")->text();
    return out;
}
