/*
 * Asks for a first and a last day in a modal dialog and gives the range back, or nothing. The two
 * date fields watch each other, so that an edit to one drags the other along instead of leaving
 * the range reversed. Callers get the dialog as a function through the provider at the end.
 */
#include "features/sales/presentation/reports/custom_range_picker.h"

#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QPushButton>

#include "l10n/app_localizations.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"

namespace {

std::optional<SalesDateRange> showDialog(QWidget* parent, SalesDateRange initial) {
    const AppLocalizations& t = textsFor(parent);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("reportRangeDialog"));
    dialog.setWindowTitle(t.selectCustomDateRange());
    auto* form = new QFormLayout(&dialog);
    const QDate lowest = firstSelectableDay();
    const QDate highest = lastSelectableDay(QDateTime::currentDateTime());
    auto makeEdit = [&](const QDate& date) {
        auto* edit = new QDateEdit(date, &dialog);
        edit->setCalendarPopup(true);
        // Setting the limits also pulls the starting date inside them, so an initial range that
        // lies outside opens on the nearest day allowed.
        edit->setDateRange(lowest, highest);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    QDateEdit* first = makeEdit(initial.first);
    QDateEdit* last = makeEdit(initial.last);
    form->addRow(first);
    form->addRow(last);
    // Moving the first day past the last takes the last with it: with 5 to 10 March shown,
    // choosing the 12th gives 12 to 12 March. The setDate() call fires the handler below, which
    // finds the days equal and stops there.
    QObject::connect(first, &QDateEdit::dateChanged, last, [last](const QDate& d) {
        if (last->date() < d) last->setDate(d);
    });
    QObject::connect(last, &QDateEdit::dateChanged, first, [first](const QDate& d) {
        if (first->date() > d) first->setDate(d);
    });
    auto* cancel = new QPushButton(t.cancel(), &dialog);
    cancel->setObjectName(QStringLiteral("reportRangeCancel"));
    auto* apply = new QPushButton(t.apply(), &dialog);
    apply->setObjectName(QStringLiteral("reportRangeApply"));
    apply->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, &dialog, &QDialog::accept);
    form->addRow(makeDialogActions(cancel, apply));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return SalesDateRange{first->date(), last->date()};
}

}  // namespace

std::optional<SalesDateRange> pickReportDateRange(QWidget* parent, SalesDateRange initial) {
    return showDialog(parent, initial);
}

const Provider<SalesDateRangePicker> reportDateRangePickerProvider(
    QStringLiteral("reportDateRangePickerProvider"),
    [](Ref&) { return SalesDateRangePicker(pickReportDateRange); });
