/*
 * Runs the navigation around one screen at a time: a rail and a bottom bar built from the same
 * list of destinations, and a modal sheet for those the bar leaves out. A click leads to
 * selectIndex(), which moves the checks and has showSelectedScreen() replace the screen in the
 * body. Entries carry their place in the list as the destinationIndex property, -1 for More, and
 * the shell finds them by it. Entries of both bars refer to the shell's one theme_ object. A new
 * list updates them in place or rebuilds both bars, depending on its shape.
 */
#include "shell/app_shell.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shared/app_icon.h"
#include "shared/hover_button.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The icon with its badge; the badge shows only for a count above 0.
void DestinationIcon(QPainter& painter, const QRectF& box, AppIcon glyph, int badge,
                     const QColor& color, const AppTheme& theme) {
    paintAppIcon(painter, box, glyph, color);
    const QString text = AppShell::badgeText(badge);
    if (text.isEmpty()) return;
    const AppColorScheme& scheme = theme.colorScheme;
    QFont font = theme.textTheme.labelSmall.font();
    font.setPixelSize(10);
    font.setBold(true);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // The pill is at least as wide as it is high, so one digit gives a circle: a text 6 wide gives
    // 16, a text 20 wide gives 28. It is centred on the icon's right edge and starts 6 above its
    // top, so it paints outside the box and the caller has to leave room there.
    const qreal w = qMax<qreal>(16, textWidth + 8);
    const QRectF pill(box.right() - w / 2, box.top() - 6, w, 16);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.error);
    painter.drawRoundedRect(pill, 8, 8);
    painter.setPen(scheme.onError);
    painter.setFont(font);
    painter.drawText(pill, Qt::AlignCenter, text);
    painter.restore();
}

// One entry of the rail or the bottom bar: icon over its label; the
// selected one has a rounded indicator behind the icon and a bold label in the primary colour.
// It paints with the shell's theme, which follows the app's.
class NavItem : public HoverButton {
public:
    NavItem(const AppTheme& theme, QString label, AppIcon icon, AppIcon selectedIcon, int badge,
            int index, QWidget* parent)
        : HoverButton(parent),
          theme_(theme),
          icon_(icon),
          selectedIcon_(selectedIcon),
          badge_(badge) {
        setText(label);
        setAccessibleName(label);
        setProperty("destinationIndex", index);
        setCheckable(true);
        // The shell sets the checks itself in updateNavigationChecks(). Exclusive buttons would
        // not fit: the More entry stands for several destinations, and the rail and the bar each
        // show the same selection.
        setAutoExclusive(false);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setMinimumSize(64, 64);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QSize sizeHint() const override { return QSize(72, heightForWidth(72)); }
    // A label too long for one line (a selected, bold one in French, say) takes a second
    // line instead of being cut, and the item grows by that line.
    bool hasHeightForWidth() const override { return true; }
    // Measured in bold even when the item is not selected, so that selecting it never changes its
    // height. The text's height is rounded up to whole lines and held to one or two: with a line
    // spacing of 16, a text 32 high gives (32 + 15) / 16 = 2 lines and an item of 38 + 4 + 32 + 6
    // = 80, while one line gives 64, the minimum height.
    int heightForWidth(int width) const override {
        const QFontMetrics metrics(labelFont(true));
        const int spacing = std::max(1, metrics.lineSpacing());
        const int height = metrics.boundingRect(labelBox(width), kLabelFlags, text()).height();
        const int lines = std::clamp((height + spacing - 1) / spacing, 1, 2);
        return kIndicatorBottom + 4 + lines * spacing + 6;
    }
    // Takes over a new label, icons and badge without replacing the button, so its check, focus
    // and click connection stay as they are. The index is not touched: this may only be given the
    // destination at the item's own place in the list.
    void setDestination(const AppDestination& destination) {
        setText(destination.label);
        setAccessibleName(destination.label);
        icon_ = destination.icon;
        selectedIcon_ = destination.selectedIcon;
        badge_ = destination.badgeCount;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& scheme = theme_.colorScheme;
        const bool selected = isChecked();
        const QRectF indicator((width() - 56) / 2.0, 6, 56, 32);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.secondaryContainer);
            painter.drawRoundedRect(indicator, 16, 16);
        } else if (const QColor hover = stateFill(scheme.onSurface, 0.06, 0.10); hover.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(indicator, 16, 16);
        }
        const QRectF iconBox(indicator.center().x() - 12, indicator.center().y() - 12, 24, 24);
        const QColor iconColor = selected ? scheme.onSecondaryContainer : scheme.onSurfaceVariant;
        DestinationIcon(painter, iconBox, selected ? selectedIcon_ : icon_, badge_, iconColor,
                        theme_);
        const QFont font = labelFont(selected);
        painter.setFont(font);
        painter.setPen(selected ? scheme.primary : scheme.onSurfaceVariant);
        // Measured in the weight that is painted, while heightForWidth() reserves room for bold; a
        // label that needs two lines only in bold therefore leaves the second one blank until it
        // is selected.
        const QFontMetrics metrics(font);
        const QRect box = labelBox(width());
        QString shown = text();
        // Beyond two lines (a single word wider than the rail) the end gives way, not a letter.
        if (metrics.boundingRect(box, kLabelFlags, shown).height() > 2 * metrics.lineSpacing()) {
            // Two lines' worth of width, less one average character for the room lost where the
            // line breaks: a box 84 wide with characters of 7 keeps 161 of text before the
            // ellipsis.
            shown = metrics.elidedText(shown, Qt::ElideRight,
                                       box.width() * 2 - metrics.averageCharWidth());
        }
        painter.drawText(QRect(box.x(), box.y(), box.width(), 2 * metrics.lineSpacing()),
                         kLabelFlags, shown);
    }

