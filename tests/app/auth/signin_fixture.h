#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QWidget>

#include "core/diagnostics/crash_logger.h"
#include "data/auth/session_fixture.h"
#include "l10n/app_localizations_scope.h"
#include "shared/app_snack_overlay.h"
#include "support/future_waits.h"
#include "support/ui/closed_sync_server.h"
#include "ui/theme/apply_app_theme.h"

// The sign-in screens in a real window offscreen, over a real database file, with the crash log
// in the test's folder.
class SignInFixture : public SessionFixture {
protected:
    void SetUp() override {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("TALLYMAR_LOG_DIR", dir_.file(QStringLiteral("logs")).toUtf8());
        CrashLogger::initialize();
        applyAppTheme(AppTheme::light());
        QApplication::setLayoutDirection(Qt::LeftToRight);
        // The session gate and the whole app start the sync engine: keep it off the network.
        extraOverrides_.push_back(closedSyncServerOptions());
        SessionFixture::SetUp();
        window_ = std::make_unique<QWidget>();
        scope_ = new AppLocalizationsScope({QLocale(QStringLiteral("en"))}, window_.get());
        window_->resize(1100, 800);
    }
    void TearDown() override {
        window_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SessionFixture::TearDown();
        CrashLogger::resetForTesting();
        qunsetenv("TALLYMAR_LOG_DIR");
        applyAppTheme(AppTheme::light());
        QApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Puts the view into the window, filling it, and shows the window.
    template <class W>
    W* mount(W* view) {
        view->setParent(window_.get());
        view->setGeometry(window_->rect());
        window_->show();
        view->show();
        pump();
        return view;
    }
    void resizeWindow(int width, int height = 800) {
        window_->resize(width, height);
        for (QWidget* child :
             window_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->setGeometry(window_->rect());
        }
        pump();
    }
    static void pump() {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Handles queued work until `done` holds (database jobs run on their own thread), then
    // what that queued in turn; false when it never held within the bound.
    [[nodiscard]] static bool pumpUntil(const std::function<bool()>& done) {
        const bool met = ::pumpUntil(done);
        pump();
        return met;
    }

    template <class W = QWidget>
    W* find(const QString& objectName) const {
        return window_->findChild<W*>(objectName);
    }
    template <class W = QWidget>
    QList<W*> visible(const QString& objectName = QString()) const {
        QList<W*> out;
        for (W* w : window_->findChildren<W*>(objectName)) {
            if (w->isVisible()) out << w;
        }
        return out;
    }
    static void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        button->click();
        pump();
    }
    static void press(QWidget* target, int key, const QString& text = QString()) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(target, &up);
        pump();
    }

    // The message of the notice on show, or empty.
    QString notice() const {
        for (AppSnackNotice* n : window_->findChildren<AppSnackNotice*>()) {
            if (n->isVisible()) return n->message();
        }
        return QString();
    }

    // The breadcrumbs of the crash log, without time stamps and level.
    QStringList breadcrumbs() const {
        QFile file(dir_.file(QStringLiteral("logs/tallymar.log")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList out;
        static const QRegularExpression info(QStringLiteral("^\\S+ \\[INFO\\] (.*)$"));
        for (const QString& entry :
             QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const auto match = info.match(entry);
            if (match.hasMatch()) out << match.captured(1);
        }
        return out;
    }
    QStringList gateStates() const {
        QStringList out;
        for (const QString& crumb : breadcrumbs()) {
            if (crumb.startsWith(QStringLiteral("Session gate: "))) out << crumb.mid(14);
        }
        return out;
    }
    QString logText() const {
        QFile file(dir_.file(QStringLiteral("logs/tallymar.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    std::unique_ptr<QWidget> window_;
    AppLocalizationsScope* scope_ = nullptr;
};
