/*
 * Runs the business settings page in a real window against the test database and the recording
 * sync engine. open() pushes a page, a test works its fields through body(), and column() shows
 * what reached the businesses row. Most edits wait for Save, while switching sync on writes by
 * itself as soon as the recovery code is confirmed. Several tests interrupt that path with a
 * failed write, a closed page or a dialog that goes away, to check that no digest is stored for a
 * code the user did not confirm. The rest cover logo picking, code regeneration, themes, languages
 * and layout.
 */
#include "features/business/presentation/business_settings_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "business_screen_fixture.h"
#include "core/utils/local_asset_paths.h"
#include "core/utils/sync_codes.h"
#include "features/business/presentation/business_settings_body.h"
#include "features/business/presentation/online_sync_card.h"
#include "features/business/presentation/recovery_code_dialog.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/busy_button.h"
#include "shared/management_page.h"
#include "shared/product_image_preview.h"
#include "shared/pushed_page.h"
#include "support/ui/cut_texts.h"
#include "support/ui/picture_files.h"
#include "support/ui/shown_theme.h"

namespace {

using Field = BusinessSettingsField;

class BusinessSettingsScreenTest : public BusinessScreenFixture {
protected:
    // Pushed as the dashboard pushes it, so that closing the page destroys it.
    BusinessSettingsScreen* open(int width = 1280) {
        // The width picks the layout: 1280 gives the paired form, 800 the stacked one.
        window->resize(width, 900);
        window->show();
        screen = new BusinessSettingsScreen(*container, picker);
        pushPage(window.get(), screen);
        settle();
        return screen;
    }
    // Null while the page shows a message instead of the form. Another selected business brings a
    // new body, so fetch it again rather than keep the pointer.
    BusinessSettingsBody* body() { return screen->body(); }
    void adminOf(const QString& name = QStringLiteral("Corner Shop")) {
        addBusiness(name);
        signIn(addStaff("Amina", StaffRole::admin));
    }
    RecoveryCodeDialog* recoveryDialog() { return dialog<RecoveryCodeDialog>(); }
    // Switching on can return with the recovery dialog still open, so the caller has to confirm it
    // or deal with it.
    void toggleSync() {
        body()->syncCard()->syncSwitch()->click();
        settle();
    }
    void confirmRecoveryCode() {
        // A fatal check in a helper leaves the helper only; the calling test continues.
        ASSERT_NE(recoveryDialog(), nullptr);
        recoveryDialog()->confirmButton()->click();
        settle();
    }
    QString shownPairingCode() { return body()->syncCard()->codeLabel()->text(); }
    // Follows the same steps as the stored value, normalising first and hashing second, so that
    // the two can be compared.
    static QString digestOf(const QString& code) {
        return recoveryCodeSha256Hex(normalizeRecoveryCodeInput(code));
    }