private:
    static constexpr int kIndicatorBottom = 38;
    static constexpr int kLabelFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

    QFont labelFont(bool bold) const {
        QFont font = theme_.textTheme.labelMedium.font();
        font.setBold(bold);
        return font;
    }
    // Far higher than any label needs, so that the wrapped text is measured in full and not cut by
    // the box. Height and painting both start from this box, which keeps their line breaks alike;
    // the 2 px at each side are the 4 that fitRailWidth() adds.
    static QRect labelBox(int width) { return QRect(2, kIndicatorBottom + 4, width - 4, 1000); }

    const AppTheme& theme_;
    AppIcon icon_;
    AppIcon selectedIcon_;
    int badge_;
};

// The brand mark at the top of the rail.
class RailBrand : public QWidget {
public:
    RailBrand(const AppTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
        setObjectName(QStringLiteral("railBrand"));
        // The square, the gap under it and a strip for each of the two words, 88 in all. The words
        // are painted at fixed offsets from the square, the second ending at 44 + 24 + 18 = 86, so
        // a change to those offsets has to be made here too.
        setFixedHeight(44 + 10 + 14 + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = theme_;
        const AppColorScheme& scheme = theme.colorScheme;
        const QRectF square((width() - 44) / 2.0, 0, 44, 44);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(scheme.primary, 0.14));
        painter.drawRoundedRect(square, 12, 12);
        paintAppIcon(painter, QRectF(square.center().x() - 13, square.center().y() - 13, 26, 26),
                     AppIcon::storefront, scheme.primary);
        QFont small = theme.textTheme.labelSmall.font();
        small.setWeight(QFont::DemiBold);
        small.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        painter.setFont(small);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRectF(0, square.bottom() + 10, width(), 14), Qt::AlignHCenter,
                         QStringLiteral("Tally"));
        QFont bold = theme.textTheme.labelLarge.font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(0, square.bottom() + 24, width(), 18), Qt::AlignHCenter,
                         QStringLiteral("POS"));
    }

private:
    const AppTheme& theme_;
};

