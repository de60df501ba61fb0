#include "shared/pushed_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <vector>

#include "shared/busy_button.h"
#include "ui/theme/app_theme.h"

namespace {

// What the close callback saw of the window when it ran.
struct Seen {
    bool pageGone = false;
    int pagesLeft = -1;
};

void pumpEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

TEST(PushedPage, TheCloseCallbackRunsOnceThePageIsGone) {
    enum class Ending { closed, deleted };
    for (const Ending ending : {Ending::closed, Ending::deleted}) {
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("pushed"));
        QPointer<QWidget> watched(page);
        std::vector<Seen> calls;
        pushPage(&window, page, [&] {
            calls.push_back({watched.isNull(),
                             int(window.findChildren<QWidget*>(QStringLiteral("pushed")).size())});
        });
        window.resize(640, 480);
        EXPECT_EQ(page->geometry(), window.rect()) << "the page follows the window";

        if (ending == Ending::closed) {
            page->close();
        } else {
            delete page;
        }
        // Not from within the page's teardown: only after it, from the event loop.
        EXPECT_TRUE(calls.empty());
        pumpEvents();
        ASSERT_EQ(calls.size(), 1u) << int(ending);
        EXPECT_TRUE(calls[0].pageGone);
        EXPECT_EQ(calls[0].pagesLeft, 0);
        pumpEvents();
        EXPECT_EQ(calls.size(), 1u) << "once";
        EXPECT_TRUE(window.children().isEmpty()) << "nothing of the page stays in the window";
    }
}

// Escape leaves the top page from any field on it, as its back button does; a dialog over
// it takes its own Escape, and the page stays.
TEST(PushedPage, EscapeClosesTheTopPageButNotUnderADialog) {
    QWidget window;
    window.resize(800, 600);
    window.show();
    auto* under = new QWidget;
    pushPage(&window, under);
    auto* top = new QWidget;
    auto* field = new QLineEdit(top);
    QPointer<QWidget> underWatched(under), topWatched(top);
    pushPage(&window, top);
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 60000));

    auto* dialog = new QDialog(top);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    pumpEvents();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(topWatched) << "the dialog's Escape is its own";

    QApplication::setActiveWindow(&window);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    pumpEvents();
    EXPECT_FALSE(topWatched);
    EXPECT_TRUE(underWatched) << "only the page on top";
}

// A window torn down with its page open takes the callback with it.
TEST(PushedPage, AWindowThatGoesAwayRunsNoCallback) {
    int calls = 0;
    {
        QWidget window;
        pushPage(&window, new QWidget, [&] { ++calls; });
    }
    pumpEvents();
    EXPECT_EQ(calls, 0);
}

}  // namespace

namespace {

// A page over a window full of fields, as a settings page lies over the dashboard: its busy
// button had the focus when its work began and was disabled for it. The focus stays on the
// page, so Tab walks the page and Escape leaves it; it comes back to the button after.
TEST(PushedPage, ABusyButtonThatIsDisabledKeepsTheFocusOnItsPage) {
    QWidget window;
    window.resize(800, 600);
    auto* below = new QVBoxLayout(&window);
    for (int i = 0; i < 7; ++i) below->addWidget(new QLineEdit(&window));
    window.show();
    QApplication::setActiveWindow(&window);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* busy = new BusyButton(AppTheme::light().colorScheme, page);
    busy->setIdle(QStringLiteral("Test print"));
    auto* save = new QPushButton(QStringLiteral("Save settings"), page);
    column->addWidget(busy);
    column->addWidget(save);
    QPointer<QWidget> watched(page);
    pushPage(&window, page);
    busy->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy->hasFocus(); }));

    busy->setBusy(true);
    busy->setEnabled(false);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == page || page->isAncestorOf(focus))
        << "focus on " << focus->metaObject()->className();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), save) << "Tab goes on within the page";
    busy->setFocus();  // refused: it is disabled
    save->clearFocus();
    page->setFocus();

    busy->setBusy(false);
    busy->setEnabled(true);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    pumpEvents();
    EXPECT_TRUE(watched.isNull()) << "Escape left the page";
}

// Back on the button once its work is over, when the focus was not moved meanwhile.
TEST(PushedPage, TheFocusComesBackToTheBusyButtonWhenItIsEnabledAgain) {
    QWidget window;
    window.resize(800, 600);
    auto* below = new QVBoxLayout(&window);
    below->addWidget(new QLineEdit(&window));
    window.show();
    QApplication::setActiveWindow(&window);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* busy = new BusyButton(AppTheme::light().colorScheme, page);
    busy->setIdle(QStringLiteral("Refund"));
    column->addWidget(busy);
    pushPage(&window, page);
    busy->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return busy->hasFocus(); }));
    busy->setEnabled(false);
    EXPECT_TRUE(page->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == page);
    busy->setEnabled(true);
    EXPECT_TRUE(busy->hasFocus());
}

}  // namespace

namespace {

// A page that has done its main action rebuilds: the button that had the focus is removed, or
// the part that holds it is swapped for a spinner. The focus stays on the page, not on the
// fields of the window beneath it, so Tab walks the page and Escape leaves it.
TEST(PushedPage, TheFocusStaysOnThePageWhenItsFocusedPartGoes) {
    enum class Gone { deleted, hidden };
    for (const Gone gone : {Gone::deleted, Gone::hidden}) {
        SCOPED_TRACE(int(gone));
        QWidget window;
        window.resize(800, 600);
        auto* below = new QVBoxLayout(&window);
        for (int i = 0; i < 3; ++i) below->addWidget(new QLineEdit(&window));
        window.show();
        QApplication::setActiveWindow(&window);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* body = new QWidget(page);
        auto* action = new QPushButton(QStringLiteral("Refund"), body);
        (new QVBoxLayout(body))->addWidget(action);
        column->addWidget(body);
        auto* other = new QPushButton(QStringLiteral("Print"), page);
        column->addWidget(other);
        QPointer<QWidget> watched(page);
        pushPage(&window, page);
        QTest::mouseClick(action, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), action);

        if (gone == Gone::deleted) {
            delete action;
        } else {
            body->hide();
        }
        const auto onPage = [page] {
            QWidget* focus = QApplication::focusWidget();
            return focus != nullptr && (focus == page || page->isAncestorOf(focus));
        };
        EXPECT_TRUE(QTest::qWaitFor(onPage, 20000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor(onPage, 20000)) << "Tab stays within the page";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        pumpEvents();
        EXPECT_TRUE(watched.isNull()) << "Escape left the page";
        delete watched.data();
    }
}

}  // namespace
