#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include "sales_history_fixture.h"
#include "ui/theme/app_theme_provider.h"

// How the sale detail lays itself out: the reading direction, its chips, its refresh and the
// look of its destructive action.
namespace {

class SaleDetailLayout : public SalesHistoryFixture {};

// In an Arabic window the hero, the line items and the summary read from the right: every
// text starts at the right, Latin names and amounts too, and a line's total sits at its left.
TEST_F(SaleDetailLayout, ArabicLinesAndTheHeroTotalReadFromTheRight) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 2}});
    inArabic();
    SaleDetailScreen* screen = mountDetail(id);
    auto* content = screen->findChild<QWidget*>(QStringLiteral("saleDetailContent"));
    ASSERT_NE(content, nullptr);
    int checked = 0;
    for (QLabel* label : content->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(screen) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        if (label->alignment() & Qt::AlignHCenter) continue;  // centred on purpose
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(sideOf(label), Qt::AlignRight) << label->objectName().toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 10);
    for (const char* name : {"saleHeroAmount", "saleLineName", "saleLineQuantity"}) {
        auto* label = screen->findChild<QLabel*>(QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(sideOf(label), Qt::AlignRight) << name;
    }
    auto* name = screen->findChild<QLabel*>(QStringLiteral("saleLineName"));
    auto* total = screen->findChild<QLabel*>(QStringLiteral("saleLineTotal"));
    ASSERT_NE(total, nullptr);
    EXPECT_LT(total->mapTo(screen, QPoint(0, 0)).x(), name->mapTo(screen, QPoint(0, 0)).x());
}

// Each hero chip carries its icon before its text: the time, the method and the cashier.
TEST_F(SaleDetailLayout, TheHeroChipsShowTheirIcons) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    SaleDetailScreen* screen = mountDetail(id);
    const auto chips = screen->findChildren<QWidget*>(QStringLiteral("saleHeroChip"));
    ASSERT_EQ(chips.size(), 3);
    QStringList texts;
    for (QWidget* chip : chips) {
        auto* icon = chip->findChild<QLabel*>(QStringLiteral("saleHeroChipIcon"));
        auto* text = chip->findChild<QLabel*>(QStringLiteral("saleHeroChipText"));
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(icon->pixmap().isNull());
        EXPECT_LT(icon->geometry().right(), text->geometry().left());
        texts << text->text();
    }
    EXPECT_EQ(texts[1], QStringLiteral("Cash"));
    EXPECT_EQ(texts[2], QStringLiteral("Amina Diallo"));
}

// A sale paid in parts stores its methods as "Cash 3.00 · Card 2.00"; an Arabic screen names
// them as its splits section does, on the list's card and on the detail's chip.
TEST_F(SaleDetailLayout, ASplitSalesMethodsReadInTheAppLanguageOnTheListAndTheDetail) {
    std::vector<CartLine> lines{{tea, QStringLiteral("Green tea"), 2.5, 2}};
    std::vector<SalePaymentSplitInput> payments{{QStringLiteral("Cash"), 3.0},
                                                {QStringLiteral("Card"), 2.0}};
    const QString id = await(sales()->completeSale({
        .businessId = business,
        .lines = lines,
        .payments = payments,
        .paidAmount = 5.0,
        .saleType = SaleType::cash,
        .userId = admin.id,
    }));
    ASSERT_EQ(text(QStringLiteral("SELECT payment_method FROM sales WHERE id = ?"), {id}),
              QStringLiteral("Cash 3.00 \u00B7 Card 2.00"));
    inArabic();
    const QString shown = QStringLiteral("نقدًا 3.00 \u00B7 بطاقة 2.00");
    SalesListScreen* list = mountList();
    ASSERT_EQ(list->timelineModel()->rowCount(), 1);
    ASSERT_FALSE(list->timelineModel()->row(0).tags.isEmpty());
    EXPECT_EQ(list->timelineModel()->row(0).tags.front(), shown);
    SaleDetailScreen* screen = mountDetail(id);
    QStringList chips;
    for (QLabel* chip : screen->findChildren<QLabel*>(QStringLiteral("saleHeroChipText")))
        chips << chip->text();
    EXPECT_TRUE(chips.contains(shown)) << chips.join(QStringLiteral(" | ")).toStdString();
}

// The refresh button and F5 load the sale again: a refund made elsewhere shows.
TEST_F(SaleDetailLayout, TheRefreshButtonAndF5LoadTheSaleAgain) {
    const QString first = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    const QString second = sell({{cake, QStringLiteral("Carrot cake"), 4.0, 1}});
    SaleDetailScreen* screen = mountDetail(first);
    ASSERT_NE(screen->refreshButton(), nullptr);
    EXPECT_TRUE(screen->refreshButton()->isVisibleTo(screen));
    EXPECT_EQ(screen->refreshButton()->toolTip(), QStringLiteral("Refresh"));
    await(sales()->refundSale(business, first, admin.id));
    EXPECT_FALSE(screen->sale()->refundedAt);
    screen->refreshButton()->click();
    waitLoaded(screen);
    EXPECT_TRUE(screen->sale()->refundedAt);

    auto* other = mountDetail(second);
    other->activateWindow();
    other->setFocus();
    await(sales()->refundSale(business, second, admin.id));
    auto* shortcut = other->findChild<QShortcut*>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(QKeySequence::Refresh));
    emit shortcut->activated();
    waitLoaded(other);
    EXPECT_TRUE(other->sale()->refundedAt);
}

// Refunding cannot be taken back: the card's button and the confirmation's Refund wear the
// error colour, not the primary one.
TEST_F(SaleDetailLayout, RefundWearsTheErrorColour) {
    const QString id = sell({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    SaleDetailScreen* screen = mountDetail(id);
    const AppColorScheme colors = container->read(appThemeProvider).colorScheme;
    QPushButton* refund = button(screen, QStringLiteral("refundButton"));
    ASSERT_NE(refund, nullptr);
    EXPECT_GT(shareOfColour(refund, colors.error), 0.5);
    EXPECT_LT(shareOfColour(refund, colors.primary), 0.05);
    refund->click();
    settle();
    QDialog* confirm = topDialog(QStringLiteral("confirmDialog"));
    ASSERT_NE(confirm, nullptr);
    auto* accept = confirm->findChild<QPushButton*>(QStringLiteral("confirmAcceptButton"));
    ASSERT_NE(accept, nullptr);
    EXPECT_GT(shareOfColour(accept, colors.error), 0.5);
    answerConfirmation(false);
}

// At the narrowest two-column width a German window still shows the whole label of the
// balance card's button: the right column keeps the room its button needs.
TEST_F(SaleDetailLayout, TheBalanceButtonKeepsItsWholeLabelInTwoColumns) {
    const QString id = openOrder({{tea, QStringLiteral("Green tea"), 2.5, 1}});
    new AppLocalizationsScope({QLocale(QStringLiteral("de"))}, window.get());
    SaleDetailScreen* screen = mountDetail(id, 900);
    QPushButton* pay = button(screen, QStringLiteral("clearBalanceButton"));
    ASSERT_NE(pay, nullptr);
    ASSERT_EQ(pay->text(), QStringLiteral("Bezahlen und Bestellung abschließen"));
    EXPECT_GE(pay->width(), pay->sizeHint().width());
    auto* lines = screen->findChild<QWidget*>(QStringLiteral("saleLineName"));
    ASSERT_NE(lines, nullptr);
    EXPECT_LT(lines->mapTo(screen, QPoint(0, 0)).x(), pay->mapTo(screen, QPoint(0, 0)).x());
}

}  // namespace
