#include "features/sales/presentation/history/date_range_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <memory>

#include "l10n/app_localizations.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

DateRangeDialog::DateRangeDialog(const AppTheme& theme, HistoryDateRange initial, QDate firstDay,
                                 QDate lastDay, QWidget* parent)
    : QDialog(parent), theme_(theme), range_(initial) {
    setObjectName(QStringLiteral("dateRangeDialog"));
    const AppLocalizations& texts = textsFor(parent);
    setWindowTitle(texts.selectCustomDateRange());
    auto* column = new QVBoxLayout(this);
    auto* help = makeLabel(theme, texts.selectCustomDateRange(), theme.textTheme.labelLarge, this,
                           Tone::muted);
    help->setObjectName(QStringLiteral("dateRangeHelp"));
    column->addWidget(help);
    rangeText_ = makeLabel(theme, QString(), theme.textTheme.headlineSmall, this);
    rangeText_->setObjectName(QStringLiteral("dateRangeText"));
    column->addWidget(rangeText_);
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("dateRangeCalendar"));
    calendar_->setMinimumDate(firstDay);
    calendar_->setMaximumDate(lastDay);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setSelectedDate(range_.last);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangeDialog::pickDay);
    column->addWidget(calendar_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancelButton"));
    setButtonVariant(cancel, AppButtonVariant::text);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    apply_ = new QPushButton(buttonLabel(texts.apply()), this);
    apply_->setObjectName(QStringLiteral("dateRangeApplyButton"));
    setButtonVariant(apply_, AppButtonVariant::filled);
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(apply_);
    column->addLayout(row);
    showRange();
}

QDate DateRangeDialog::minimumDay() const { return calendar_->minimumDate(); }
QDate DateRangeDialog::maximumDay() const { return calendar_->maximumDate(); }

void DateRangeDialog::pickDay(const QDate& picked) {
    const QDate day = std::clamp(picked, calendar_->minimumDate(), calendar_->maximumDate());
    if (!pickingLast_) {
        range_ = {day, day};
    } else if (day < range_.first) {
        range_ = {day, range_.first};
    } else {
        range_.last = day;
    }
    pickingLast_ = !pickingLast_;
    showRange();
}

void DateRangeDialog::showRange() {
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat inRange;
    inRange.setBackground(theme_.colorScheme.primaryContainer);
    for (QDate d = range_.first; d <= range_.last && d.isValid(); d = d.addDays(1)) {
        calendar_->setDateTextFormat(d, inRange);
    }
    const QLocale locale;
    rangeText_->setText(locale.toString(range_.first, QLocale::ShortFormat) +
                        QStringLiteral(" \u2013 ") +
                        locale.toString(range_.last, QLocale::ShortFormat));
}

void pickHistoryDateRange(const AppTheme& theme, QWidget* parent,
                          const std::optional<HistoryDateRange>& stored, const QDateTime& now,
                          std::function<void(std::optional<HistoryDateRange>)> answer) {
    auto* dialog = new DateRangeDialog(theme, initialPickerRange(stored, now), firstSelectableDay(),
                                       lastSelectableDay(now), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int code) {
                         if (code == QDialog::Accepted) {
                             answer(dialog->range());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}
