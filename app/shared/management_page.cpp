/*
 * Builds the frame of a page once, as a column with an app bar on top and one replaceable body
 * below it. The floating button is a child of the page but belongs to no layout, so placeFloating
 * computes its geometry by hand. That runs again when the button is switched on and when the page
 * is resized, shown or changes its layout direction. Screens fill in the texts, trailing widgets
 * and body through the setters.
 */
#include "shared/management_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/back_arrow.h"
#include "shared/layout_start_text.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {
constexpr int kFloatingMargin = 16;
}  // namespace

ManagementPage::ManagementPage(const AppTheme& theme, QWidget* parent) : QWidget(parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    bar_ = new QWidget(this);
    bar_->setObjectName(QStringLiteral("pageAppBar"));
    bar_->setMinimumHeight(56);
    auto* row = row_ = new QHBoxLayout(bar_);
    row->setContentsMargins(4, 4, 8, 4);
    back_ = new QToolButton(bar_);
    back_->setObjectName(QStringLiteral("pageBackButton"));
    back_->setAutoRaise(true);
    back_->setIconSize(QSize(22, 22));
    connect(back_, &QToolButton::clicked, this, [this] {
        // The page that was pushed is the outermost widget below the window.
        QWidget* page = this;
        // Stops at the widget whose parent is the window, so a page nested in wrappers closes
        // together with them. A page that has no parent closes itself.
        while (page->parentWidget() != nullptr && page->parentWidget() != window()) {
            page = page->parentWidget();
        }
        page->close();
    });
    row->addWidget(back_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = makeLabel(theme, QString(), theme.textTheme.titleLarge, bar_);
    title_->setObjectName(QStringLiteral("pageTitle"));
    title_->setFont(fontOf(theme.textTheme.titleLarge, true));
    titles->addWidget(title_);
    subtitle_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, bar_, Tone::muted);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
    subtitle_->hide();
    // A second line that starts with a Latin word ("Corner Café", "Table 2 · …") stays under
    // its title, at the start side.
    alignByLayoutDirection(title_);
    alignByLayoutDirection(subtitle_);
    titles->addWidget(subtitle_);
    row->addLayout(titles, 1);
    // Stays empty until addTrailing appends widgets, in the order of the calls. The titles have
    // stretch 1 and take the spare width, which pushes this group to the end of the bar.
    trailing_ = new QHBoxLayout;
    trailing_->setSpacing(4);
    row->addLayout(trailing_);
    column_->addWidget(bar_);

    floating_ = new QPushButton(this);
    floating_->setObjectName(QStringLiteral("pageFloatingButton"));
    setButtonVariant(floating_, AppButtonVariant::filled);
    floating_->setMinimumHeight(52);
    floating_->setIconSize(QSize(22, 22));
    floating_->hide();

    showBackArrow(back_);
    // Only the tooltip is refreshed here; title and subtitle come from the screen, which has to
    // set them again in the new language.
    onLanguageChanged(this, [this] { back_->setToolTip(textsFor(this).back()); });
    back_->setToolTip(textsFor(this).back());
}

void ManagementPage::setTitle(const QString& title) {
    title_->setText(title);
    // The page is announced to assistive technology under the same name as its visible title.
    setAccessibleName(title);
}

QString ManagementPage::title() const { return title_->text(); }

void ManagementPage::setTitleWraps(bool wraps) { title_->setWordWrap(wraps); }

void ManagementPage::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void ManagementPage::setAppBarVisible(bool visible) { bar_->setVisible(visible); }

void ManagementPage::setTitleIcon(QWidget* icon) {
    icon->setParent(bar_);
    // After the back button, before the titles.
    row_->insertWidget(1, icon);
}

void ManagementPage::addTrailing(QWidget* widget) {
    widget->setParent(bar_);
    trailing_->addWidget(widget);
}

void ManagementPage::setBody(QWidget* body) {
    // The page holds one body at a time. The old one leaves the layout at once but is deleted only
    // back in the event loop, so a body may be replaced from a handler of one of its own widgets.
    if (body_ != nullptr) {
        column_->removeWidget(body_);
        body_->deleteLater();
    }
    body_ = body;
    body->setParent(this);
    column_->addWidget(body, 1);
    // A newly added child is stacked above its older siblings, so the body would otherwise cover
    // the floating button.
    floating_->raise();
}

void ManagementPage::setFloatingVisible(bool visible) {
    // Remembered apart from the widget's own state, because isVisible() stays false until the page
    // itself is on screen.
    floatingVisible_ = visible;
    floating_->setVisible(visible);
    placeFloating();
}

void ManagementPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFloating();
}

void ManagementPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeFloating();
}

void ManagementPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The floating button stands at the end side, which turns with the layout.
    if (event->type() == QEvent::LayoutDirectionChange) placeFloating();
}

// Sizes the button from its current label and icon. Nothing here reacts to a later change of that
// label, so set it before calling setFloatingVisible(true).
void ManagementPage::placeFloating() {
    if (!floatingVisible_) return;
    floating_->adjustSize();
    // The width has a floor of 56: a hint of 100 gives 124, while a hint of 20 gives 56 instead of
    // 44.
    const QSize size(qMax(floating_->sizeHint().width() + 24, 56), 52);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // On a page 400 wide, a button of 124 starts at 400 - 124 - 16 = 260, or at 16 when the layout
    // runs right to left.
    const int x = rtl ? kFloatingMargin : width() - size.width() - kFloatingMargin;
    floating_->setGeometry(QRect(QPoint(x, height() - size.height() - kFloatingMargin), size));
    floating_->raise();
}

QLabel* makeCentredMessage(const AppTheme& theme, const QString& text, QWidget* parent,
                           const QString& objectName) {
    auto* label = makeLabel(theme, text, theme.textTheme.bodyLarge, parent, Tone::muted);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMargin(24);
    return label;
}
