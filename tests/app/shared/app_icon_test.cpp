/*
 * Checks the icons and the small shared widgets around them: the icon table, the mapping from
 * category keys, the busy button and the avatar. Where a size or a getter would not prove that
 * something is drawn, the test renders it to an image and counts pixels of the expected colour.
 * The tests share the two counting helpers but no state, and each builds its own widgets.
 */
#include "shared/app_icon.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QtTest/QSignalSpy>

#include "shared/avatar.h"
#include "shared/busy_button.h"
#include "shared/category_icon.h"
#include "shared/circular_progress_indicator.h"

namespace {

// Expands the icon table with a macro that keeps the id and drops the file, so an icon added to
// the table is tested without a change here.
constexpr AppIcon kEveryIcon[] = {
#define TALLYMAR_APP_ICON_ID(id, file) AppIcon::id,
    TALLYMAR_APP_ICONS(TALLYMAR_APP_ICON_ID)
#undef TALLYMAR_APP_ICON_ID
};

// Counts the pixels that are painted, and whether every painted one has the tint's colour.
struct Coverage {
    int painted = 0;
    // Stays true when nothing is painted, so it means something only together with a check of
    // `painted`.
    bool allTinted = true;
};

Coverage coverageOf(const QImage& image, const QColor& tint) {
    Coverage c;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            // Only fully opaque pixels are judged: in the partly transparent ones at the edges,
            // rounding can shift the colour slightly away from the tint.
            if (pixel.alpha() < 255) continue;
            ++c.painted;
            if (pixel.rgb() != tint.rgb()) c.allTinted = false;
        }
    }
    return c;
}

int pixelsOf(const QImage& image, const QColor& color) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        // Adds 1 for each match. rgb() drops the alpha, so transparency plays no part in this
        // comparison, unlike in coverageOf.
        for (int x = 0; x < argb.width(); ++x) count += argb.pixelColor(x, y).rgb() == color.rgb();
    }
    return count;
}

}  // namespace

// Every icon of the table was copied by the build and draws a visible shape in the tint.
TEST(AppIcon, EveryIconOfTheTableDrawsInItsTint) {
    const QColor tint(0x12, 0x80, 0x40);
    for (AppIcon icon : kEveryIcon) {
        SCOPED_TRACE(appIconName(icon).toStdString());
        EXPECT_TRUE(QFileInfo::exists(appIconFilePath(icon)))
            << appIconFilePath(icon).toStdString();
        // A size of 24 at a pixel ratio of 2.0 makes 48 by 48 real pixels, which is what
        // QPixmap::size() reports.
        const QPixmap pixmap = appIconPixmap(icon, tint, 24, 2.0);
        ASSERT_EQ(pixmap.size(), QSize(48, 48));
        const Coverage c = coverageOf(pixmap.toImage(), tint);
        // The lower bound rules out an empty drawing, which would pass the tint check; the upper
        // one rules out a filled square of all 2304 pixels.
        EXPECT_GT(c.painted, 20);
        EXPECT_LT(c.painted, 48 * 48);
        EXPECT_TRUE(c.allTinted);
    }
}

TEST(AppIcon, IconsCarryBothResolutionsAndTheWidgetFollowsItsPalette) {
    const QIcon icon = appIcon(AppIcon::search, Qt::red, 20);
    // QIcon does not enlarge a stored pixmap to meet a request, so getting 40 pixels at ratio 2.0
    // shows that the icon can supply the finer drawing.
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20));
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 2.0).size(), QSize(40, 40));

    AppIconWidget widget(AppIcon::lock, 24);
    // Until setColor() is called the widget draws in its palette's WindowText colour. Afterwards
    // the set colour wins, although the palette still says blue, so no blue pixel may remain.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    widget.setPalette(palette);
    EXPECT_GT(pixelsOf(widget.grab().toImage(), Qt::blue), 20);
    widget.setColor(Qt::red);
    const QImage red = widget.grab().toImage();
    EXPECT_GT(pixelsOf(red, Qt::red), 20);
    EXPECT_EQ(pixelsOf(red, Qt::blue), 0);
}

TEST(CategoryIcon, StoredKeysMapToTheirIconAndAnyOtherKeyToTheRestaurant) {
    // The last three cases share the fallback: a key that has no match and a missing key both give
    // the restaurant icon, so a caller need not tell them apart.
    const std::pair<std::optional<QString>, AppIcon> cases[] = {
        {QStringLiteral("restaurant"), AppIcon::restaurant},
        {QStringLiteral("fast_food"), AppIcon::fastfood},
        {QStringLiteral("drinks"), AppIcon::localBar},
        {QStringLiteral("noodles"), AppIcon::ramenDining},
        {QStringLiteral("seafood"), AppIcon::setMeal},
        {QStringLiteral("Coffee"), AppIcon::restaurant},
        {QStringLiteral("unknown"), AppIcon::restaurant},
        {std::nullopt, AppIcon::restaurant},
    };
    for (const auto& [key, icon] : cases) {
        EXPECT_EQ(categoryAppIcon(key), icon)
            << key.value_or(QStringLiteral("<none>")).toStdString();
    }
    EXPECT_FALSE(categoryIcon(QStringLiteral("cake")).pixmap(24).isNull());
}

