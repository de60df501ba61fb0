#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QWidget>
#include <memory>

#include "core/diagnostics/crash_logger.h"
#include "core/storage/preferences_store.h"
#include "main_entry.h"
#include "support/temp_dir.h"

// Stands in for the host: a plain top-level window, the services list and the event-boundary
// handler kept for the test to call.
class TestHost : public TallymarHost {
public:
    explicit TestHost(bool withWindow = true) {
        if (withWindow) window_ = std::make_unique<QWidget>();
    }

    QWidget* mainWindow() override { return window_.get(); }
    void attachChildContent(QWidget* view) override {
        delete content_;
        content_ = view;
        if (window_) view->setParent(window_.get());
    }
    QStringList platformServices() const override { return {}; }
    void setUncaughtErrorHandler(std::function<void(std::exception_ptr)> handler) override {
        handler_ = std::move(handler);
    }

    QWidget* content() const { return content_; }
    const std::function<void(std::exception_ptr)>& handler() const { return handler_; }

    ~TestHost() override { delete content_; }

private:
    std::unique_ptr<QWidget> window_;
    QWidget* content_ = nullptr;
    std::function<void(std::exception_ptr)> handler_;
};

// HOME, the data folder, the log folder and so the preferences file the start-up and the
// containers open, in a temporary folder for each test.
class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("HOME", dir_.path().toUtf8());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dir_.file(QStringLiteral("data")).toUtf8());
        qputenv("TALLYMAR_LOG_DIR", dir_.file(QStringLiteral("logs")).toUtf8());
        store_ = std::make_shared<PreferencesStore>(PreferencesStore::defaultFilePath());
    }
    void TearDown() override {
        CrashLogger::resetForTesting();
        qunsetenv("TALLYMAR_LOG_DIR");
        if (savedDataHome_.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome_);
    }

    // The log's entries without their time stamps, each "[LEVEL] text".
    QStringList logEntries() const {
        QFile file(dir_.file(QStringLiteral("logs/tallymar.log")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        static const QRegularExpression stamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})?Z (.*)$"),
            QRegularExpression::DotMatchesEverythingOption);
        QStringList entries;
        for (const QString& entry :
             QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const auto match = stamp.match(entry);
            entries.append(match.hasMatch() ? match.captured(2) : QStringLiteral("?") + entry);
        }
        return entries;
    }

    TempDir dir_;
    std::shared_ptr<PreferencesStore> store_;
    QByteArray savedDataHome_;
};
