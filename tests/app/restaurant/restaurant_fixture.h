#pragma once

#include <QDir>

#include "../register/register_fixture.h"
#include "core/config/app_config.h"
#include "core/providers/app_config_provider.h"
#include "features/staff/providers/staff_repository_provider.h"

// The register's fixture with the restaurant flavour's configuration, whatever this build's
// flavour.
class RestaurantFixture : public RegisterFixture {
protected:
    void SetUp() override {
        RegisterFixture::SetUp();
        useOverrides({appConfigProvider.overrideWithValue(AppConfig::restaurant())});
    }
    void TearDown() override {
        for (QWidget* page : pages) delete page;
        pages.clear();
        RegisterFixture::TearDown();
    }

    StaffEntity signInStaff(const QString& name, StaffRole role) {
        auto created =
            container->read(staffRepositoryProvider)->create(business, name, "1234", role);
        created.waitForFinished();
        StaffEntity member = created.result();
        notifierOf(*container, authSessionProvider).login(member).waitForFinished();
        return member;
    }
    template <class W>
    W* show(W* page, int width = 1280, int height = 800) {
        pages.push_back(page);
        page->resize(width, height);
        page->show();
        return page;
    }
    QString text(const QString& sql, std::vector<SqliteValue> args = {}) {
        return run(
            [sql, args](DbSession& s) { return std::get<QString>(s.selectValue(sql, args)); });
    }
    // Pictures for a person to look at, only when TALLYMAR_SCREENSHOT_DIR names a folder.
    static void screenshot(QWidget* widget, const QString& name) {
        const QString folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        // Layouts asked for by the last update are applied before the picture.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        widget->grab().save(QDir(folder).filePath(name));
    }

    std::vector<QWidget*> pages;
};
