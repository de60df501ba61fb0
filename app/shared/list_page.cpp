/*
 * Switches a list screen between its notices and its own page. Two stacks are nested: modes_ holds
 * page_ and the notices that replace it, while body_ inside page_ holds the loading, error, empty
 * and content pages and the body notices. refresh() is the path through them: it asks the gate,
 * has the screen follow another business if that changed, then shows a notice or leaves the choice
 * of body page to the flow's showBody. setFlow() runs refresh() at once, so panels are set before
 * it. The free functions at the end build parts for such screens.
 */
#include "shared/list_page.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "l10n/app_localizations.h"
#include "shared/app_error_host.h"
#include "shared/app_label.h"
#include "shared/centred_box.h"
#include "shared/circular_progress_indicator.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_provider.h"

ListPage::ListPage(ProviderContainer& container, const QString& name, QWidget* parent)
    : QWidget(parent), container_(container), name_(name) {
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);
    page_ = new ManagementPage(theme, modes_);
    body_ = new QStackedWidget(page_);
    loading_ = makeLoadingPage(theme.colorScheme, body_);
    body_->addWidget(loading_);
    errorHost_ = new AppErrorHost(body_);
    body_->addWidget(errorHost_);
    page_->setBody(body_);
    modes_->addWidget(page_);

    noBusinessText_ =
        makeCentredMessage(theme, QString(), modes_, name_ + QStringLiteral("NoBusinessText"));
    refusedText_ =
        makeCentredMessage(theme, QString(), body_, name_ + QStringLiteral("RefusedText"));
    // The built-in texts take the same path as a screen's own panels, so noBusiness_ and refused_
    // are set from construction on and showNotice() needs no null check.
    setNoBusinessNotice(noBusinessText_, ListNoticePlace::screen);
    setRefusedNotice(refusedText_, ListNoticePlace::body);
    onLanguageChanged(this, [this] { refresh(); });
}

void ListPage::placeNotice(QWidget* panel, ListNoticePlace place, QWidget*& slot) {
    if (slot != nullptr && slot != panel) {
        // Built-in texts that a screen's own panel replaces stay, hidden, for the texts.
        if (auto* stack = qobject_cast<QStackedWidget*>(slot->parentWidget())) {
            // removeWidget() takes the page out of the stack without deleting it, so the label
            // pointers that refresh() and the accessors use stay valid.
            stack->removeWidget(slot);
        }
        slot->hide();
    }
    slot = panel;
    switch (place) {
        case ListNoticePlace::screen:
            modes_->insertWidget(0, panel);
            break;
        case ListNoticePlace::body:
            body_->addWidget(panel);
            break;
        case ListNoticePlace::ownPage: {
            if (refusedPage_ == nullptr) {
                refusedPage_ = new ManagementPage(container_.read(appThemeProvider), modes_);
                refusedPage_->setObjectName(name_ + QStringLiteral("RefusedPage"));
                modes_->addWidget(refusedPage_);
            }
            refusedPage_->setBody(panel);
            // A panel taken from a stack comes hidden.
            panel->show();
            // modes_ can switch only to its direct pages, and the panel now lies inside
            // refusedPage_, so the slot has to name the page for showNotice() and mode() to find
            // it.
            slot = refusedPage_;
            break;
        }
    }
}

void ListPage::setNoBusinessNotice(QWidget* panel, ListNoticePlace place) {
    placeNotice(panel, place, noBusiness_);
}

void ListPage::setRefusedNotice(QWidget* panel, ListNoticePlace place) {
    placeNotice(panel, place, refused_);
}

void ListPage::setEmpty(QWidget* empty) {
    empty_ = empty;
    body_->addWidget(empty);
}

void ListPage::setContent(QWidget* content) {
    content_ = content;
    body_->addWidget(content);
}

void ListPage::setFlow(Flow flow) {
    flow_ = std::move(flow);
    refresh();
}

void ListPage::refresh() {
    if (!flow_.gate) return;
    const AppLocalizations& texts = textsFor(this);
    noBusinessText_->setText(texts.noBusinessSelected());
    if (flow_.retranslate) flow_.retranslate(texts);
    const ListGate gate = flow_.gate();
    // A refusal or a missing business yields no id, so the screen is told to stop following the
    // business it had.
    const std::optional<QString> next =
        gate.kind == ListGate::Kind::open ? gate.businessId : std::nullopt;
    // following_ tells "not asked yet" from "follows nothing": on a first refresh without a
    // business, next equals the empty businessId_, yet follow still has to run once. Both fields
    // are set before the call, so a refresh() from inside follow finds nothing changed and does
    // not follow again.
    if (!following_ || next != businessId_) {
        following_ = true;
        businessId_ = next;
        if (flow_.follow) flow_.follow(next);
    }
    // The title is copied on every pass because retranslate may just have changed it.
    if (refusedPage_ != nullptr) refusedPage_->setTitle(page_->title());
    switch (gate.kind) {
        case ListGate::Kind::noBusiness:
            showNotice(noBusiness_);
            return;
        case ListGate::Kind::refused:
            showNotice(refused_);
            return;
        case ListGate::Kind::open:
            break;
    }
    // A notice in the body hides the floating button, so it is brought back here, but only if the
    // screen gave it a text or an icon.
    page_->setFloatingVisible(!page_->floatingButton()->text().isEmpty() ||
                              !page_->floatingButton()->icon().isNull());
    modes_->setCurrentWidget(page_);
    if (flow_.showBody) flow_.showBody();
}

