/*
 * Drives the page that adds a business through its widgets, found by object name, and checks the
 * result in the database. Each test starts with adminFirst(), which already leaves one business
 * row, so a count of 1 later means that nothing was created. open() pushes a new page onto the
 * window and create() presses its button; both end in settle(), so the checks that follow see the
 * finished state. A successful create destroys the page, and the tests notice this when the
 * guarded screen pointer turns null.
 */
#include "features/business/presentation/add_business_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

#include "business_screen_fixture.h"
#include "features/business/providers/business_selection_provider.h"
#include "shared/busy_button.h"
#include "shared/pushed_page.h"

namespace {

class AddBusinessScreenTest : public BusinessScreenFixture {
protected:
    // Can be called again once the earlier page has closed; screen then follows the new page.
    AddBusinessScreen* open() {
        window->resize(900, 800);
        window->show();
        screen = new AddBusinessScreen(*container);
        pushPage(window.get(), screen);
        settle();
        return screen;
    }
    QLineEdit* nameField() { return child<QLineEdit>(screen, "addBusinessName"); }
    void create() {
        child<BusyButton>(screen, "addBusinessCreate")->click();
        settle();
    }
    int64_t businesses() { return scalar(QStringLiteral("SELECT COUNT(*) FROM businesses")); }

    // Clears itself when the page is deleted, so isNull() can tell a closed page from an open one
    // where a plain pointer would dangle.
    QPointer<AddBusinessScreen> screen;
};

TEST_F(AddBusinessScreenTest, ABlankNameIsRefusedUnderTheField) {
    adminFirst();
    open();
    auto* error = child<QLabel>(screen, "addBusinessNameError");
    EXPECT_FALSE(error->isVisibleTo(screen)) << "not checked while typing";
    // The second name is three spaces: blank is judged after trimming, not by an empty string
    // alone.
    for (const char* name : {"", "   "}) {
        nameField()->setText(QString::fromLatin1(name));
        create();
        EXPECT_TRUE(error->isVisibleTo(screen));
        EXPECT_EQ(error->text(), "Enter a name");
    }
    EXPECT_EQ(businesses(), 1);
}

// The page opens with its name field focused: what is typed first is the name, not lost.
TEST_F(AddBusinessScreenTest, OpensWithTheNameFieldFocusedAndEscapeLeaves) {
    adminFirst();
    // A widget has focus only inside the active window, so the window is activated before the page
    // opens.
    QApplication::setActiveWindow(window.get());
    open();
    ASSERT_TRUE(pumpUntil([&] { return nameField()->hasFocus(); }));
    // The keys go to whichever widget holds the focus, so text arriving in the name field proves
    // the focus as well.
    QTest::keyClicks(QApplication::focusWidget(), "Harbour");
    EXPECT_EQ(nameField()->text(), "Harbour");
    QTest::keyClick(nameField(), Qt::Key_Escape);
    settle();
    EXPECT_TRUE(screen.isNull()) << "Escape leaves the page as its back button does";
    EXPECT_EQ(businesses(), 1);
}

TEST_F(AddBusinessScreenTest, CreatesTheBusinessSelectsItAndCloses) {
    adminFirst();
    open();
    nameField()->setText("  Downtown branch ");
    create();
    ASSERT_TRUE(screen.isNull()) << "the page closes";
    // Searched by the trimmed name, so finding the row also shows that the spaces around the input
    // were dropped.
    const QString id = text(QStringLiteral("SELECT id FROM businesses WHERE name = ?"),
                            {QStringLiteral("Downtown branch")});
    EXPECT_EQ(container->read(selectedBusinessIdProvider), id);
    // In SQL, joining a NULL makes the whole string NULL, hence IFNULL. The result reads as
    // currency USD, blocking on, and phone and address stored as NULL.
    EXPECT_EQ(
        text(QStringLiteral("SELECT currency || ':' || block_sale_when_out_of_stock || ':' || "
                            "IFNULL(phone, 'none') || ':' || IFNULL(address, 'none') FROM "
                            "businesses WHERE id = ?"),
             {id}),
        "USD:1:none:none");
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM staff_users WHERE business_id = ? AND "
                                    "display_name = 'Amina' AND role = 'admin'"),
                     {id}),
              1)
        << "the administrator signs in with the PIN they already use";

    open();
    nameField()->setText("Airport kiosk");
    auto* currency = child<QComboBox>(screen, "addBusinessCurrency");
    currency->setCurrentIndex(currency->findText("EUR"));
    // setCurrentIndex() does not emit activated(), which stands for a user's choice, so the test
    // emits it itself.
    emit currency->activated(currency->currentIndex());
    child<QLineEdit>(screen, "addBusinessPhone")->setText(" 555 0100 ");
    child<QPlainTextEdit>(screen, "addBusinessAddress")->setPlainText("Gate 4\nTerminal 2");
    // Blocking starts switched on, as the first business showed with 1, so one click gives the 0
    // expected below.
    child<QCheckBox>(screen, "addBusinessBlockSale")->click();
    create();
    EXPECT_EQ(
        text(QStringLiteral("SELECT currency || ':' || block_sale_when_out_of_stock || ':' || "
                            "phone || ':' || address FROM businesses WHERE name = ?"),
             {QStringLiteral("Airport kiosk")}),
        "EUR:0:555 0100:Gate 4\nTerminal 2");
}

TEST_F(AddBusinessScreenTest, AFailedCreateKeepsTheEntriesAndWritesNothing) {
    adminFirst();
    // Creating a business also inserts a customer. Making that insert fail shows that the business
    // row does not survive on its own.
    exec(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON customers BEGIN "
                       "SELECT RAISE(ABORT, 'disk full'); END"));
    open();
    nameField()->setText("Downtown branch");
    create();
    ASSERT_FALSE(screen.isNull());
    EXPECT_TRUE(notice().startsWith("Could not create business: ")) << notice().toStdString();
    EXPECT_TRUE(notice().contains("disk full"));
    EXPECT_EQ(nameField()->text(), "Downtown branch");
    EXPECT_TRUE(child<BusyButton>(screen, "addBusinessCreate")->isEnabled());
    EXPECT_EQ(businesses(), 1) << "no half-made business";
    // The selection was unset before and must not point to a business that was not created.
    EXPECT_EQ(container->read(selectedBusinessIdProvider), std::nullopt);
}

}  // namespace
