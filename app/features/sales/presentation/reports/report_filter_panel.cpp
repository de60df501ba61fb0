/*
 * Builds the filter card and turns its taps into signals, without changing the filter state
 * itself. Labels and checked states are read from the period model each time they are shown:
 * retranslate() sets the fixed texts and goes on to showState(), which sets the chips and segments
 * and then refits their widths. The owner therefore changes the model first and calls showState()
 * after. The two segment functions stand apart from the class and work on plain lists of buttons.
 */
#include "features/sales/presentation/reports/report_filter_panel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"

QList<QPushButton*> makeSegments(int count, QWidget* parent, const QString& objectName) {
    auto* group = new QButtonGroup(parent);
    // In an exclusive group a click on the checked segment does not uncheck it, so a choice once
    // made can only move.
    group->setExclusive(true);
    QList<QPushButton*> out;
    for (int i = 0; i < count; ++i) {
        auto* b = new QPushButton(parent);
        b->setObjectName(objectName);
        b->setCheckable(true);
        setButtonVariant(b, AppButtonVariant::chip);
        group->addButton(b);
        out << b;
    }
    return out;
}

void fitSegmentsToText(const QList<QPushButton*>& segments) {
    // Segments share the row's width with narrow insets, but none gets less than its bold
    // label and icon need: a long word takes its room from the short ones beside it.
    for (QPushButton* segment : segments) {
        segment->setStyleSheet(QStringLiteral("padding: 0px 4px;"));
        // The style sheet has to be applied before the font and the insets are measured.
        segment->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(segment);
        // The size is only a trial: what the style takes off its width is the inset. If 190 of the
        // 200 px are left for the contents, the frame is 10.
        option.rect = QRect(0, 0, 200, 40);
        const int frame = option.rect.width() -
                          segment->style()
                              ->subElementRect(QStyle::SE_PushButtonContents, &option, segment)
                              .width();
        QFont bold = segment->font();
        bold.setWeight(QFont::Bold);
        const int icon = segment->icon().isNull() ? 0 : segment->iconSize().width() + 4;
        // A bold label of 60 px with a 16 px icon and a frame of 10 gives 60 + 20 + 10 + 2 = 92
        // px.
        segment->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(segment->text()) + icon +
                                 frame + 2);
    }
}

// The model is held by reference, so it must outlive the panel.
ReportFilterPanel::ReportFilterPanel(const AppTheme& theme, const PeriodFilterModel& periods,
                                     QWidget* parent)
    : QFrame(parent), periods_(periods) {
    setObjectName(QStringLiteral("reportFilterPanel"));
    markAsCard(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(14, 10, 10, 14);
    column_->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* tune = new QLabel(this);
    tune->setPixmap(appIcon(AppIcon::tune, theme.colorScheme.primary, 20).pixmap(20, 20));
    header->addWidget(tune);
    title_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, this);
    title_->setFont(fontOf(theme.textTheme.titleMedium, true));
    header->addWidget(title_, 1);
    refresh_ = new QToolButton(this);
    refresh_->setObjectName(QStringLiteral("reportRefreshButton"));
    refresh_->setAutoRaise(true);
    refresh_->setIcon(appIcon(AppIcon::refresh, theme.colorScheme.onSurfaceVariant, 20));
    connect(refresh_, &QToolButton::clicked, this, &ReportFilterPanel::refreshRequested);
    header->addWidget(refresh_);
    column_->addLayout(header);

    auto* chipHost = new QWidget;
    auto* chipRow = new QHBoxLayout(chipHost);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (int i = 0; i < periods_.chipCount(); ++i) {
        auto* chip = new QPushButton(chipHost);
        chip->setObjectName(QStringLiteral("reportPeriodChip"));
        chip->setCheckable(true);
        setButtonVariant(chip, AppButtonVariant::chip);
        // The chips are in no button group, so a click toggles the tapped chip and leaves the
        // others alone. Until showState() runs, the row may show something other than the model's
        // choice, for example after a custom range was asked for and dismissed.
        connect(chip, &QPushButton::clicked, this, [this, i] {
            if (periods_.chipOpensPicker(i))
                emit customRangeRequested();
            else
                emit periodChosen(periods_.chipPeriod(i));
        });
        if (periods_.chipOpensPicker(i))
            chip->setIcon(appIcon(AppIcon::dateRange, theme.colorScheme.onSurfaceVariant, 18));
        chipRow->addWidget(chip);
        chips_ << chip;
    }
    chipRow->addStretch(1);
    auto* strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chip host fills the strip when there is room and scrolls sideways once the chips'
    // minimum widths exceed it.
    strip->setWidgetResizable(true);
    strip->setWidget(chipHost);
    strip->setFixedHeight(chipHost->sizeHint().height() + 14);
    column_->addWidget(strip);
    // The header and the strip are in the column by now, so this is 2, the place the segment row
    // takes next. Controls inserted here push that row down.
    controlsAt_ = column_->count();

    auto* segmentRow = new QHBoxLayout;
    segmentRow->setSpacing(6);
    segments_ = makeSegments(PeriodFilterModel::refundSegmentCount, this,
                             QStringLiteral("reportRefundSegment"));
    for (int i = 0; i < PeriodFilterModel::refundSegmentCount; ++i) {
        const std::optional<bool> state = PeriodFilterModel::refundStateAt(i);
        // A click on the segment already checked emits as well, so the receiver may get the same
        // filter twice.
        connect(segments_[i], &QPushButton::clicked, this,
                [this, state] { emit refundFilterChosen(state); });
        segmentRow->addWidget(segments_[i], 1);
    }
    segments_[2]->setIcon(appIcon(AppIcon::undo, theme.colorScheme.error, 18));
    column_->addLayout(segmentRow);
    retranslate();
}

void ReportFilterPanel::retranslate() {
    const AppLocalizations& t = textsFor(this);
    title_->setText(t.filters());
    refresh_->setToolTip(t.refresh());
    for (int i = 0; i < segments_.size(); ++i)
        segments_[i]->setText(PeriodFilterModel::refundSegmentLabel(i, t));
    // Chip labels depend on the language too, and the widths on the labels, so both are redone
    // here.
    showState();
}

void ReportFilterPanel::showState() {
    const AppLocalizations& t = textsFor(this);
    for (int i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(periods_.chipLabel(i, t));
        chips_[i]->setChecked(periods_.isChipSelected(i));
    }
    // The group refuses to uncheck its checked button; the old segment is released when the new
    // one is checked. Setting the state from here does not emit clicked(), so nothing is reported
    // back to the screen.
    for (int i = 0; i < segments_.size(); ++i)
        segments_[i]->setChecked(periods_.isRefundSegmentSelected(i));
    fitToText();
}

void ReportFilterPanel::fitToText() {
    // Chips keep their whole label and the row scrolls instead; segments share the width
    // with narrow insets so that the longest word still fits.
    for (QPushButton* chip : chips_) {
        QFont bold = chip->font();
        bold.setWeight(QFont::Bold);
        // The label is measured in bold whether or not the chip is checked, so the minimum does
        // not jump as the selection moves: 70 px of text gives 102, or 124 with an icon.
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chip->text()) + 32 +
                              (chip->icon().isNull() ? 0 : 22));
    }
    fitSegmentsToText(segments_);
}

void ReportFilterPanel::addControl(QWidget* widget) {
    // The position moves on with each insertion, so controls stand in the order they were added:
    // the first at 2, the second at 3.
    column_->insertWidget(controlsAt_++, widget);
}

void ReportFilterPanel::addTrailingControl(QWidget* widget) { column_->addWidget(widget); }
