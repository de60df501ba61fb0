/*
 * Covers support requests and account deletion from the HTTP body up to the dialog. The first
 * tests call the client functions directly and compare what the loopback server received or what
 * came back from a scripted answer. Pure functions for the endpoint and the failure text are
 * checked with tables. The dialog tests then drive the form through type(), choose() and submit(),
 * where submit() returns only after the outcome is visible. Server answers are scripted per
 * endpoint before the request that should meet them.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "core/config/app_config.h"
#include "core/support/cloud_sync_account_api.h"
#include "core/support/support_feedback_client.h"
#include "features/settings/presentation/support_feedback_dialog.h"
#include "settings_fixture.h"

namespace {

using Category = SupportFeedbackCategory;

class SupportFeedbackTest : public SettingsFixture {
protected:
    SyncServiceOptions options() { return container->read(syncServiceOptionsProvider); }
    SupportFeedbackResult send(Category category, std::optional<QString> email,
                               const QString& message, std::optional<QString> code) {
        // Blocks until the request has ended. The options come from the container, so the
        // fixture's address and time limits apply.
        return await(submitSupportFeedback(category, email, message, code, options(),
                                           AppConfig::retail(), store));
    }
    // Lists the keys in the order in which Json walks them. The expected lists are not
    // alphabetical, so the check relies on Json keeping the order of the body.
    std::vector<std::string> keysOf(const Json& body) {
        std::vector<std::string> keys;
        for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
        return keys;
    }
    void answerWith(int status, const QByteArray& body) {
        ScriptFault fault;
        fault.status = status;
        fault.body = body;
        server.faults().set(QStringLiteral("submit_feedback.php"), fault);
    }
};

TEST_F(SupportFeedbackTest, TheBodyKeepsItsKeyOrder) {
    // The client reads the device id from this key; the second half of the test removes it again.
    store->setString(QStringLiteral("tallymar_sync_device_id"), QStringLiteral("device-1"));
    const SupportFeedbackResult sent =
        send(Category::dataDeletion, QStringLiteral("  a@b.co "), QStringLiteral("Please delete"),
             QStringLiteral(" K7QX2MZP9A "));
    EXPECT_TRUE(sent.ok) << sent.error.value_or("").toStdString();
    ASSERT_EQ(server.state().feedback.size(), 1u);
    const Json& body = server.state().feedback[0];
    EXPECT_EQ(keysOf(body),
              (std::vector<std::string>{"message", "category", "device_id", "app_version",
                                        "app_variant", "platform", "contact_email", "sync_code"}));
    EXPECT_EQ(body["category"], "data_deletion");
    EXPECT_EQ(body["device_id"], "device-1");
    // Compared with what the app reports, so a new version number has to be entered here too.
    EXPECT_EQ(body["app_version"], "1.0.5+14");
    EXPECT_EQ(body["app_variant"], "retail");  // the flavour it was given
    EXPECT_EQ(body["platform"], "windows");
    EXPECT_EQ(body["contact_email"], "a@b.co");
    EXPECT_EQ(body["sync_code"], "K7QX2MZP9A");

    store->remove(QStringLiteral("tallymar_sync_device_id"));
    // A blank address and an empty code leave their keys out altogether. The device id is
    // different: its key is sent even when there is no id.
    EXPECT_TRUE(send(Category::bug, QStringLiteral("  "), "Crashes at checkout", QString()).ok);
    const Json& plain = server.state().feedback[1];
    EXPECT_EQ(keysOf(plain), (std::vector<std::string>{"message", "category", "device_id",
                                                       "app_version", "app_variant", "platform"}));
    EXPECT_EQ(plain["device_id"], "") << "no id is made for feedback";
    EXPECT_FALSE(store->containsKey(QStringLiteral("tallymar_sync_device_id")));
}

TEST(SupportFeedbackBody, NamesTheFlavourOfTheGivenConfiguration) {
    for (const auto& [config, variant] :
         {std::pair{AppConfig::retail(), "retail"}, {AppConfig::restaurant(), "restaurant"}}) {
        // Builds the body without a server or a fixture, so the variant can come only from the
        // configuration passed in.
        const Json body = Json::parse(
            supportFeedbackRequestBody(Category::bug, {}, "m", {}, "d", config).toStdString());
        EXPECT_EQ(body["app_variant"], variant);
    }
}

TEST_F(SupportFeedbackTest, EveryOutcomeIsAResult) {
    struct Case {
        int status;
        const char* body;
        const char* error;
    };
    // An error text from the server is passed on as it is. Anything else on a failing status
    // becomes http_ and the number, as with 500, where the error is 42 and not a string. A 200
    // counts as success only with an object whose ok is true; {"ok":false} and [1] are both
    // invalid_response.
    const Case cases[] = {
        {400, R"({"ok":false,"error":"message is required"})", "message is required"},
        {502, "<html>Bad gateway</html>", "http_502"},
        {500, R"({"error":42})", "http_500"},
        {200, R"({"ok":false})", "invalid_response"},
        {200, "[1]", "invalid_response"},
    };
    for (const Case& c : cases) {
        answerWith(c.status, c.body);
        const SupportFeedbackResult r = send(Category::bug, {}, "A long message", {});
        EXPECT_FALSE(r.ok) << c.body;
        EXPECT_EQ(r.error.value_or(QString()), QString::fromUtf8(c.error)) << c.body;
    }
    // A 200 whose body cannot be parsed ends in the same code as one with the wrong shape.
    answerWith(200, "not json");
    const SupportFeedbackResult notJson = send(Category::bug, {}, "A long message", {});
    EXPECT_FALSE(notJson.ok);
    EXPECT_EQ(notJson.error.value_or(QString()), "invalid_response")
        << "the parser's words are for the log, not for the person";

    SyncServiceOptions none = options();
    // An address of spaces counts as none. The other options stay valid, so the blank address
    // alone causes the result.
    none.baseUrl = QStringLiteral("  ");
    const SupportFeedbackResult noUrl = await(submitSupportFeedback(
        Category::bug, {}, "A long message", {}, none, AppConfig::retail(), store));
    EXPECT_EQ(noUrl.error, "no_server_url");
}

TEST_F(SupportFeedbackTest, ASlowServerEndsInATimeOutNotAWaitForEver) {
    ScriptFault slow;
    // Longer than the fixture's 2000 ms read limit, so the client gives up before the answer
    // comes.
    slow.delayMs = 5000;
    server.faults().set(QStringLiteral("submit_feedback.php"), slow);
    const SupportFeedbackResult r = send(Category::bug, {}, "A long message", {});
    EXPECT_FALSE(r.ok);
    // The wording of a time-out is left open; it only has to say something.
    EXPECT_FALSE(r.error.value_or(QString()).isEmpty());

    ScriptFault slowDelete;
    slowDelete.delayMs = 5000;
    server.faults().set(QStringLiteral("account_delete.php"), slowDelete);
    CloudSyncAccountApi api(options().timeouts);
    QFuture<bool> deleted = api.deleteAccount("b-1", serverUrl, "K7QX2MZP9A");
    // The account call reports a time-out by throwing, unlike submitSupportFeedback(), which turns
    // every outcome here into a result. Callers of the two need different handling.
    EXPECT_THROW(await(deleted), PlainException);
}

TEST_F(SupportFeedbackTest, AccountDeletionAnswers) {
    CloudSyncAccountApi api(options().timeouts);
    server.state().createBusiness(QStringLiteral("b-1"), QStringLiteral("K7QX2MZP9A"));
    EXPECT_TRUE(await(api.deleteAccount("b-1", serverUrl, "K7QX2MZP9A")));
    // The answer alone is not enough: the business must really be gone from the server.
    EXPECT_EQ(server.state().businessById(QStringLiteral("b-1")), nullptr);

    // A 200 that does not say ok gives false and no exception, whether ok is false, absent or the
    // answer is not an object.
    for (const char* body : {R"({"ok":false})", "{}", "[]"}) {
        ScriptFault fault;
        fault.status = 200;
        fault.body = QByteArray(body);
        server.faults().set(QStringLiteral("account_delete.php"), fault);
        EXPECT_FALSE(await(api.deleteAccount("b-1", serverUrl, "K7QX2MZP9A"))) << body;
    }
    ScriptFault broken;
    broken.status = 500;
    server.faults().set(QStringLiteral("account_delete.php"), broken);
    // Caught by hand because the message is checked as well. It has to start with the script's
    // name and the status.
    try {
        await(api.deleteAccount("b-1", serverUrl, "K7QX2MZP9A"));
        ADD_FAILURE() << "a 500 raises";
    } catch (const PlainException& e) {
        EXPECT_TRUE(e.message().startsWith("account_delete 500 ")) << e.message().toStdString();
    }
}

// Spaces around the base are cut and a trailing slash is not doubled. When the base itself ends in
// a script, as in sync_push.php?x=1, the script and its query give way to the new name.
TEST(CloudSyncApiEndpoint, FollowsTheEndpointRule) {
    EXPECT_EQ(cloudSyncApiEndpoint(" https://h/api ", "account_delete.php"),
              "https://h/api/account_delete.php");
    EXPECT_EQ(cloudSyncApiEndpoint("https://h/api/", "account_delete.php"),
              "https://h/api/account_delete.php");
    EXPECT_EQ(cloudSyncApiEndpoint("https://h/api/sync_push.php?x=1", "upload_asset.php"),
              "https://h/api/upload_asset.php");
}

TEST(SupportFeedbackFailureDetail, MapsErrorsToWhatAPersonReads) {
    // Short texts in place of the real sentences, so the table shows which of the two was picked.
    const QString first = "set server", unknown = "unknown";
    // The two lengths on either side of the limit: 239 characters are shown, 240 are replaced.
    const QString exactly239(239, QLatin1Char('x'));
    const QString exactly240(240, QLatin1Char('x'));
    struct Case {
        std::optional<QString> error;
        QString shown;
    };
    // Only text that a person can use gets through. Codes such as http_502, texts of network
    // exceptions, and a missing or empty error all end as the unknown text, while no_server_url
    // has a text of its own.
    const Case cases[] = {
        {QStringLiteral("no_server_url"), first},
        {QStringLiteral("invalid_response"), unknown},
        {QStringLiteral("http_502"), unknown},
        {std::nullopt, unknown},
        {QString(), unknown},
        {exactly239, exactly239},
        {exactly240, unknown},
        {QStringLiteral("SocketException: refused"), unknown},
        {QStringLiteral("Failed host lookup: x"), unknown},
        {QStringLiteral("message is required"), QStringLiteral("message is required")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(supportFeedbackFailureDetail(c.error, first, unknown), c.shown)
            << c.error.value_or("<none>").toStdString();
    }
}

class SupportFeedbackDialogTest : public SupportFeedbackTest {
protected:
    // Opens the dialog over an empty host in the window, then pumps so that it is shown before a
    // test touches it.
    QDialog* open() {
        auto* host = mount(new QWidget);
        QDialog* d = showSupportFeedbackDialog(host, *container);
        pump();
        return d;
    }
    // Sets both fields each time; leaving out the address empties the contact field.
    void type(QDialog* d, const QString& message, const QString& email = QString()) {
        child<QPlainTextEdit>(d, "supportMessageField")->setPlainText(message);
        child<QLineEdit>(d, "supportContactField")->setText(email);
    }
    void choose(QDialog* d, int index) {
        auto* field = child<QComboBox>(d, "supportCategoryField");
        field->setCurrentIndex(index);
        // setCurrentIndex() alone does not emit activated(), so the signal is sent as if a person
        // had picked the entry.
        emit field->activated(index);
        pump();
    }
    // Presses submit and waits for its outcome: a new notice, or the dialog gone.
    void submit(QDialog* d) {
        // The dialog may be deleted once the message is sent. This pointer then turns null, where
        // d would dangle.
        QPointer<QDialog> alive(d);
        // Looks in the window and in the dialog, as a notice may appear in either. A notice found
        // twice does no harm, since the list is only searched.
        auto notices = [this, alive] {
            QList<AppSnackNotice*> all = window->findChildren<AppSnackNotice*>();
            if (alive) all += alive->findChildren<AppSnackNotice*>();
            return all;
        };
        // Notices of an earlier submit may still be there, so only one that is not in this list
        // counts as the outcome.
        const QList<AppSnackNotice*> before = notices();
        child<QPushButton>(d, "supportSubmitButton")->click();
        EXPECT_TRUE(pumpUntil([&] {
            // Checked first, because isBusy() below looks into d and needs it alive.
            if (alive.isNull() || alive->isHidden()) return true;
            for (AppSnackNotice* n : notices()) {
                // A new notice ends the wait only when the button is enabled again; until then the
                // dialog is still working.
                if (!before.contains(n)) return !isBusy(d);
            }
            return false;
        }));
        settle();
    }
    // The dialog disables its submit button while it sends, so the button serves as the sign of
    // being busy.
    bool isBusy(QDialog* d) { return !child<QPushButton>(d, "supportSubmitButton")->isEnabled(); }
    QString dialogNotice(QDialog* d) {
        const auto notices = d->findChildren<AppSnackNotice*>();
        return notices.isEmpty() ? QString() : notices.last()->message();
    }
    // Prefers a notice inside the dialog and falls back to the window's, so tests need not know
    // where it was shown.
    QString shownNotice(QDialog* d) {
        const QString inDialog = dialogNotice(d);
        return inDialog.isEmpty() ? notice() : inDialog;
    }
};

TEST_F(SupportFeedbackDialogTest, AMessageNeedsTenCharacters) {
    QDialog* d = open();
    QPointer<QDialog> alive(d);
    // Fifteen characters as typed but nine once trimmed, one too few. The next attempt has exactly
    // ten and arrives at the server without its spaces.
    type(d, QStringLiteral("   123456789   "));
    submit(d);
    EXPECT_EQ(shownNotice(d), "Please enter at least 10 characters.");
    EXPECT_TRUE(server.state().feedback.empty());
    type(d, QStringLiteral("  1234567890  "));
    submit(d);
    EXPECT_TRUE(alive.isNull() || alive->isHidden()) << "a sent message closes the dialog";
    EXPECT_EQ(notice(), "Thanks — your feedback was sent.");
    ASSERT_EQ(server.state().feedback.size(), 1u);
    EXPECT_EQ(server.state().feedback[0]["message"], "1234567890");
    EXPECT_EQ(server.state().feedback[0]["category"], "bug");
}

// Enter in the contact field, the form's last line, sends what was typed, as the button does.
TEST_F(SupportFeedbackDialogTest, EnterInTheContactFieldSends) {
    QDialog* d = open();
    QPointer<QDialog> alive(d);
    // Keyboard focus needs an active window; without one, focusWidget() could return null.
    QApplication::setActiveWindow(d);
    // The click goes to the viewport because that is the part of a text edit that receives mouse
    // events.
    QTest::mouseClick(child<QPlainTextEdit>(d, "supportMessageField")->viewport(), Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("The drawer sticks"));
    auto* contact = child<QLineEdit>(d, "supportContactField");
    QTest::mouseClick(contact, Qt::LeftButton);
    // Return is then known to be pressed in the contact field, which is the point of the test.
    ASSERT_EQ(QApplication::focusWidget(), contact);
    QTest::keyClicks(contact, QStringLiteral("ola@example.com"));
    QTest::keyClick(contact, Qt::Key_Return);
    // Polls the server instead of using submit(), which would press the button itself. The 20000
    // ms are only an upper bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.state().feedback.size() == 1u; }, 20000));
    EXPECT_EQ(server.state().feedback[0]["message"], "The drawer sticks");
    EXPECT_EQ(server.state().feedback[0]["contact_email"], "ola@example.com");
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull() || alive->isHidden(); }, 20000));
}

TEST_F(SupportFeedbackDialogTest, ADeletionRequestNeedsAnEmailButNoMessage) {
    QDialog* d = open();
    auto* info = child<QWidget>(d, "supportDeletionInfo");
    // isVisibleTo() asks about the widget's own state within the dialog, so the answer does not
    // depend on the window being on screen.
    EXPECT_FALSE(info->isVisibleTo(d));
    type(d, QStringLiteral("Some words typed first"));
    // Entry 3 is the deletion request. It brings up the information and a different button text,
    // and entry 0 below has to take both back.
    choose(d, 3);
    EXPECT_TRUE(info->isVisibleTo(d));
    EXPECT_EQ(child<QPushButton>(d, "supportSubmitButton")->text(), "Submit deletion request");
    EXPECT_EQ(child<QPlainTextEdit>(d, "supportMessageField")->toPlainText(),
              "Some words typed first")
        << "what was typed stays";
    choose(d, 0);
    EXPECT_FALSE(info->isVisibleTo(d));
    EXPECT_EQ(child<QPushButton>(d, "supportSubmitButton")->text(), "Submit");
    choose(d, 3);

    // The message is long enough here, so only the blank address can be the reason for the
    // refusal.
    type(d, QStringLiteral("A long enough message"), QStringLiteral("   "));
    submit(d);
    EXPECT_EQ(shownNotice(d), "Please enter your contact email for data deletion requests.");
    EXPECT_TRUE(server.state().feedback.empty());
    type(d, QString(), QStringLiteral(" owner@shop.test "));
    // A deletion request needs no message, at the app and at the server.
    QPointer<QDialog> alive(d);
    // Clears the count so that the 1 below stands for this submit alone.
    server.faults().resetCounts();
    submit(d);
    EXPECT_EQ(server.faults().requestCount(QStringLiteral("submit_feedback.php")), 1);
    ASSERT_EQ(server.state().feedback.size(), 1u);
    EXPECT_EQ(server.state().feedback[0]["category"], "data_deletion");
    EXPECT_EQ(server.state().feedback[0]["message"], "");
    EXPECT_EQ(server.state().feedback[0]["contact_email"], "owner@shop.test");
    EXPECT_TRUE(alive.isNull() || alive->isHidden()) << "a sent request closes the dialog";
    EXPECT_EQ(server.state().feedback[0]["contact_email"], "owner@shop.test");
}

TEST_F(SupportFeedbackDialogTest, TheBusinessCodeGoesOnlyWhenReal) {
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    // 000000 is a placeholder; the request must leave sync_code out rather than send it.
    exec("UPDATE businesses SET sync_code = '000000' WHERE id = ?", {business});
    QDialog* d = open();
    type(d, QStringLiteral("Placeholder code here"));
    submit(d);
    ASSERT_EQ(server.state().feedback.size(), 1u);
    EXPECT_FALSE(server.state().feedback[0].contains("sync_code"));

    // The same business now has a real code. The first dialog closed after sending, and the next
    // one has to pick up the changed row.
    exec("UPDATE businesses SET sync_code = 'K7QX2MZP9A' WHERE id = ?", {business});
    d = open();
    type(d, QStringLiteral("Real code this time"));
    submit(d);
    ASSERT_EQ(server.state().feedback.size(), 2u);
    EXPECT_EQ(server.state().feedback[1]["sync_code"], "K7QX2MZP9A");
}

TEST_F(SupportFeedbackDialogTest, AFailureKeepsTheDialogOpenAndUsable) {
    struct Case {
        int status;
        QByteArray body;
        QString shown;
    };
    // The same limit as in the table for supportFeedbackFailureDetail(), now through the server
    // and the dialog: 239 characters are shown, 240 give the general sentence.
    const QString long239(239, QLatin1Char('e'));
    const QString long240(240, QLatin1Char('e'));
    const QString unknown = "Could not send feedback: Something went wrong. Please try again.";
    const Case cases[] = {
        {400, QByteArray(R"({"ok":false,"error":")") + long239.toUtf8() + "\"}",
         "Could not send feedback: " + long239},
        {400, QByteArray(R"({"ok":false,"error":")") + long240.toUtf8() + "\"}", unknown},
        {503, "down", unknown},
        {200, "<html>captive portal</html>", unknown},
    };
    QDialog* d = open();
    type(d, QStringLiteral("Something broke today"));
    // One dialog goes through all the cases, so each round also shows that the one before left it
    // usable. The last three show the same sentence; submit() can still tell them apart because it
    // compares notice objects, not texts.
    for (const Case& c : cases) {
        answerWith(c.status, c.body);
        submit(d);
        EXPECT_EQ(shownNotice(d), c.shown);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(isBusy(d)) << "the form is usable again";
        EXPECT_EQ(child<QPlainTextEdit>(d, "supportMessageField")->toPlainText(),
                  "Something broke today");
    }
}

TEST_F(SupportFeedbackDialogTest, AFailedLookupOrAThrownSendNeverLeavesItBusy) {
    // Set before the dialog opens, so the options provider throws when it is built.
    failServerOptions = true;
    QDialog* d = open();
    type(d, QStringLiteral("Something broke today"));
    submit(d);
    EXPECT_TRUE(shownNotice(d).startsWith("Could not send feedback: "))
        << shownNotice(d).toStdString();
    EXPECT_FALSE(isBusy(d));
    d->close();
    settle();

    // The options work again, which leaves the business lookup as the only step that can fail in
    // the second half.
    failServerOptions = false;
    addBusiness();
    signIn(addStaff("Amina", StaffRole::admin));
    // The business lookup fails: its table is gone.
    exec("ALTER TABLE businesses RENAME TO businesses_gone");
    d = open();
    type(d, QStringLiteral("Something broke today"));
    submit(d);
    EXPECT_TRUE(shownNotice(d).startsWith("Could not send feedback: "));
    EXPECT_FALSE(isBusy(d));
    EXPECT_TRUE(server.state().feedback.empty()) << "nothing sent without the business";
}

}  // namespace

namespace {

// A tap beside the feedback dialog closes it and sends nothing.
TEST_F(SupportFeedbackDialogTest, ATapBesideTheDialogClosesIt) {
    // Guards against the dialog being deleted when it closes; the wait below accepts deleted or
    // hidden.
    QPointer<QDialog> d(open());
    ASSERT_TRUE(d && d->isVisible());
    QWidget* cover = window->findChild<QWidget*>(QStringLiteral("dialogOutsideCover"));
    ASSERT_NE(cover, nullptr);
    // A point near the cover's top left corner, away from the dialog, so the cover receives the
    // click.
    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(pumpUntil([&] { return d.isNull() || !d->isVisible(); }));
}

}  // namespace