// The rail's ground, painted from the shell's theme by reference so that a repaint is enough after
// a theme switch. The width limits set here are the same 80 to 104 that fitRailWidth() clamps to
// before it fixes the width.
class AppSideRail : public QWidget {
public:
    AppSideRail(const AppTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
        setObjectName(QStringLiteral("appSideRail"));
        setMinimumWidth(80);
        setMaximumWidth(104);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme_.colorScheme.surfaceContainerLow);
    }

private:
    const AppTheme& theme_;
};

// One row of the More sheet.
// The bar's ground in the shell's theme, painted rather than given as a palette: a style
// sheet's polish puts back the palette a widget had when it was first polished.
class AppBottomBar : public QWidget {
public:
    AppBottomBar(const AppTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), theme_.colorScheme.surfaceContainer);
    }

private:
    const AppTheme& theme_;
};

// A row that paints itself whole: ground, icon with badge, label and the mark at the far end. It
// is made for one opening of the sheet, so whether it is the selected destination is fixed at
// construction and later changes to the list do not reach it.
class MoreDestinationTile : public HoverButton {
public:
    MoreDestinationTile(const AppTheme& theme, const AppDestination& destination, bool onShow,
                        QWidget* parent)
        : HoverButton(parent), theme_(theme), destination_(destination), onShow_(onShow) {
        setObjectName(QStringLiteral("moreDestinationTile"));
        setText(destination.label);
        setAccessibleName(destination.label);
        setFixedHeight(56);
        setCursor(Qt::PointingHandCursor);
    }

    // The label between the 56 px of the icon's side and those of the chevron's.
    QSize sizeHint() const override {
        return {2 * kSideRoom + QFontMetrics(labelFont()).horizontalAdvance(text()) + 1, 56};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = theme_;
        const AppColorScheme& scheme = theme.colorScheme;
        if (onShow_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.primaryContainer);
            painter.drawRoundedRect(rect(), 12, 12);
        }
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // A custom painted row is not mirrored by the toolkit, so the two ends are swapped by hand
        // for right-to-left languages. The icon takes 16 to 40 from its side, which leaves 16
        // before the label at kSideRoom.
        const QRectF lead(rtl ? width() - 40 : 16, (height() - 24) / 2.0, 24, 24);
        DestinationIcon(painter, lead, onShow_ ? destination_.selectedIcon : destination_.icon,
                        destination_.badgeCount, onShow_ ? scheme.primary : scheme.onSurfaceVariant,
                        theme);
        const QRectF trail(rtl ? 16 : width() - 40, (height() - 24) / 2.0, 24, 24);
        paintAppIcon(painter, trail, onShow_ ? AppIcon::checkCircle : AppIcon::chevronRight,
                     onShow_ ? scheme.primary : scheme.onSurfaceVariant);
        painter.setFont(labelFont());
        painter.setPen(onShow_ ? scheme.primary : scheme.onSurface);
        painter.drawText(QRectF(kSideRoom, 0, width() - 2 * kSideRoom, height()),
                         (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text());
    }

private:
    static constexpr int kSideRoom = 56;
    QFont labelFont() const {
        QFont font = theme_.textTheme.titleSmall.font();
        font.setWeight(onShow_ ? QFont::Bold : QFont::DemiBold);
        return font;
    }

    // A copy: the sheet may outlive the shell by a moment.
    AppTheme theme_;
    AppDestination destination_;
    bool onShow_;
};

// Looks the word up among the toolkit's own translations, under the context it is filed in there.
// When no loaded translation has it, translate() gives back the English word.
QString moreLabel() { return QCoreApplication::translate("QPlatformTheme", "More"); }

}  // namespace

