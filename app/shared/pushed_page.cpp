#include "shared/pushed_page.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>

#include "shared/overlay_page.h"

namespace {

// Lives in the window beside the page rather than inside it, so the page's close callback
// runs once the page is wholly gone, never from within its destructor.
class PageHost : public QObject {
public:
    QWidget* page() const { return page_; }

    PageHost(QWidget* window, QWidget* page, std::function<void()> onClosed)
        : QObject(window), window_(window), page_(page), onClosed_(std::move(onClosed)) {
        setObjectName(QStringLiteral("pushedPageHost"));
        window->installEventFilter(this);
        page->installEventFilter(this);
        connect(page, &QObject::destroyed, this, [this] { pageGone(); });
        // A page that rebuilds or hides the part that held the focus (a button removed once it
        // has done its job, a body swapped for a spinner) lets Qt hand the focus to the next
        // widget of the window, which lies beneath the page: Escape and Tab would then act on
        // what the person cannot see. Checked once the change has settled, since the widget
        // that lost the focus may be in its destructor.
        connect(qApp, &QApplication::focusChanged, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { keepFocusOnPage(); }, Qt::QueuedConnection);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && page_ != nullptr) {
            page_->setGeometry(window_->rect());
        }
        if (watched == page_ && event->type() == QEvent::Close) page_->deleteLater();
        return false;
    }

private:
    void keepFocusOnPage() {
        if (page_ == nullptr || window_ == nullptr || !page_->isVisible()) return;
        // Away from the window Qt keeps the widget it will give the focus back to.
        QWidget* focus =
            window_->isActiveWindow() ? QApplication::focusWidget() : window_->focusWidget();
        if (focus != nullptr && !liesBeneathPage(focus)) return;
        page_->setFocus(Qt::OtherFocusReason);
    }

    // A widget of the page's window outside the page, below it: the window itself, or inside a
    // sibling stacked lower. Dialogs and menus are windows of their own; a sheet or page
    // raised over this one is above it.
    bool liesBeneathPage(QWidget* widget) const {
        if (widget->window() != window_) return false;
        if (widget == window_) return true;
        QWidget* top = widget;
        while (top->parentWidget() != window_) top = top->parentWidget();
        if (top == page_) return false;
        const QObjectList& stack = window_->children();
        return stack.indexOf(top) < stack.indexOf(page_.data());
    }

    // Told while the page is being torn down; the callback waits for the teardown to end. A
    // window that goes away first takes the host and the callback with it.
    void pageGone() {
        if (window_ != nullptr) window_->removeEventFilter(this);
        QMetaObject::invokeMethod(
            this,
            [this] {
                const std::function<void()> onClosed = std::move(onClosed_);
                deleteLater();
                if (onClosed) onClosed();
            },
            Qt::QueuedConnection);
    }

    QPointer<QWidget> window_;
    QPointer<QWidget> page_;
    std::function<void()> onClosed_;
};

}  // namespace

void pushPage(QWidget* from, QWidget* page, std::function<void()> onClosed) {
    QWidget* window = from->window();
    page->setParent(window);
    page->setAutoFillBackground(true);
    page->setGeometry(window->rect());
    new PageHost(window, page, std::move(onClosed));
    // Escape leaves a pushed page as its back button does; a dialog on it takes Escape first.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    escape->setObjectName(QStringLiteral("pushedPageEscape"));
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, page, [page] { page->close(); });
    page->show();
    page->raise();
    page->setFocus();
}

void closePushedPage(QWidget* inside) {
    QWidget* page = inside;
    while (page->parentWidget() != nullptr && page->parentWidget() != inside->window()) {
        page = page->parentWidget();
    }
    page->close();
}

void closeEveryPushedPageAndDialog(QWidget* window) {
    if (window == nullptr) return;
    window = window->window();
    // Dialogs first, newest last in the list: one may sit on a pushed page.
    const QList<QDialog*> dialogs = window->findChildren<QDialog*>();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it) {
        QPointer<QDialog> dialog(*it);
        if (dialog != nullptr && dialog->isVisible()) dialog->reject();
        if (dialog != nullptr) dialog->close();
    }
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (menu->isVisible()) menu->close();
    }
    // The register's sheets lie over the whole window, and would stay over the next page.
    for (OverlayPage* overlay : window->findChildren<OverlayPage*>(Qt::FindDirectChildrenOnly)) {
        overlay->close();
    }
    const QList<PageHost*> hosts = window->findChildren<PageHost*>(QStringLiteral("pushedPageHost"),
                                                                   Qt::FindDirectChildrenOnly);
    for (PageHost* host : hosts) {
        QPointer<QWidget> page(host->page());
        if (page == nullptr) continue;
        page->hide();
        page->close();
    }
}