    // A plain pointer: once the page has closed, do not use it until open() has set it again.
    BusinessSettingsScreen* screen = nullptr;
};

TEST_F(BusinessSettingsScreenTest, OnlyAnAdministratorGetsTheForm) {
    addBusiness();
    const struct {
        const char* who;
        std::optional<StaffRole> role;
    } cases[] = {
        {"nobody", std::nullopt}, {"cashier", StaffRole::cashier}, {"manager", StaffRole::manager}};
    for (const auto& c : cases) {
        // The first case signs nobody in; the later ones replace the signed-in person, so the
        // cases have to run in this order.
        if (c.role) signIn(addStaff(QString::fromLatin1(c.who), *c.role));
        open();
        EXPECT_EQ(screen->messageText(),
                  "Only administrators can change business and payment settings.")
            << c.who;
        EXPECT_EQ(screen->body(), nullptr) << c.who;
        // Removes the page by hand, because a refused page has no Save that would close it before
        // the next round.
        delete screen;
    }
    signIn(addStaff("Amina", StaffRole::admin));
    open();
    ASSERT_NE(body(), nullptr);
    EXPECT_EQ(screen->page()->title(), "Business settings");
    exec(QStringLiteral("DELETE FROM businesses"));
    // The row went away through plain SQL, so the stream has to be told to read again before the
    // open page can notice.
    container->invalidate(businessesStreamProvider);
    settle();
    EXPECT_EQ(screen->messageText(), "No business selected.");
}

TEST_F(BusinessSettingsScreenTest, SaveWritesTheFormReadLenientlyAndClosesThePage) {
    adminOf();
    // Prepares a lower-case currency and a zero tax, the two stored values that the form shows
    // differently.
    exec(QStringLiteral("UPDATE businesses SET currency = 'eur', tax_percent = 0"));
    open();
    EXPECT_EQ(body()->currencyField()->currentText(), "EUR") << "offered in upper case";
    EXPECT_EQ(body()->taxField()->text(), "") << "a zero tax shows empty";
    body()->nameField()->setText("  Corner Cafe ");
    // Spaces alone count as no phone, so the column becomes NULL and not an empty text.
    body()->phoneField()->setText("   ");
    body()->addressField()->setPlainText(" Main St 1 ");
    body()->taxField()->setText("7.5");
    // Above 100 percent: the value is lowered to 100 and not refused, which is why 100.0 is stored
    // below.
    body()->serviceChargeField()->setText("150");
    body()->creditSalesSwitch()->click();
    body()->discountSwitch()->click();
    // Index 1 is the fixed amount. The signal is emitted by hand because setCurrentIndex() does
    // not report a user's choice.
    body()->discountModeField()->setCurrentIndex(1);
    emit body()->discountModeField()->activated(1);
    // Two billion is cut to the limit of 1,000,000,000; at 100 minor units each, 100,000,000,000
    // is stored.
    body()->discountValueField()->setText("2000000000");
    // Save destroys the page, and the guarded pointer is what can still be asked afterwards.
    QPointer<BusinessSettingsScreen> page(screen);
    body()->saveButton()->click();
    settle();

    EXPECT_EQ(column("name"), "Corner Cafe");
    EXPECT_EQ(column("phone"), "<null>");
    EXPECT_EQ(column("address"), "Main St 1");
    EXPECT_EQ(column("currency"), "EUR");
    // The cast makes the number readable as text; SQLite writes a real with its decimal point, so
    // 100 appears as 100.0.
    EXPECT_EQ(column("CAST(tax_percent AS TEXT)"), "7.5");
    EXPECT_EQ(column("CAST(service_charge_percent AS TEXT)"), "100.0");
    EXPECT_EQ(column("discount_mode"), "fixed");
    EXPECT_EQ(column("CAST(discount_value AS TEXT)"), "100000000000") << "1e9 in minor units";
    EXPECT_EQ(column("CAST(allow_credit_sales AS TEXT)"), "1");
    EXPECT_EQ(column("sync_status"), "pending");
    EXPECT_EQ(notice(), "Business saved");
    EXPECT_TRUE(page.isNull()) << "the page closes after Save";
    EXPECT_TRUE(engine->pushes.empty()) << "sync stayed off";
    EXPECT_EQ(column("recovery_code_hash"), "<null>");

    // Reads the saved values back through a new page: the discount turns from minor units into
    // 1000000000.0, while the whole percentage shows without decimals.
    open();
    EXPECT_EQ(body()->taxField()->text(), "7.5");
    EXPECT_EQ(body()->serviceChargeField()->text(), "100");
    EXPECT_EQ(body()->discountValueField()->text(), "1000000000.0");
}

TEST_F(BusinessSettingsScreenTest, SaveStopsAtTheFirstFailingRulesAndTheInputsFilterKeys) {
    adminOf();
    open();
    // The letter and the second point are dropped, the rest is kept: 1, 2, point, 3, 4 gives
    // 12.34.
    QTest::keyClicks(body()->taxField(), "1a2.3.4");
    EXPECT_EQ(body()->taxField()->text(), "12.34");
    body()->minStockField()->clear();
    // The field takes six digits, so the 7 and the 8 do not get in.
    QTest::keyClicks(body()->minStockField(), "12345678");
    EXPECT_EQ(body()->minStockField()->text(), "123456");

    body()->nameField()->setText("  ");
    body()->minStockField()->clear();
    body()->discountSwitch()->click();
    // Index 2 is the percentage. Here 150 is refused as invalid, unlike the service charge, which
    // is lowered to 100.
    body()->discountModeField()->setCurrentIndex(2);
    emit body()->discountModeField()->activated(2);
    body()->discountValueField()->setText("150");
    body()->saveButton()->click();
    settle();
    // Three problems show after a single press of Save, so one failing field does not hide the
    // others; the currency is in order and stays without a text.
    EXPECT_EQ(body()->problemText(Field::name), "Required");
    EXPECT_EQ(body()->problemText(Field::minStockQuantityAlert), "Required");
    EXPECT_EQ(body()->problemText(Field::discountValue), "Invalid");
    EXPECT_EQ(body()->problemText(Field::currency), "");
    EXPECT_EQ(column("name"), "Corner Shop") << "nothing written";
    EXPECT_EQ(column("sync_status"), "pending");
}

// The address shows two whole lines of its own font, in the style sheet's padding, with no
// scroll bar for an address of two lines; in both themes and after a switch.
TEST_F(BusinessSettingsScreenTest, TheAddressShowsTwoWholeLines) {
    adminOf();
    open();
    QPlainTextEdit* address = body()->addressField();
    address->setPlainText(QStringLiteral("12 Harbour Road\nOld Town"));
    for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
        showTheme(*container, theme);
        settle();
        // Measured again after each theme switch, because a style sheet can change the font and
        // with it the line height.
        const int line = address->fontMetrics().lineSpacing();
        EXPECT_GE(address->viewport()->height(), 2 * line);
        // The upper bound keeps the field from passing simply by being too tall: a third line must
        // not fit.
        EXPECT_LT(address->viewport()->height(), 3 * line);
        EXPECT_FALSE(address->verticalScrollBar()->isVisible());
    }
}