// Gives an empty text for zero and below, which DestinationIcon() takes as no badge. 99 is still
// written out, and 100 becomes "99+", so the pill never has to hold more than three characters.
QString AppShell::badgeText(int count) {
    if (count <= 0) return QString();
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

// Builds the chrome in an order the later steps rely on: the panels and the body's layout exist
// before rebuildNavigation() fills the bars and showSelectedScreen() adds to the body. theme_ is
// read first, because the widgets made here keep a reference to it.
AppShell::AppShell(ProviderContainer& container, std::vector<AppDestination> destinations,
                   QWidget* parent)
    : QWidget(parent),
      theme_(container.read(appThemeProvider)),
      destinations_(std::move(destinations)) {
    setObjectName(QStringLiteral("appShell"));
    // The rail and the bar paint with theme_ and keep their items across a theme switch.
    themeSubscription_ =
        container.listen(appThemeProvider, [this](const AppTheme*, const AppTheme& next) {
            theme_ = next;
            update();
        });
    // Both layouts are built once; the breakpoint only shows one chrome or the other, so the
    // screen in the body is never moved.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    railPanel_ = new AppSideRail(theme_, this);
    railDivider_ = new QFrame(this);
    railDivider_->setObjectName(QStringLiteral("appShellRailDivider"));
    railDivider_->setFixedWidth(1);
    markAsDivider(railDivider_);
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("appShellBody"));
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(railPanel_);
    row->addWidget(railDivider_);
    row->addWidget(body_, 1);
    column->addLayout(row, 1);
    bottomBar_ = new AppBottomBar(theme_, this);
    bottomBar_->setObjectName(QStringLiteral("appShellBottomBar"));
    column->addWidget(bottomBar_);
    rebuildNavigation();
    // Forced, because rail_ starts as false: in a narrow window the unforced call would see no
    // change and return, leaving the rail and the bar both visible.
    applyLayout(true);
    showSelectedScreen(true);
}

// The sheet is a child of the window, not of the shell, so it would stay open after the shell is
// gone. The deletion is deferred since one of the sheet's own clicks may be what ended the shell.
AppShell::~AppShell() {
    if (sheet_ != nullptr) sheet_->deleteLater();
}

void AppShell::setDestinations(std::vector<AppDestination> destinations) {
    // The same places in the same bars: the items are kept and shown anew, so the one that
    // was clicked (or has the focus) stays.
    const auto shape = [](const std::vector<AppDestination>& list) {
        // The shape is the length of the list and which places are in the More menu. Three
        // destinations with the last one in More give false, false, true; a new label, icon or
        // badge leaves that alone, while an added destination or one moved into More changes it.
        std::vector<bool> inMore;
        for (const AppDestination& d : list) inMore.push_back(d.inMoreMenu);
        return inMore;
    };
    const bool sameShape = shape(destinations) == shape(destinations_);
    destinations_ = std::move(destinations);
    if (selectedIndex_ >= int(destinations_.size())) selectedIndex_ = 0;
    if (sameShape) {
        for (QWidget* host : {railPanel_, bottomBar_}) {
            // Every button of the rail and the bar is a NavItem.
            for (auto* button : host->findChildren<QAbstractButton*>()) {
                const int index = button->property("destinationIndex").toInt();
                // The More item's -1 is skipped, as it stands for no destination. The other
                // indexes are within the new list, because an equal shape means an equal length.
                if (index >= 0)
                    static_cast<NavItem*>(button)->setDestination(destinations_[size_t(index)]);
            }
        }
        updateNavigationChecks();
        fitRailWidth();
    } else {
        rebuildNavigation();
    }
    // Not forced, so a list that only brings new labels or badges leaves the open screen and
    // whatever was typed in it alone.
    showSelectedScreen(false);
}

void AppShell::selectIndex(int index) {
    if (index < 0 || index >= int(destinations_.size())) return;
    // The same index still goes through when there is no screen, so that a missing one gets built.
    if (index == selectedIndex_ && screen_ != nullptr) return;
    selectedIndex_ = index;
    // The items stay: one of them may be the caller.
    updateNavigationChecks();
    showSelectedScreen(true);
}

