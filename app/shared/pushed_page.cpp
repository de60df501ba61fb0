#include "shared/pushed_page.h"

#include <QEvent>
#include <QPointer>

namespace {

class PageHost : public QObject {
public:
    PageHost(QWidget* window, QWidget* page, std::function<void()> onClosed)
        : QObject(page), window_(window), page_(page), onClosed_(std::move(onClosed)) {
        window->installEventFilter(this);
        page->installEventFilter(this);
    }
    ~PageHost() override {
        if (window_ != nullptr) window_->removeEventFilter(this);
        if (onClosed_) onClosed_();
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
