#include <gtest/gtest.h>

#include <QLabel>
#include <QTextDocument>

#include "core/errors/app_exception.h"
#include "features/sales/presentation/register/cart_line_tile.h"
#include "shared/plain_tool_tip.h"
#include "startup/startup_failure_page.h"
#include "ui/theme/app_theme.h"

namespace {

// What a person sees for a text in the given format: Qt renders rich text, and takes a text in
// the automatic format (tooltips, labels by default) for rich text when it looks like markup.
QString shownText(const QString& text, Qt::TextFormat format) {
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A product name synced from another device.
const QString kHostile = QStringLiteral("<img src=\"file:///etc/tallymar.png\"><b>Cola</b>");

TEST(PlainText, DataInLabelsAndTooltipsIsShownAsWritten) {
    CartLineTile tile(AppTheme::light(), {}, {}, {});
    tile.setLine({QStringLiteral("p1"), kHostile, 2.5, 2}, QStringLiteral("USD"), true, false);
    auto* name = tile.findChild<QLabel*>(QStringLiteral("cartLineName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(shownText(name->text(), name->textFormat()), kHostile);
    EXPECT_EQ(shownText(name->toolTip(), Qt::AutoText), kHostile);

    StartupFailurePage page(std::make_exception_ptr(PlainException(kHostile)));
    EXPECT_TRUE(shownText(page.text(), page.textFormat()).contains(kHostile))
        << page.text().toStdString();

    for (const QString& text : {kHostile, QStringLiteral("a < b & c"), QStringLiteral("Cola")}) {
        EXPECT_EQ(shownText(plainToolTip(text), Qt::AutoText), text);
    }
    EXPECT_EQ(plainToolTip(QStringLiteral("Cola")), "Cola") << "a plain text stays as it is";
}

}  // namespace