// The breakpoint is about the window, not the shell: the shell may be narrower than its window,
// and choosing by its own width would bring up the bar too early.
int AppShell::windowWidth() const {
    const QWidget* top = window();
    return top != nullptr ? top->width() : width();
}

void AppShell::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* top = window();
    // The window is only certain once the shell is shown, and may differ at a later showing, so
    // the filter moves with it. A shell that is its own window needs none, as resizeEvent() covers
    // it.
    if (top != this && top != watchedWindow_) {
        if (watchedWindow_ != nullptr) watchedWindow_->removeEventFilter(this);
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
    applyLayout();
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::Resize) applyLayout();
    return QWidget::eventFilter(watched, event);
}

void AppShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void AppShell::applyLayout(bool force) {
    const bool rail = windowWidth() >= kRailBreakpoint;
    // Called on every resize, so it does nothing until the breakpoint is crossed: 699 shows the
    // bar, 700 the rail.
    if (!force && rail == rail_) return;
    rail_ = rail;
    railPanel_->setVisible(rail_);
    railDivider_->setVisible(rail_);
    bottomBar_->setVisible(!rail_);
}

void AppShell::fitRailWidth() {
    // Wide enough for the widest label in bold, within the rail's 80 to 104; longer labels
    // take a second line.
    QFont bold = theme_.textTheme.labelMedium.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const AppDestination& d : destinations_) {
        widest = std::max(widest, metrics.horizontalAdvance(d.label));
    }
    // Adds the label box's 2 px at each side, the rail column's 8 px margins and 2 to spare. A
    // widest label of 70 gives 92; one of 50 would give 72 and is raised to 80; one of 100 would
    // give 122 and is held at 104, where it wraps.
    railPanel_->setFixedWidth(std::clamp(widest + 4 + 16 + 2, 80, 104));
}

void AppShell::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The More item's word is the toolkit's: new translations are loaded after a language
    // change, and arrive as this event.
    if (event->type() == QEvent::LanguageChange) {
        if (auto* more = bottomBar_->findChild<QAbstractButton*>(QStringLiteral("barMoreItem"))) {
            more->setText(moreLabel());
            more->setAccessibleName(moreLabel());
        }
    }
}

void AppShell::rebuildNavigation() {
    // The rail lists every destination, the bar those outside the More menu and a More item.
    for (QWidget* host : {railPanel_, bottomBar_}) {
        // The old layout has to go first, since a widget that still has one does not accept
        // another. Only direct children are listed, because deleting them takes their own children
        // along; a full list would hold pointers already deleted.
        delete host->layout();
        qDeleteAll(host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    }
    auto* column = new QVBoxLayout(railPanel_);
    column->setContentsMargins(8, 4, 8, 12);
    column->setSpacing(4);
    column->addWidget(new RailBrand(theme_, railPanel_));
    for (size_t i = 0; i < destinations_.size(); ++i) {
        const AppDestination& d = destinations_[i];
        auto* item =
            new NavItem(theme_, d.label, d.icon, d.selectedIcon, d.badgeCount, int(i), railPanel_);
        item->setObjectName(QStringLiteral("railDestination"));
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            selectIndex(int(i));
            // A click toggles a checkable button, so clicking the selected entry unchecks it, and
            // selectIndex() returns early for that index. Setting the checks again afterwards
            // keeps it marked.
            updateNavigationChecks();
        });
        column->addWidget(item);
    }
    column->addStretch();
    fitRailWidth();

    auto* row = new QHBoxLayout(bottomBar_);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    bool anyInMore = false;
    for (size_t i = 0; i < destinations_.size(); ++i) {
        const AppDestination& d = destinations_[i];
        if (d.inMoreMenu) {
            anyInMore = true;
            continue;
        }
        const int index = int(i);
        auto* item =
            new NavItem(theme_, d.label, d.icon, d.selectedIcon, d.badgeCount, index, bottomBar_);
        item->setObjectName(QStringLiteral("barDestination"));
        connect(item, &QAbstractButton::clicked, this, [this, index] {
            selectIndex(index);
            updateNavigationChecks();
        });
        row->addWidget(item, 1);
    }
    if (anyInMore) {
        auto* item = new NavItem(theme_, moreLabel(), AppIcon::moreHoriz, AppIcon::moreHoriz, 0, -1,
                                 bottomBar_);
        item->setObjectName(QStringLiteral("barMoreItem"));
        connect(item, &QAbstractButton::clicked, this, [this] {
            // Undoes the toggle of the click before the sheet opens: More is marked only while the
            // selected destination is one of its own, not because the sheet is up.
            updateNavigationChecks();
            _showMoreDestinations();
        });
        row->addWidget(item, 1);
    }
    updateNavigationChecks();
}