TEST_F(BusinessSettingsScreenTest, TheFormFollowsItsBusinessAndKeepsItsEdits) {
    adminOf("First");
    const QString first = business;
    open();
    BusinessSettingsBody* form = body();
    form->nameField()->setText("Edited, not saved");
    // Another write to the same business reaches the form without resetting it.
    BusinessEntity changed = *await(container->read(businessRepositoryProvider)->getById(first));
    // Changes one field of the entity as stored, so the update does not carry the unsaved name
    // from the form.
    changed.phone = "555";
    await(container->read(businessRepositoryProvider)->update(changed));
    settle();
    // The same body object, not an equal one: a rebuilt form would have lost the edit.
    EXPECT_EQ(body(), form);
    EXPECT_EQ(body()->nameField()->text(), "Edited, not saved");

    const QString second = addBusiness("Second");
    // Refreshes the list before the second business is selected, so that the page can find it
    // there.
    container->invalidate(businessesStreamProvider);
    notifierOf(*container, selectedBusinessIdProvider).set(second);
    settle();
    ASSERT_NE(body(), nullptr);
    // The form belongs to one business id: a new id brings a new form, and the unsaved name does
    // not carry over.
    EXPECT_EQ(body()->businessId(), second);
    EXPECT_EQ(body()->nameField()->text(), "Second");
}