// The ring takes the icon's place beside the busy text, the text is never padded, and the
// idle look comes back whole.
TEST(BusyButton, ShowsTheRingBesideTheBusyTextAndRestoresTheIdleLook) {
    BusyButton button(AppTheme::light().colorScheme, nullptr, 18);
    button.resize(240, 48);
    const QIcon storefront = appIcon(AppIcon::storefront, Qt::white, 20);
    button.setIdle(QStringLiteral("Create business & sign in"), storefront);
    button.show();
    // A button reads a single "&" as the mark of a shortcut key, so the idle text is stored with
    // it doubled and the user sees one.
    EXPECT_EQ(button.text(), QStringLiteral("Create business && sign in"));
    EXPECT_FALSE(button.spinner()->isVisible());

    button.setBusy(true, QStringLiteral("Creating…"));
    EXPECT_EQ(button.text(), QStringLiteral("Creating…"));
    EXPECT_TRUE(button.spinner()->isVisible());
    const QRect ring = button.spinner()->geometry();
    EXPECT_GT(ring.left(), 0);
    // The button is 240 wide, so the ring has to end before 120, in the left half, with the text
    // after it.
    EXPECT_LT(ring.right(), button.width() / 2);

    // Called while already busy and without a text: the earlier busy text must go, and the ring
    // moves from beside it to the middle.
    button.setBusy(true);
    EXPECT_TRUE(button.text().isEmpty());
    EXPECT_EQ(button.spinner()->geometry().center().x(), button.rect().center().x());

    // setIdle() is not called again, so the text and icon must have been kept by the button while
    // it was busy.
    button.setBusy(false);
    EXPECT_EQ(button.text(), QStringLiteral("Create business && sign in"));
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_FALSE(button.spinner()->isVisible());
}

// At its own width the button holds its trailing arrow, and the text and the arrow sit in
// the middle together, the arrow at the end of the reading direction.
TEST(BusyButton, MakesRoomForItsTrailingIconInsideItself) {
    for (const QString& text :
         {QStringLiteral("Go"), QStringLiteral("Start preparing"), QStringLiteral("بدء التحضير")}) {
        for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(text.toStdString() + (direction == Qt::RightToLeft ? " rtl" : " ltr"));
            BusyButton button(AppTheme::light().colorScheme, nullptr, 16);
            button.setLayoutDirection(direction);
            button.setIdle(text);
            // Measured before the arrow is set, so that the growth can be checked by itself: 28 in
            // every case, the arrow's 18 and 10 besides.
            const int plain = button.sizeHint().width();
            button.setTrailingIcon(appIcon(AppIcon::arrowForward, Qt::red, 18));
            EXPECT_EQ(button.sizeHint().width(), plain + 28);
            button.resize(button.sizeHint());
            button.show();
            const QRect at = button.trailingIconRect();
            ASSERT_FALSE(at.isNull());
            EXPECT_TRUE(button.rect().contains(at)) << at.left() << " " << at.right();
            // The text is taken to lie 8 away from the arrow. Left to right, in a button 100 wide
            // with a text of 40 and the arrow at 65 to 82, the space before is 65 - 8 - 40 = 17
            // and the space after is 100 - 82 - 1 = 17.
            const int textWidth = button.fontMetrics().horizontalAdvance(text);
            // The space before the text and after the arrow, or the other way round.
            const int before = direction == Qt::LeftToRight
                                   ? at.left() - 8 - textWidth
                                   : button.width() - at.right() - 1 - 8 - textWidth;
            const int after =
                direction == Qt::LeftToRight ? button.width() - at.right() - 1 : at.left();
            EXPECT_NEAR(before, after, 2);
            // The arrow is painted where it is said to be.
            const QImage shot = button.grab().toImage();
            int red = 0;
            for (int x = at.left(); x <= at.right(); ++x) {
                for (int y = at.top(); y <= at.bottom(); ++y) {
                    // The rectangle is in widget coordinates and the image in real pixels, hence
                    // the factor. The loose limits also accept red that is slightly blended with
                    // the background.
                    const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                    if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
                }
            }
            EXPECT_GT(red, 10);
            // Busy, the arrow gives way to the ring.
            button.setBusy(true);
            EXPECT_TRUE(button.trailingIconRect().isNull());
        }
    }
}

TEST(Avatar, KeepsItsInitialsAsItsAccessibleName) {
    Avatar avatar(AppTheme::light(), QStringLiteral("AB"), 40);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    EXPECT_EQ(avatar.accessibleName(), QStringLiteral("AB"));
    // The name has to follow a later change too, not just the initials given to the constructor.
    avatar.setInitials(QStringLiteral("C"));
    EXPECT_EQ(avatar.initials(), QStringLiteral("C"));
    EXPECT_EQ(avatar.accessibleName(), QStringLiteral("C"));
}
