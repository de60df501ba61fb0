/*
 * Lets the user mark a range of days on a single calendar and hands it to a callback. A click
 * reaches pickDay(), which updates range_ and flips pickingLast_, the flag that tells whether the
 * next click starts a range or completes it. showRange() then repaints the marked days and the
 * text above from range_. The calendar's own selection is not the result: range_ is, and it is
 * complete after every click, so Apply can be pressed at any time.
 */
#include "features/sales/presentation/history/date_range_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

namespace {

// The calendar in the app's own look: its colours and type, month arrows from the app's
// icons (pointing the way the page reads), weekends like every other day, and the weekday
// names muted above the days.
void styleCalendar(const AppTheme& theme, QCalendarWidget* calendar, Qt::LayoutDirection dir) {
    const AppColorScheme& c = theme.colorScheme;
    calendar->setFont(fontOf(theme.textTheme.bodyMedium));
    // The selectors and the lookups below rely on the object names QCalendarWidget gives its inner
    // widgets. The colours are numbered because several rules share them: %1 is the surface and %2
    // the text on it.
    calendar->setStyleSheet(
        QStringLiteral(
            "QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
            "QCalendarWidget QToolButton { color: %2; background: transparent; border: none;"
            " border-radius: 8px; padding: 4px 8px; }"
            "QCalendarWidget QToolButton:hover { background: %3; }"
            "QCalendarWidget QToolButton::menu-indicator { image: none; width: 0; }"
            "QCalendarWidget QSpinBox { color: %2; background: %1; border: none; }"
            "QCalendarWidget QAbstractItemView { background: %1; color: %2; outline: 0;"
            " selection-background-color: %4; selection-color: %5; }"
            "QCalendarWidget QAbstractItemView:disabled { color: %6; }")
            .arg(c.surface.name(), c.onSurface.name(), c.surfaceContainerHigh.name(),
                 c.primary.name(), c.onPrimary.name(), c.outline.name()));
    for (auto* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
        // A button that is not found under its name is passed over and keeps its default look.
        if (auto* button = calendar->findChild<QToolButton*>(QLatin1String(name)))
            button->setFont(fontOf(theme.textTheme.titleSmall, true));
    }
    // Onwards is to the right in a left-to-right page and to the left in a right-to-left one.
    const QImage onwards =
        appIcon(AppIcon::chevronRight, c.onSurfaceVariant, 20).pixmap(20, 20).toImage();
    // Flipped left to right only, so one icon serves both arrows. In a right-to-left page the
    // previous month gets the unflipped, right-pointing one.
    const QImage back = onwards.mirrored(true, false);
    const bool rtl = dir == Qt::RightToLeft;
    if (auto* previous = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(QIcon(QPixmap::fromImage(rtl ? onwards : back)));
    if (auto* next = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(QIcon(QPixmap::fromImage(rtl ? back : onwards)));
    // Qt paints weekends red by default; here they are days like the others.
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, QTextCharFormat());
    QTextCharFormat header;
    header.setForeground(c.onSurfaceVariant);
    header.setFont(fontOf(theme.textTheme.labelMedium, true));
    header.setBackground(c.surface);
    calendar->setHeaderTextFormat(header);
}

}  // namespace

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
    styleCalendar(theme, calendar_, layoutDirection());
    // The limits are set first so that they already apply to this selection. It opens the calendar
    // at the end of the range and does not emit clicked, so pickDay() is not run and the initial
    // range stays as given.
    calendar_->setSelectedDate(range_.last);
    connect(calendar_, &QCalendarWidget::clicked, this, &DateRangeDialog::pickDay);
    column->addWidget(calendar_);
    auto* cancel = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel->setObjectName(QStringLiteral("dateRangeCancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    apply_ = new QPushButton(buttonLabel(texts.apply()), this);
    apply_->setObjectName(QStringLiteral("dateRangeApplyButton"));
    connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
    column->addLayout(makeDialogActions(cancel, apply_));
    showRange();
}

QDate DateRangeDialog::minimumDay() const { return calendar_->minimumDate(); }
QDate DateRangeDialog::maximumDay() const { return calendar_->maximumDate(); }

// Clicks work in pairs. With Mar 10 clicked first, the range is Mar 10 to Mar 10; a second click
// on Mar 4 makes it Mar 4 to Mar 10, and a third on Mar 20 starts again with Mar 20 alone. The
// first click after opening therefore replaces the initial range.
void DateRangeDialog::pickDay(const QDate& picked) {
    // A direct call can pass a day outside the limits, which is moved to the nearest one.
    // std::clamp needs the minimum to be no later than the maximum.
    const QDate day = std::clamp(picked, calendar_->minimumDate(), calendar_->maximumDate());
    if (!pickingLast_) {
        range_ = {day, day};
    } else if (day < range_.first) {
        // The new pair is built in full before it is assigned, so the old first day is still there
        // to become the last.
        range_ = {day, range_.first};
    } else {
        range_.last = day;
    }
    // Flipped on every path, so a third click begins a new range whichever way the second one
    // went.
    pickingLast_ = !pickingLast_;
    showRange();
}

void DateRangeDialog::showRange() {
    const AppColorScheme& c = theme_.colorScheme;
    // A null date clears the formats of all days. Without this, days of the previous range would
    // stay coloured after the range shrinks or moves.
    calendar_->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat inRange;
    inRange.setBackground(c.primaryContainer);
    inRange.setForeground(c.onPrimaryContainer);
    // Both ends are included. The validity test stops the loop at once for a null date.
    for (QDate d = range_.first; d <= range_.last && d.isValid(); d = d.addDays(1)) {
        calendar_->setDateTextFormat(d, inRange);
    }
    // The first and the last day stand out in the primary colour.
    QTextCharFormat end = inRange;
    end.setBackground(c.primary);
    end.setForeground(c.onPrimary);
    end.setFontWeight(QFont::Bold);
    // Set after the loop because a later format replaces an earlier one for the same day. For a
    // one-day range both calls mark the same day.
    calendar_->setDateTextFormat(range_.first, end);
    calendar_->setDateTextFormat(range_.last, end);
    // A default QLocale follows the application's default locale, so the order of day and month
    // does too.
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
                         // The dialog holds a range even when it is cancelled, so the result code
                         // has to tell Apply from Cancel or Escape.
                         if (code == QDialog::Accepted) {
                             answer(dialog->range());
                         } else {
                             answer(std::nullopt);
                         }
                     });
    dialog->open();
}