TEST_F(BusinessSettingsScreenTest, SwitchOnWritesOnlyAfterTheRecoveryCodeWasConfirmed) {
    adminOf();
    // Starts as synced, so that its change to pending can be seen after the switch-on.
    exec(QStringLiteral("INSERT INTO categories (id, business_id, name, created_at, sync_status) "
                        "VALUES ('c1', ?, 'Tea', 1, 'synced')"),
         {business});
    open();
    toggleSync();
    const QString code = shownPairingCode();
    // The pairing code is already on the card at this point, although the row is written only
    // after the confirmation.
    EXPECT_EQ(code.size(), kSyncCodeLength);
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(code));
    RecoveryCodeDialog* shown = recoveryDialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->code().size(), 52);
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "0") << "nothing written before I saved it";

    // Neither Escape nor the window's close button dismisses it; copy keeps it open.
    QTest::keyClick(shown, Qt::Key_Escape);
    // Tried straight after Escape; the comparison below expects the very same dialog, not one
    // opened anew.
    shown->close();
    settle();
    EXPECT_EQ(recoveryDialog(), shown);
    shown->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown->code());
    EXPECT_EQ(notice(), "Copied to clipboard");
    EXPECT_EQ(recoveryDialog(), shown);
    // Copied out now, because the dialog is gone after the confirmation and the digest is checked
    // against this code.
    const QString recovery = shown->code();

    confirmRecoveryCode();
    EXPECT_EQ(recoveryDialog(), nullptr);
    // The one confirmation stores the switch, the pairing code, the digest and the time of
    // acknowledgement.
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "1");
    EXPECT_EQ(column("sync_code"), code);
    EXPECT_EQ(column("recovery_code_hash"), digestOf(recovery));
    EXPECT_NE(column("CAST(recovery_code_acknowledged_at AS TEXT)"), "<null>");
    // Data that was marked synced while the business was offline is queued again when sync goes
    // on.
    EXPECT_EQ(text(QStringLiteral("SELECT sync_status FROM categories WHERE id = 'c1'")),
              "pending");
    // The server is told once, with the code just stored, and one sync run is started.
    ASSERT_EQ(engine->pushes.size(), 1u);
    EXPECT_EQ(engine->pushes[0].businessId, business);
    EXPECT_TRUE(engine->pushes[0].enabled);
    EXPECT_EQ(engine->pushes[0].syncCode, code);
    EXPECT_EQ(engine->runs, 1);
    EXPECT_EQ(notice(), "Business saved");

    // A later Save of the switched-on business makes no code and publishes nothing.
    body()->saveButton()->click();
    settle();
    EXPECT_EQ(recoveryDialog(), nullptr);
    // Still the single push from the switch-on: Save publishes a change of the switch, not its
    // state.
    EXPECT_EQ(engine->pushes.size(), 1u);
    EXPECT_EQ(column("recovery_code_hash"), digestOf(recovery));
}

// The recovery code shows whole on one line under the whole of its explanation, in the
// language with the longest words, without scrolling either way.
TEST_F(BusinessSettingsScreenTest, TheRecoveryCodeShowsWholeOnOneLine) {
    adminOf();
    // Installed before the page is opened, so that the page and its dialog take their texts from
    // it.
    new AppLocalizationsScope({QLocale(QStringLiteral("de"))}, window.get());
    const ScopedAppTheme theme;
    open();
    toggleSync();
    RecoveryCodeDialog* shown = recoveryDialog();
    ASSERT_NE(shown, nullptr);
    settle();
    for (const char* name : {"recoveryCodeText", "recoveryCodeBody"}) {
        auto* label = shown->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        // The visible region leaves out what parents clip, so equality with the full rectangle
        // means that no part is cut off or scrolled away.
        EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << name;
    }
    auto* code = shown->findChild<QLabel*>(QStringLiteral("recoveryCodeText"));
    EXPECT_EQ(code->text(), shown->code());
    // A label narrower than its size hint would cut or wrap the code, so the width is checked as
    // well as the text.
    EXPECT_GE(code->width(), code->sizeHint().width());
    confirmRecoveryCode();
}

