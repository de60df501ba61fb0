#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QPushButton>
#include <QToolTip>

#include "support/ui/widget_pixels.h"
#include "ui/theme/app_style.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/apply_app_theme.h"

namespace {

const QString kLong = QStringLiteral("Mit Wiederherstellungscode wiederherstellen");

}  // namespace

// A text too long for its button ends in an ellipsis inside the button's room instead of
// running off its edge; the whole text is then the button's tooltip. A text that fits is
// drawn whole and brings no tooltip.
TEST(ButtonText, ALongTextEndsInAnEllipsisWithTheWholeTextOnHover) {
    const AppTheme theme = AppTheme::light();
    applyAppTheme(theme);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* narrow = new QPushButton(kLong, &window);
    setButtonVariant(narrow, AppButtonVariant::outlined);
    narrow->setFixedWidth(180);
    auto* wide = new QPushButton(QStringLiteral("Cancel"), &window);
    setButtonVariant(wide, AppButtonVariant::outlined);
    row->addWidget(narrow);
    row->addWidget(wide);
    window.show();
    QApplication::processEvents();

    QStyleOptionButton option;
    option.initFrom(narrow);
    option.text = narrow->text();
    const QRect room =
        narrow->style()->subElementRect(QStyle::SE_PushButtonContents, &option, narrow);
    const QFontMetrics metrics = narrow->fontMetrics();
    const QString fitted = fittedButtonText(kLong, room.width(), metrics);
    EXPECT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    EXPECT_TRUE(kLong.startsWith(fitted.chopped(1))) << fitted.toStdString();
    EXPECT_EQ(fittedButtonText(QStringLiteral("Cancel"), room.width(), metrics), "Cancel");
    // A "&" shown as written survives the cut.
    EXPECT_TRUE(fittedButtonText(QStringLiteral("Food && Drinks from the garden terrace"),
                                 room.width(), metrics)
                    .startsWith("Food && Drinks"));
    // Painted, the text starts at the start of the room and stops before its end: the
    // columns just inside both edges of the button carry no text.
    narrow->clearFocus();
    QApplication::processEvents();
    const QImage image = narrow->grab().toImage();
    const auto [first, last] = inkColumns(image.copy(room), theme.colorScheme.primary);
    ASSERT_GE(last, 0) << "no text drawn";
    EXPECT_LE(first, 2);
    EXPECT_LT(last, room.width() - 1);
    EXPECT_GT(last, room.width() - metrics.horizontalAdvance(QStringLiteral("Ww…")));
    const auto hover = [](QPushButton* button) {
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        event.ignore();
        QApplication::sendEvent(button, &event);
        return event.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(narrow), kLong);
    EXPECT_EQ(hover(wide), QString());
    // A tooltip of the button's own is left to it.
    narrow->setToolTip(QStringLiteral("Restore"));
    EXPECT_NE(hover(narrow), kLong);
    QToolTip::hideText();
}