// Brings the checks of both bars in line with selectedIndex_, the hidden one included, so crossing
// the breakpoint needs no update. With index 3 selected and in the More menu, the rail marks entry
// 3 and the bar marks More.
void AppShell::updateNavigationChecks() {
    bool moreSelected = false;
    for (size_t i = 0; i < destinations_.size(); ++i) {
        if (destinations_[i].inMoreMenu && int(i) == selectedIndex_) moreSelected = true;
    }
    for (QWidget* host : {railPanel_, bottomBar_}) {
        for (auto* item : host->findChildren<QAbstractButton*>()) {
            const QVariant index = item->property("destinationIndex");
            if (!index.isValid()) continue;
            item->setChecked(index.toInt() == -1 ? moreSelected : index.toInt() == selectedIndex_);
        }
    }
}

void AppShell::showSelectedScreen(bool rebuild) {
    if (destinations_.empty()) return;
    const AppDestination& d = destinations_[size_t(selectedIndex_)];
    const QString key =
        QString::number(selectedIndex_) + QLatin1Char('|') + QString::number(int(d.icon));
    // The key joins the index and the icon, so a different destination arriving at the selected
    // place is noticed although the index is the same. If a list gains an entry at place 1 while 1
    // is selected, the icon there differs and the new entry's screen is built; a changed label or
    // badge alone does not count.
    if (!rebuild && screen_ != nullptr && key == screenKey_) return;
    screenKey_ = key;
    // The screen left behind is destroyed, not kept: it is built afresh when chosen again.
    delete screen_.data();
    QWidget* screen = d.screen ? d.screen(body_) : new QWidget(body_);
    body_->layout()->addWidget(screen);
    screen->show();
    screen_ = screen;
}

void AppShell::_showMoreDestinations() {
    // One sheet at a time. It deletes itself on closing, and the QPointer then turns null by
    // itself, which lets the next click open a new one.
    if (sheet_ != nullptr) return;
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("moreDestinationsSheet"));
    sheet->setModal(true);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(16, 8, 16, 20);
    auto* handle = new QFrame(sheet);
    handle->setObjectName(QStringLiteral("moreSheetHandle"));
    handle->setFixedSize(32, 4);
    markAsDivider(handle);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    for (size_t i = 0; i < destinations_.size(); ++i) {
        if (!destinations_[i].inMoreMenu) continue;
        auto* tile =
            new MoreDestinationTile(theme_, destinations_[i], int(i) == selectedIndex_, sheet);
        const int index = int(i);
        QPointer<AppShell> self(this);
        connect(tile, &QAbstractButton::clicked, sheet, [self, sheet, index] {
            // Closing only schedules the sheet's deletion, so the tile and this handler's captures
            // stay valid while selectIndex() runs.
            sheet->close();
            // The sheet's answer only counts while the shell is still there.
            if (self != nullptr) self->selectIndex(index);
        });
        layout->addWidget(tile);
        layout->addSpacing(8);
    }
    sheet->setMaximumWidth(520);
    sheet_ = sheet;
    // open() returns at once instead of waiting for an answer; the choice comes back through the
    // tiles' click handlers, and closing the sheet without one changes nothing.
    sheet->open();
}
