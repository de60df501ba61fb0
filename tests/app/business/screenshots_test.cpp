// Pictures of the business setup screens for a person to look at; they assert nothing.
// Written only when TALLYMAR_SCREENSHOT_DIR names a folder.
#include <QDir>

#include "business_screen_fixture.h"
#include "features/business/presentation/add_business_screen.h"
#include "features/business/presentation/business_settings_body.h"
#include "features/business/presentation/business_settings_screen.h"
#include "features/business/presentation/online_sync_card.h"
#include "features/business/presentation/recovery_code_dialog.h"
#include "features/settings/presentation/delete_account_screen.h"

namespace {

class BusinessScreenshots : public BusinessScreenFixture {
protected:
    // Without a folder, GTEST_SKIP returns from SetUp at once and googletest leaves out the test
    // body, so neither the base fixture nor any data is prepared.
    void SetUp() override {
        folder = qEnvironmentVariable("TALLYMAR_SCREENSHOT_DIR");
        if (folder.isEmpty()) GTEST_SKIP() << "TALLYMAR_SCREENSHOT_DIR not set";
        BusinessScreenFixture::SetUp();
        QDir().mkpath(folder);
        addBusiness(QStringLiteral("Harbour Café"));
        // The statement has no WHERE clause and changes each row in businesses, so it has to come
        // after addBusiness has put the row there.
        exec(
            QStringLiteral("UPDATE businesses SET phone = '+44 20 7946 0000', address = '12 "
                           "Quay Street', tax_percent = 7.5, discount_enabled = 1, "
                           "discount_mode = 'percent', discount_value = 1000"));
        signIn(addStaff("Amina Diallo", StaffRole::admin));
    }
    void save(QWidget* widget, const QString& name) {
        // Runs the event loop for 100 ms so that pending layout and paint work is done before the
        // widget is grabbed.
        QTest::qWait(100);
        widget->grab().save(QDir(folder).filePath(name));
    }
    // Returns the screen with its own type, so a caller can mount it and still reach members such
    // as body().
    template <class W>
    W* show(W* screen, int width, int height) {
        mount(screen, width, height);
        return screen;
    }

    QString folder;
};

TEST_F(BusinessScreenshots, Screens) {
    auto* settings = show(new BusinessSettingsScreen(*container, picker), 1280, 1300);
    save(settings, "business_settings_wide.png");
    resize(settings, 700, 1500);
    save(settings, "business_settings_narrow.png");
    resize(settings, 1280, 1300);
    settings->body()->syncCard()->syncSwitch()->click();
    settle();
    save(settings, "business_settings_sync_on.png");
    // The dialog is optional: when none is open, its picture is left out and the run goes on. When
    // open, it is confirmed before the next picture of the settings.
    if (auto* recovery = dialog<RecoveryCodeDialog>()) {
        save(recovery, "recovery_code_dialog.png");
        recovery->confirmButton()->click();
        settle();
    }
    save(settings, "business_settings_pairing_code.png");
    delete settings;

    auto* add = show(new AddBusinessScreen(*container), 800, 800);
    save(add, "add_business.png");
    delete add;

    auto* remove = show(new DeleteAccountScreen(*container), 800, 800);
    // Fills the field for the picture only; nothing is pressed afterwards, so no deletion is
    // started.
    remove->confirmField()->setText("delete");
    save(remove, "delete_account.png");
}

}  // namespace