TEST_F(BusinessSettingsScreenTest, ABusinessWithAStoredRecoveryDigestGetsNoNewCode) {
    adminOf();
    // The digest does not have to be a real one; its presence alone spares the user a new code.
    exec(
        QStringLiteral("UPDATE businesses SET recovery_code_hash = 'kept', "
                       "recovery_code_acknowledged_at = 1700000000"));
    engine->failPush = true;  // the server cannot be told: saved here all the same
    open();
    // With no code to confirm, the switch writes at once, without dialog or Save.
    toggleSync();
    EXPECT_EQ(recoveryDialog(), nullptr);
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "1");
    // The failed attempt counts as a push; it neither takes back the local switch nor stops the
    // sync run.
    EXPECT_EQ(engine->pushes.size(), 1u);
    EXPECT_EQ(engine->runs, 1) << "the steps go on after a failed push";
    // Switching on must not overwrite the old digest or its time, or the code the user already
    // keeps would no longer match.
    EXPECT_EQ(column("recovery_code_hash"), "kept");
    EXPECT_EQ(column("CAST(recovery_code_acknowledged_at AS TEXT)"), "1700000000");
}

TEST_F(BusinessSettingsScreenTest, AFailedSwitchOnNeverStoresACodeThatWasThrownAway) {
    adminOf();
    // Refuses each update of a business, so the write that follows the confirmation fails.
    exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON businesses BEGIN "
                       "SELECT RAISE(ABORT, 'disk full'); END"));
    open();
    toggleSync();
    // Read before confirming, since the dialog does not outlive the confirmation.
    const QString firstCode = recoveryDialog()->code();
    confirmRecoveryCode();
    EXPECT_TRUE(notice().startsWith("Save failed: ")) << notice().toStdString();
    // The form stays on after the failure, so the next toggle is a switch-off and it takes a
    // second one to ask for a code again.
    EXPECT_TRUE(body()->syncCard()->syncSwitch()->isChecked()) << "stays on in the form";

    toggleSync();  // off: the shown code is thrown away
    toggleSync();  // on again: a new one
    ASSERT_NE(recoveryDialog(), nullptr);
    const QString secondCode = recoveryDialog()->code();
    EXPECT_NE(secondCode, firstCode);
    // Dropped while the second dialog waits, so that this confirmation can write.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    confirmRecoveryCode();
    // The digest has to match the code confirmed last; the first code was shown and confirmed too,
    // but its write failed.
    EXPECT_EQ(column("recovery_code_hash"), digestOf(secondCode));
}

TEST_F(BusinessSettingsScreenTest, ClosingThePageDuringSaveLeavesNoDigestOfAnUnseenCode) {
    adminOf();
    open();
    toggleSync();  // the recovery code waits for "I saved it"
    ASSERT_NE(recoveryDialog(), nullptr);
    // Called directly, so that Save runs while the dialog from the switch is still open.
    body()->_save();
    settle();
    // The switch and the digest reach the row separately: Save stores the first at once and leaves
    // the second to the confirmation.
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "1") << "Save wrote the switch";
    EXPECT_EQ(column("recovery_code_hash"), "<null>") << "but no digest before the confirmation";
    // Closing the page takes the waiting dialog along, and that must not count as a confirmation.
    delete screen;
    settle();
    EXPECT_EQ(recoveryDialog(), nullptr);
    EXPECT_EQ(column("recovery_code_hash"), "<null>");
    EXPECT_EQ(column("CAST(recovery_code_acknowledged_at AS TEXT)"), "<null>");
}

TEST_F(BusinessSettingsScreenTest, SaveIsFreeAgainWhenTheCodeWentAwayUnconfirmed) {
    adminOf();
    open();
    toggleSync();
    body()->_save();
    settle();
    // The row is written by now, but Save stays busy until the question about the code is settled.
    ASSERT_TRUE(body()->saveButton()->isBusy()) << "Save waits for its recovery code";
    // The dialogs go away without "I saved it" while the page stays open.
    while (RecoveryCodeDialog* shown = recoveryDialog()) {
        // Deleted instead of closed, because the dialog ignores close(). The loop is needed as
        // both the switch and Save can ask about the code.
        delete shown;
        settle();
    }
    // A dialog that disappears has to release Save too, or the button would stay busy as long as
    // the page is open.
    EXPECT_FALSE(body()->saveButton()->isBusy());
    EXPECT_TRUE(body()->saveButton()->isEnabled());
    EXPECT_EQ(column("recovery_code_hash"), "<null>") << "no digest of a code nobody kept";
}

