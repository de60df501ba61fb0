/*
 * Drives the two restore paths of the first-run wizard, joining by pairing code and recovering by
 * recovery code, and checks both what the person is shown and what reaches the database. The
 * fixture starts a loopback sync server, points the sync options at it and fills it with one
 * business, before a test mounts the wizard. A test then opens a code dialog, submits a code and
 * pumps events until a notice, a button or a dialog changes. Faults set on the server by script
 * name delay or refuse a request, and its counters tell whether one arrived. A derived fixture
 * swaps in an address nobody answers.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "app/auth/signin_fixture.h"
#include "core/sync/sync_service_provider.h"
#include "core/utils/sync_codes.h"
#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"
#include "features/business/presentation/onboarding/onboarding_restore_dialogs.h"
#include "shared/busy_button.h"
#include "support/ui/closed_sync_server.h"
#include "support/ui/cut_texts.h"
#include "sync_tables.h"
#include "sync_test_server.h"

namespace {

// The server holds the business under this upper-case form. Tests type it in lower case or with
// separators as well, and it must still be found.
constexpr char kCode[] = "K7QX2MZP9A";
// Four groups of four and then 32 more characters: 48 letters and digits with four hyphens between
// them.
constexpr char kRecoveryCode[] = "ABCD-EFGH-JKLM-NPQR-0123456789ABCDEF0123456789ABCDEF";

// The wizard over a real database, with the real sync engine pointed at a loopback server
// that holds one business with its administrator.
class JoinRecoverTest : public SignInFixture {
protected:
    // The order matters: the server must listen before its address is read, and the overrides must
    // be in place before a test mounts the wizard that uses them.
    void SetUp() override {
        SignInFixture::SetUp();
        // Loopback requests must go straight to the test server, whatever proxy the machine is set
        // up with.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_NE(server_.listenOnLoopback(), 0);
        // Copied into the override below, so that building the options later does not reach back
        // into the fixture.
        const QString base = serverBase();
        useOverrides({
            syncServiceOptionsProvider.overrideWith([base](Ref&) {
                SyncServiceOptions options;
                options.baseUrl = base;
                options.timeouts = SyncTimeouts{3000, 3000, 3000, 3000};
                options.log = [](const QString&) {};
                return options;
            }),
        });
        // A reference into the server's own state: the rows added below are what it hands out to a
        // join or a recovery.
        BusinessRecord& business = server_.state().createBusiness(QStringLiteral("b1"), kCode);
        // The record gets only a digest of the recovery code, so a recovery succeeds when the code
        // sent leads to the same digest.
        business.recoveryDigest = recoveryCodeDigest(kRecoveryCode);
        // This row and the staff row after it are the "2 records imported" that the notices count.
        // Another row here changes that number in several tests.
        business.upsertRow("businesses", "b1",
                           Json{{"id", "b1"},
                                {"name", "Corner Shop"},
                                {"currency", "EUR"},
                                {"discount_value", 0.0},
                                {"created_at", 100}});
        business.upsertRow("staff_users", "s1",
                           Json{{"id", "s1"},
                                {"business_id", "b1"},
                                {"display_name", "Ada"},
                                {"role", "admin"},
                                {"pin_salt", "salt"},
                                {"pin_hash", "hash"},
                                {"is_active", true},
                                {"created_at", 100}});
    }
    // The window goes first because the wizard in it was built over the container. The pump then
    // lets pending deletions and events run before the base fixture takes down the rest.
    void TearDown() override {
        window_.reset();
        container_.reset();
        pump();
        SignInFixture::TearDown();
    }

    // Called from SetUp, after construction, so a derived fixture's override is the one that
    // counts. The address is of use only once the server listens.
    virtual QString serverBase() const { return server_.baseUrl().toString(); }

    // The wizard does not know the session itself: it signs in and out through these two
    // callbacks. The second lets a restore end a session that was there before.
    FirstBusinessOnboardingScreen* mountWizard() {
        auto* wizard = new FirstBusinessOnboardingScreen(
            container(), [this](const StaffEntity& a) { return session().login(a); });
        wizard->setSignOut([this] { return session().logout(); });
        return mount(wizard);
    }
    QDialog* dialog(const char* name) const { return find<QDialog>(QString::fromLatin1(name)); }
    // A dialog that was closed may be gone or merely hidden, and both count as not shown.
    bool shown(const char* name) const {
        QDialog* found = dialog(name);
        return found != nullptr && found->isVisible();
    }
    QPushButton* button(const char* name) const {
        return find<QPushButton>(QString::fromLatin1(name));
    }
    // Enters a code in the open dialog and presses its "Restore".
    void join(const QString& code) {
        click(find<QAbstractButton>(QStringLiteral("onboardingWelcomeJoinButton")));
        // An ASSERT in a helper leaves the helper, not the test that called it. Here it keeps the
        // next line from using a field whose dialog never opened.
        ASSERT_NE(dialog("joinCodeDialog"), nullptr);
        find<QLineEdit>(QStringLiteral("joinCodeField"))->setText(code);
        click(button("joinCodeDialogRestore"));
    }
    // The same steps as join(), through the other entry. The field is a multi-line one, hence
    // setPlainText.
    void recover(const QString& code) {
        click(find<QAbstractButton>(QStringLiteral("onboardingWelcomeRecoveryButton")));
        ASSERT_NE(dialog("recoveryCodeDialog"), nullptr);
        find<QPlainTextEdit>(QStringLiteral("recoveryCodeField"))->setPlainText(code);
        click(button("recoveryCodeDialogRestore"));
    }
    // Reads the repository and not the screen, so the tests see what was really written.
    std::vector<BusinessEntity> businesses() {
        return await(container().read(businessRepositoryProvider)->listAll());
    }
    // A click as the window system hands it on, which a modal dialog keeps from its window.
    void clickThroughWindow(QWidget* target) {
        // The event goes to the window and not to the button, so the button's centre is first
        // turned into window coordinates. The target must therefore lie inside window_.
        QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                          target->mapTo(window_.get(), target->rect().center()));
        pump();
    }

    // As a member it outlives TearDown, so the server is still there while the window and the
    // container are being dropped.
    SyncTestServer server_;
};

// The filter keeps the case as typed. The second text has seventeen letters and loses its last,
// the S. In the third, Ä and ß are letters too, but not among those a code may hold.
TEST(PairingCodeFilterTest, KeepsLettersAndDigitsUpToSixteen) {
    EXPECT_EQ(filterPairingCodeInput(QStringLiteral("k7m3-np9q 2a")), "k7m3np9q2a");
    EXPECT_EQ(filterPairingCodeInput(QStringLiteral("ABCDEFGHJKLMNPQRS")), "ABCDEFGHJKLMNPQR");
    EXPECT_EQ(filterPairingCodeInput(QStringLiteral("Ä-ß!")), "");
}

// Goes through the dialog step by step instead of calling join(), because the filtered field and
// the busy buttons are checked on the way.
TEST_F(JoinRecoverTest, JoiningByPairingCodeImportsTheBusinessAndLeavesNobodySignedIn) {
    // A session left over from before: the restore ends it.
    await(session().login(StaffEntity{QStringLiteral("s0"), QStringLiteral("gone"),
                                      QStringLiteral("Old"), StaffRole::admin, true}));
    // Without a session at the start, the check further down that nobody is signed in would prove
    // nothing.
    ASSERT_TRUE(signedIn());
    mountWizard();

    click(find<QAbstractButton>(QStringLiteral("onboardingWelcomeJoinButton")));
    auto* field = find<QLineEdit>(QStringLiteral("joinCodeField"));
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("k7qx-2mzp 9a"));
    // The hyphen and the space go as soon as the text is set, while the lower case stays. The join
    // still finds the upper-case code, so case is evened out after the field.
    EXPECT_EQ(field->text(), "k7qx2mzp9a");
    click(button("joinCodeDialogRestore"));

    auto* joinEntry = find<BusyButton>(QStringLiteral("onboardingWelcomeJoinButton"));
    auto* recoverEntry = find<BusyButton>(QStringLiteral("onboardingWelcomeRecoveryButton"));
    // Only the entry that was pressed shows itself busy. The other is just disabled, so that a
    // second restore cannot start beside the first.
    EXPECT_TRUE(joinEntry->isBusy());
    EXPECT_FALSE(recoverEntry->isBusy());
    EXPECT_FALSE(recoverEntry->isEnabled());

    ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Restore complete: 2 records imported");
    // The old session belonged to a business "gone" that this database does not hold. The restore
    // ends it and does not sign in the imported administrator instead.
    EXPECT_FALSE(signedIn());
    ASSERT_EQ(businesses().size(), 1u);
    EXPECT_EQ(businesses().front().name, "Corner Shop");
    EXPECT_FALSE(joinEntry->isBusy());
    EXPECT_TRUE(recoverEntry->isEnabled());
}

// While a join or a recovery runs, its dialog offers Cancel: the request ends, no business is
// written, no notice is shown, and both entries are free again.
TEST_F(JoinRecoverTest, CancelEndsAJoinOrRecoveryUnderWayWithoutABusiness) {
    mountWizard();
    // Both paths run on the same wizard, so the second pass also shows that a cancelled join left
    // it usable.
    for (const bool recovery : {false, true}) {
        const QString script = recovery ? "recover_business.php" : "export_business.php";
        // The long delay leaves time to press Cancel while the answer is outstanding. With times
        // at 1 the fault is used up by this request, and the join at the end of the test gets a
        // normal answer.
        server_.faults().set(script, ScriptFault{.delayMs = 30000, .times = 1});
        // The counter is compared with its earlier value, so the wait below is met by a request of
        // this pass and not by one from before.
        const int before = server_.faults().requestCount(script);
        if (recovery) {
            recover(kRecoveryCode);
        } else {
            join(kCode);
        }
        auto* entry = find<BusyButton>(recovery ? QStringLiteral("onboardingWelcomeRecoveryButton")
                                                : QStringLiteral("onboardingWelcomeJoinButton"));
        // Cancel is pressed only after the server has seen the request. Pressed sooner, it might
        // end a restore that had not sent anything yet.
        ASSERT_TRUE(pumpUntil([&] { return server_.faults().requestCount(script) > before; }));
        ASSERT_TRUE(shown("restoreProgressDialog")) << recovery;
        EXPECT_TRUE(entry->isBusy());
        click(button("restoreProgressDialogCancel"));
        ASSERT_TRUE(pumpUntil([&] { return !entry->isBusy(); })) << recovery;
        // Waited for on its own, since the test assumes no order between the entry becoming free
        // and the dialog going away.
        EXPECT_TRUE(pumpUntil([&] { return !shown("restoreProgressDialog"); }));
        EXPECT_EQ(notice(), "") << recovery;
        EXPECT_TRUE(businesses().empty());
    }
    // The next join runs to its end.
    join(kCode);
    // Both cancelled runs left the notice empty, so the first text to appear is this join's own.
    ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Restore complete: 2 records imported");
    EXPECT_FALSE(shown("restoreProgressDialog"));
}

// While a join imports, its dialog keeps the window from starting anything else (a business
// created meanwhile would stand in for the one coming) and tells how far it has come.
TEST_F(JoinRecoverTest, AJoinUnderWayHoldsTheWindowAndTellsWhatItIsDoing) {
    constexpr char kBigCode[] = "B1GSH0PC0DE";
    constexpr int64_t kSales = 3000;
    // A second business with thousands of generated rows. Importing the two rows of the first
    // would be over before its progress could be watched.
    server_.state().createBusiness(QStringLiteral("big"), kBigCode).generated =
        GeneratedShop{kSales, 200};
    FirstBusinessOnboardingScreen* wizard = mountWizard();
    ASSERT_TRUE(wizard->isWideLayout());
    auto* primary = find<QAbstractButton>(QStringLiteral("onboardingPrimaryButton"));
    join(kBigCode);
    // The label goes away with its dialog while the lambda below still looks at it. The QPointer
    // then turns null instead of dangling.
    QPointer<QLabel> status = find<QLabel>(QStringLiteral("restoreProgressStatus"));
    ASSERT_NE(status, nullptr);
    // "Connecting…" until the first bytes come, which may be at once.
    QStringList seen;
    // Does two things on each poll: it notes a text not seen before, in order of appearance, and
    // tells whether importing has begun. A text that comes and goes between two polls is missed,
    // so the checks below ask for no exact list.
    const auto importing = [&] {
        if (status && !seen.contains(status->text())) seen << status->text();
        return status && status->text().startsWith(QStringLiteral("Importing… "));
    };
    // The free function is called here because it takes a time limit, which a large import needs.
    ASSERT_TRUE(::pumpUntil(importing, 120000)) << seen.join(" | ").toStdString();
    // The progress dialog has to be the modal one, for that is what makes the click below stop
    // short of the window.
    EXPECT_EQ(QApplication::activeModalWidget(), dialog("restoreProgressDialog"));
    clickThroughWindow(primary);
    EXPECT_EQ(wizard->pageIndex(), 0);

    // importing() is called here only to go on collecting texts; its answer is not used.
    ASSERT_TRUE(::pumpUntil(
        [&] {
            importing();
            return !notice().isEmpty();
        },
        120000));
    // The number is left out of the comparison, as it depends on how many rows the server
    // generated.
    EXPECT_TRUE(notice().startsWith("Restore complete: ")) << notice().toStdString();
    // The last character must be a letter, so a text that ends in a bare number without a unit
    // does not count.
    const auto downloading = std::find_if(seen.begin(), seen.end(), [](const QString& text) {
        return text.startsWith(QStringLiteral("Downloading… ")) && text.back().isLetter();
    });
    EXPECT_NE(downloading, seen.end()) << seen.join(" | ").toStdString();
    const QRegularExpression rows(QStringLiteral("^Importing… (\\d+) records$"));
    // Starting at -1 lets a first count of 0 pass. It also makes the check after the loop fail in
    // both bad cases: no text with a count was seen, or the count never left 0.
    qint64 last = -1;
    for (const QString& text : seen) {
        const QRegularExpressionMatch match = rows.match(text);
        if (!match.hasMatch()) continue;
        // The counts may stand still but not fall: 500 and then 1500 passes, 1500 and then 500
        // does not.
        EXPECT_GE(match.captured(1).toLongLong(), last) << text.toStdString();
        last = match.captured(1).toLongLong();
    }
    EXPECT_GT(last, 0) << seen.join(" | ").toStdString();
    // With the join over, the same click moves on: the one above was held back, not lost.
    clickThroughWindow(primary);
    EXPECT_EQ(wizard->pageIndex(), 1);
}

TEST_F(JoinRecoverTest, RecoveringWithTheRecoveryCodeImportsTheBusiness) {
    mountWizard();
    // The server's digest was made from the upper-case code, so a code in lower case must lead to
    // the same digest.
    recover(QString(kRecoveryCode).toLower());
    ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "Restore complete: 2 records imported");
    ASSERT_EQ(businesses().size(), 1u);
    // The person typed only the recovery code. The pairing code must therefore have come back with
    // the restored business.
    EXPECT_EQ(businesses().front().syncCode, kCode);
}

// The three cases follow one another on one wizard, and their order counts: the first must find no
// notice, and the later ones each wait for a new text.
TEST_F(JoinRecoverTest, OutcomesWithoutAnImportAreTold) {
    mountWizard();
    // An empty pairing code closes the dialog and nothing else happens.
    join(QString());
    EXPECT_EQ(dialog("joinCodeDialog"), nullptr);
    EXPECT_TRUE(notice().isEmpty());

    // Fifteen letters and digits never reach the server.
    recover(QStringLiteral("ABCD-EFGH-JKLM-NPQ"));
    ASSERT_TRUE(pumpUntil([&] { return !notice().isEmpty(); }));
    EXPECT_EQ(notice(), "No records restored for this pairing code");
    EXPECT_EQ(server_.faults().requestCount("recover_business.php"), 0);

    // The body is empty, so the message has nothing but the status to report.
    server_.faults().set("export_business.php", {.status = 404, .body = QByteArray("")});
    join(QStringLiteral("ZZZZZZZZZZ"));
    // The notice of the case before may still be showing, so waiting for any text at all would end
    // too soon.
    ASSERT_TRUE(pumpUntil([&] { return notice().startsWith("Restore failed"); }));
    EXPECT_EQ(notice(), "Restore failed: Exception: Restore request failed (404)");
    EXPECT_TRUE(businesses().empty());
    EXPECT_FALSE(find<BusyButton>(QStringLiteral("onboardingWelcomeJoinButton"))->isBusy());
}

TEST_F(JoinRecoverTest, TheRecoveryDialogAsksForACodeBeforeItCloses) {
    mountWizard();
    click(find<QAbstractButton>(QStringLiteral("onboardingWelcomeRecoveryButton")));
    auto* field = find<QPlainTextEdit>(QStringLiteral("recoveryCodeField"));
    ASSERT_NE(field, nullptr);
    // Spaces alone count as no code. Unlike the join dialog, which closes on an empty code, this
    // one stays open and says what is missing.
    field->setPlainText(QStringLiteral("   "));
    click(button("recoveryCodeDialogRestore"));
    auto* error = find<QLabel>(QStringLiteral("recoveryCodeError"));
    ASSERT_NE(dialog("recoveryCodeDialog"), nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), "Enter the recovery code");
    // Any edit takes the message away, not only a complete code: one letter is enough.
    field->insertPlainText(QStringLiteral("A"));
    EXPECT_FALSE(error->isVisible());
    click(button("recoveryCodeDialogCancel"));
    EXPECT_EQ(dialog("recoveryCodeDialog"), nullptr);
    EXPECT_TRUE(notice().isEmpty());
}

// Either code dialog closes with a tap beside it and answers nothing: no import, no notice.
TEST_F(JoinRecoverTest, ATapBesideACodeDialogClosesItWithoutAnAnswer) {
    mountWizard();
    for (const char* entry : {"onboardingWelcomeJoinButton", "onboardingWelcomeRecoveryButton"}) {
        SCOPED_TRACE(entry);
        click(find<QAbstractButton>(QString::fromLatin1(entry)));
        // Closing may delete the dialog, so it is held by a QPointer, and the wait below takes
        // both deleted and hidden as closed.
        QPointer<QDialog> open =
            dialog(QLatin1String(entry).contains(QLatin1String("Join")) ? "joinCodeDialog"
                                                                        : "recoveryCodeDialog");
        ASSERT_NE(open, nullptr);
        // The cover belongs to the window behind the dialog and not to the dialog, so the search
        // starts from the parent's window.
        QWidget* cover = open->parentWidget()->window()->findChild<QWidget*>(
            QStringLiteral("dialogOutsideCover"));
        ASSERT_NE(cover, nullptr);
        QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(pumpUntil([&] { return open.isNull() || !open->isVisible(); }));
        EXPECT_TRUE(notice().isEmpty());
    }
    EXPECT_TRUE(businesses().empty());
}

}  // namespace

// The same wizard with nothing listening where the server should be.
class UnreachableServerTest : public JoinRecoverTest {
protected:
    // The inherited SetUp asks for this address while it builds the options. The loopback server
    // still starts, but the wizard's requests do not go to it.
    QString serverBase() const override { return closedLoopbackSyncUrl(); }
};

// A join or recovery that cannot reach the server says so in the person's words, and its
// dialog comes back with the code as it was typed, so that trying again is one press.
TEST_F(UnreachableServerTest, AFailedRestoreKeepsItsDialogAndCode) {
    mountWizard();
    const QString unreachable = QStringLiteral(
        "Restore failed: The server cannot be reached. Check the internet connection and try "
        "again.");
    const struct {
        bool recovery;
        const char* dialog;
        const char* error;
    } paths[] = {{false, "joinCodeDialog", "joinCodeError"},
                 {true, "recoveryCodeDialog", "recoveryCodeError"}};
    for (const auto& path : paths) {
        SCOPED_TRACE(path.dialog);
        // The pairing code is typed without separators on purpose: the field would drop them, and
        // the kept text could not equal the typed one.
        const QString typed = path.recovery ? QString(kRecoveryCode) : QStringLiteral("k7qx2mzp9a");
        if (path.recovery) {
            recover(typed);
        } else {
            join(typed);
        }
        ASSERT_TRUE(pumpUntil([&] { return shown(path.dialog); }));
        // The same sentence appears twice, as the notice and inside the dialog that has come back.
        EXPECT_EQ(notice(), unreachable);
        const QString kept =
            path.recovery ? find<QPlainTextEdit>(QStringLiteral("recoveryCodeField"))->toPlainText()
                          : find<QLineEdit>(QStringLiteral("joinCodeField"))->text();
        EXPECT_EQ(kept, typed);
        auto* error = find<QLabel>(QString::fromLatin1(path.error));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), unreachable);
        // Trying again sends the same code, and fails the same way.
        QPointer<QDialog> first = dialog(path.dialog);
        click(button(path.recovery ? "recoveryCodeDialogRestore" : "joinCodeDialogRestore"));
        ASSERT_TRUE(pumpUntil([&] { return first.isNull() && shown(path.dialog); }));
        EXPECT_EQ(path.recovery
                      ? find<QPlainTextEdit>(QStringLiteral("recoveryCodeField"))->toPlainText()
                      : find<QLineEdit>(QStringLiteral("joinCodeField"))->text(),
                  typed);
        // Leaves no dialog open, so the next pass starts from the bare wizard.
        click(button(path.recovery ? "recoveryCodeDialogCancel" : "joinCodeDialogCancel"));
        ASSERT_TRUE(pumpUntil([&] { return !shown(path.dialog); }));
    }
    EXPECT_TRUE(businesses().empty());
}

// A recovery code typed or pasted whole stays on one line of its field, in the dialog's
// own width: a code broken at a hyphen reads as two codes.
TEST_F(JoinRecoverTest, AWholeRecoveryCodeStaysOnOneLine) {
    // Whether a code fits its line depends on fonts and margins, so the measuring is done under
    // the app's theme.
    const ScopedAppTheme theme;
    mountWizard();
    click(find<QAbstractButton>(QStringLiteral("onboardingWelcomeRecoveryButton")));
    auto* field = find<QPlainTextEdit>(QStringLiteral("recoveryCodeField"));
    ASSERT_NE(field, nullptr);
    // Both codes have the same length but different letters, which take different widths in a
    // proportional font.
    for (const QString& code :
         {QString::fromLatin1(kRecoveryCode),
          QStringLiteral("K7QM-2XWP-9RTD-4HVC-3F2A9C1E7B5D4E6F8A0B1C2D3E4F5A6B")}) {
        field->setPlainText(code);
        pump();
        // The two checks belong together. A field that did not wrap would always report one line,
        // and only the scroll range of 0 shows that the whole code fits the width.
        EXPECT_EQ(field->document()->firstBlock().layout()->lineCount(), 1) << code.toStdString();
        EXPECT_EQ(field->horizontalScrollBar()->maximum(), 0) << code.toStdString();
    }
    click(button("recoveryCodeDialogCancel"));
}