void ListPage::showNotice(QWidget* notice) {
    // A stack becomes the parent of the pages added to it, so the parent tells where the notice
    // was placed. In the body the app bar stays in view; otherwise the notice takes the place of
    // the whole page.
    if (notice->parentWidget() == body_) {
        page_->setFloatingVisible(false);
        body_->setCurrentWidget(notice);
        modes_->setCurrentWidget(page_);
    } else {
        modes_->setCurrentWidget(notice);
    }
}

void ListPage::showLoading() { body_->setCurrentWidget(loading_); }

void ListPage::showError(const QString& message, std::function<void()> retry,
                         const QString& panelName) {
    errorHost_->showError(container_.read(appThemeProvider), message, std::move(retry),
                          panelName.isEmpty() ? name_ + QStringLiteral("ErrorPanel") : panelName);
    body_->setCurrentWidget(errorHost_);
}

void ListPage::showEmpty() {
    if (empty_ != nullptr) body_->setCurrentWidget(empty_);
}

void ListPage::showContent() {
    if (content_ != nullptr) body_->setCurrentWidget(content_);
}

QWidget* ListPage::currentBodyPage() const { return body_->currentWidget(); }

QString ListPage::mode() const {
    QWidget* shown = modes_->currentWidget();
    // modes_ is asked first, since body_ keeps a current page even while a notice covers it. The
    // notices are then looked for in body_ too, as they may stand in either stack.
    if (shown == noBusiness_) return QStringLiteral("noBusiness");
    if (shown == refused_) return QStringLiteral("refused");
    QWidget* current = body_->currentWidget();
    if (current == noBusiness_) return QStringLiteral("noBusiness");
    if (current == refused_) return QStringLiteral("refused");
    if (current == loading_) return QStringLiteral("loading");
    if (current == errorHost_) return QStringLiteral("error");
    if (current == empty_) return QStringLiteral("empty");
    return QStringLiteral("content");
}

void TapCard::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Qt sends the release to the widget that was pressed, even when the pointer has left it, so
    // the position check lets a user cancel a tap by dragging off the card.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) emit tapped();
}

ListEmptyState makeListEmptyState(const AppTheme& theme, const QString& name, QWidget* icon,
                                  const QMargins& margins, bool centred, QWidget* parent) {
    ListEmptyState out;
    out.panel = new QWidget(parent);
    out.panel->setObjectName(name + QStringLiteral("EmptyState"));
    out.column = new QVBoxLayout(out.panel);
    out.column->setContentsMargins(margins);
    // This stretch and the one after the text share the spare height equally, which holds the
    // group in the middle.
    if (centred) out.column->addStretch(1);
    icon->setParent(out.panel);
    out.column->addWidget(icon, 0, Qt::AlignHCenter);
    out.title = makeLabel(theme, QString(), theme.textTheme.titleMedium, out.panel);
    out.title->setObjectName(name + QStringLiteral("EmptyTitle"));
    out.title->setAlignment(Qt::AlignCenter);
    out.column->addWidget(out.title);
    out.text = makeLabel(theme, QString(), theme.textTheme.bodyMedium, out.panel, Tone::muted);
    out.text->setAlignment(Qt::AlignCenter);
    out.text->setWordWrap(true);
    out.column->addWidget(out.text);
    if (centred) out.column->addStretch(1);
    return out;
}

QScrollArea* makeScrollColumn(QWidget* parent, QVBoxLayout** column, int spacing) {
    auto* scroll = new QScrollArea(parent);
    // The inner widget is resized with the viewport, so its width fits although sideways scrolling
    // is off, and the closing stretch has spare height to fill, which keeps a short column at the
    // top.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(scroll);
    *column = new QVBoxLayout(inner);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    (*column)->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

CentredBox* makeCentredContent(int maxWidth, QWidget* parent, QWidget** content) {
    auto* centred = new CentredBox(maxWidth, parent);
    *content = new QWidget(centred);
    (*content)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    centred->row()->addWidget(*content);
    return centred;
}