TEST_F(BusinessSettingsScreenTest, SyncCannotBeSwitchedOnWithoutAServer) {
    // Spaces count as no server. Set before the page opens, because the options provider copies
    // the value when it is built.
    serverUrl = QStringLiteral("  ");
    adminOf();
    open();
    toggleSync();
    // The click is taken back, so the form does not claim a state that Save would then write.
    EXPECT_FALSE(body()->syncCard()->syncSwitch()->isChecked());
    EXPECT_EQ(recoveryDialog(), nullptr);
    EXPECT_EQ(notice(),
              "Tallymar cloud sync is managed automatically. Just enable online sync to continue.");
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "0");
}

TEST_F(BusinessSettingsScreenTest, SaveGivesASwitchedOnBusinessARealCodeAndPublishesASwitchOff) {
    adminOf();
    // The code of zeros counts as a placeholder, and the stored digest keeps the recovery dialog
    // out of this test.
    exec(
        QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = '000000', "
                       "recovery_code_hash = 'kept'"));
    open();
    // A placeholder is not shown as a pairing code, since another device could not use it to join.
    EXPECT_TRUE(body()->syncCard()->showsPreparingTile());
    EXPECT_FALSE(body()->syncCard()->showsPairingCode()) << "no code, no regenerate button";
    body()->saveButton()->click();
    settle();
    const QString code = column("sync_code");
    // Save swaps the placeholder for a generated code, although the switch itself was not touched.
    EXPECT_FALSE(isPlaceholderOrMissingSyncCode(code));
    EXPECT_EQ(code.size(), kSyncCodeLength);
    EXPECT_TRUE(engine->pushes.empty()) << "the switch did not change";
    EXPECT_EQ(recoveryDialog(), nullptr);

    open();
    toggleSync();  // off: only the form changes
    // Unlike switching on, switching off waits for Save, so the row still says 1.
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "1");
    body()->saveButton()->click();
    settle();
    ASSERT_EQ(engine->pushes.size(), 1u);
    EXPECT_FALSE(engine->pushes[0].enabled);
    // The switch-off is published with the code already in use; no new one is made for it.
    EXPECT_EQ(engine->pushes[0].syncCode, code);
    EXPECT_EQ(column("CAST(sync_enabled AS TEXT)"), "0");
    EXPECT_EQ(column("sync_code"), code) << "a switched-off business keeps its code";
}

// In Arabic the new code is set off inside its notice as a left-to-right run.
TEST_F(BusinessSettingsScreenTest, InArabicTheNewCodeIsALeftToRightRunInItsNotice) {
    adminOf();
    // Starts with a real code, because the regenerate button is not offered for a placeholder.
    exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = 'K7QX2MZP9A'"));
    new AppLocalizationsScope({QLocale(QStringLiteral("ar"))}, window.get());
    window->setLayoutDirection(Qt::RightToLeft);
    open();
    body()->syncCard()->regenerateButton()->click();
    answerConfirmation(true);
    ASSERT_EQ(engine->regenerated, QStringList{business});
    const auto ar = lookupAppLocalizations(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(notice(),
              ar->newPairingCode(QChar(0x2066) + QStringLiteral("NEWC0DE234") + QChar(0x2069)));
}

TEST_F(BusinessSettingsScreenTest, RegenerateAsksFirstAndShowsTheNewCode) {
    adminOf();
    exec(QStringLiteral("UPDATE businesses SET sync_enabled = 1, sync_code = 'K7QX2MZP9A'"));
    open();
    EXPECT_EQ(shownPairingCode(), "K7QX2MZP9A");
    body()->syncCard()->regenerateButton()->click();
    // Answers no and checks the warning at the same time; a refusal must not reach the engine.
    EXPECT_EQ(answerConfirmation(false),
              "Other devices stay signed in only long enough to upload pending sales and changes "
              "(up to about 72 hours with the old code). After that, they are signed out and must "
              "sign in again with the new code to join or restore.");
    EXPECT_TRUE(engine->regenerated.isEmpty());

    body()->syncCard()->regenerateButton()->click();
    answerConfirmation(true);
    EXPECT_EQ(engine->regenerated, QStringList{business});
    // The label takes the code the engine returned, without the page being opened again.
    EXPECT_EQ(shownPairingCode(), "NEWC0DE234");
    EXPECT_EQ(notice(), "New pairing code: NEWC0DE234");

    // Set after one success, so the code that has to survive the failure is the regenerated one.
    engine->failRegenerate = true;
    body()->syncCard()->regenerateButton()->click();
    answerConfirmation(true);
    // The engine's message is passed on to the user behind the notice's own opening words.
    EXPECT_EQ(notice(), "Could not regenerate: Exception: Turn on online sync first");
    EXPECT_EQ(shownPairingCode(), "NEWC0DE234") << "the old code stays shown";
    // After a failure the button has to be free again, so that the user can try once more.
    EXPECT_TRUE(body()->syncCard()->regenerateButton()->isEnabled());
}

TEST_F(BusinessSettingsScreenTest, APickedLogoIsStoredAndSavedWithTheForm) {
    adminOf();
    open();
    picker->file = std::nullopt;  // cancelled
    child<QPushButton>(body(), "businessLogoGallery")->click();
    settle();
    EXPECT_FALSE(body()->logoPath().has_value());

    // A path that was not written to disk, so the pick succeeds and reading the file is what
    // fails.
    picker->file = dir.file(QStringLiteral("missing.png"));
    child<QPushButton>(body(), "businessLogoCamera")->click();
    // Storing goes on after the click returns, so the test waits for its outcome, here the notice.
    ASSERT_TRUE(pumpUntil([this] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Could not save logo");
    EXPECT_FALSE(body()->logoPath().has_value());

    picker->file = imageFile(QStringLiteral("logo.png"), 3000, 2000);
    child<QPushButton>(body(), "businessLogoGallery")->click();
    ASSERT_TRUE(pumpUntil([this] { return body()->logoPath().has_value(); }));
    // A path relative to the support folder, pointing to the stored copy and not to the picked
    // file.
    const QString stored = *body()->logoPath();
    EXPECT_TRUE(stored.startsWith("business_logos/")) << stored.toStdString();
    EXPECT_TRUE(child<QPushButton>(body(), "businessLogoRemove")->isVisibleTo(body()));
    // The file is already on disk, but the row names it only after Save.
    EXPECT_EQ(column("logo"), "<null>") << "written by Save only";
    body()->saveButton()->click();
    settle();
    EXPECT_EQ(column("logo"), stored);

    open();
    EXPECT_EQ(body()->logoPath(), stored);
    // Clears the path in the form alone; the column turns NULL with the Save that follows.
    child<QPushButton>(body(), "businessLogoRemove")->click();
    EXPECT_FALSE(body()->logoPath().has_value());
    body()->saveButton()->click();
    settle();
    EXPECT_EQ(column("logo"), "<null>");
}

// A picked file whose declared size cannot be decoded within bounds (one that only declares
// its size, one whose pixels are far past what the reader allocates) is refused, naming its
// size; a vector picture under a raster name as a format not supported. Nothing is stored.
TEST_F(BusinessSettingsScreenTest, APickedLogoThatDoesNotDecodeIsRefused) {
    adminOf();
    open();
    // Lies inside the temporary folder, because the fixture moved the application's data folder
    // there.
    const QString logos = LocalAssetPaths::supportRoot().filePath("business_logos");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* notice;
    } cases[] = {
        {"declared.png", picture_files::pngDeclaring(20000, 20000, true), "Could not save logo"},
        {"huge.png", picture_files::pngDeclaring(20000, 20000),
         "Picture too large: 20000 × 20000 pixels"},
        {"vector.png", picture_files::svg(),
         "This picture format is not supported: use JPEG or PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString picked = dir.file(c.name);
        ASSERT_TRUE(picture_files::write(picked, c.bytes));
        picker->file = picked;
        auto* gallery = child<QPushButton>(body(), "businessLogoGallery");
        gallery->click();
        // Checked right after the click, before events are processed: the button must be locked at
        // once to prevent a second pick.
        EXPECT_FALSE(gallery->isEnabled()) << "busy while the file is looked at";
        // The button comes free on refusal too, which makes it the sign that the check is over and
        // the notice can be read.
        ASSERT_TRUE(pumpUntil([gallery] { return gallery->isEnabled(); }));
        EXPECT_EQ(notice(), QString::fromUtf8(c.notice));
        EXPECT_FALSE(body()->logoPath().has_value());
        // Looks for files in the logo folder, as a refused picture could leave one behind even
        // when the form holds no path.
        EXPECT_TRUE(QDir(logos).entryList(QDir::Files).isEmpty());
    }
}

// The logo preview reads the stored file through the size guard: a logo of absurd size (stored
// by an older version, say) shows as broken, one within the guard as the picture.
TEST_F(BusinessSettingsScreenTest, TheLogoPreviewShowsAnAbsurdLogoAsBroken) {
    adminOf();
    // Makes sure the folder exists, since the pictures are written into it directly and not
    // through the picker.
    const QDir logos(LocalAssetPaths::ensureBusinessLogosDir());
    // 5000 x 5000 is 25,000,000 pixels, more than the 16,777,216 of 4096 x 4096, up to which a PNG
    // is accepted.
    ASSERT_TRUE(picture_files::write(logos.filePath("huge.png"), picture_files::png(5000, 5000)));
    ASSERT_TRUE(picture_files::write(logos.filePath("fine.png"), picture_files::png(400, 200)));
    for (const auto& [file, shown] :
         {std::pair{"business_logos/huge.png", ProductImagePreview::Shown::broken},
          std::pair{"business_logos/fine.png", ProductImagePreview::Shown::picture}}) {
        SCOPED_TRACE(file);
        // Put into the row directly, because picking a file of this size would be refused before
        // it was stored.
        exec("UPDATE businesses SET logo = ? WHERE id = ?", {QString(file), business});
        open();
        auto* preview = child<ProductImagePreview>(body(), "businessLogoPreview");
        ASSERT_NE(preview, nullptr);
        // The picture is loaded in the background, so the state is compared only once it is no
        // longer loading.
        EXPECT_TRUE(pumpUntil(
            [preview] { return preview->shown() != ProductImagePreview::Shown::loading; }));
        EXPECT_EQ(preview->shown(), shown);
        screen->close();
        settle();
    }
}

TEST_F(BusinessSettingsScreenTest, WideFormsPairTheirFieldsAndNarrowOnesStackThem) {
    adminOf();
    open(1280);
    // Measured from the body's own corner, so fields in different nested containers can be
    // compared.
    auto top = [this](QWidget* w) { return w->mapTo(body(), QPoint(0, 0)).y(); };
    EXPECT_TRUE(body()->isWide());
    // Equal heights mean that name and phone stand side by side in one row.
    EXPECT_EQ(top(body()->nameField()), top(body()->phoneField()));
    EXPECT_GE(body()->saveButton()->width(), 260);
    // In the wide form the button keeps a moderate width: at least 260, yet less than two name
    // fields.
    EXPECT_LT(body()->saveButton()->width(), body()->nameField()->width() * 2);
    // Resizes the open page, so the layout has to switch without the form being built again by a
    // new open().
    resize(screen, 800);
    EXPECT_FALSE(body()->isWide());
    EXPECT_GT(top(body()->phoneField()), top(body()->nameField()));
    // In the narrow form the button is at least as wide as the fields stacked above it.
    EXPECT_GE(body()->saveButton()->width(), body()->nameField()->width());
}

}  // namespace
