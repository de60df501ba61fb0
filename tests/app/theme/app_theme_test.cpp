/*
 * Checks the application's theme in its light and dark forms, partly by painting real widgets and
 * reading back their pixels, partly by comparing the values a theme object carries. The tests that
 * cover both forms loop over kThemes, build a theme through its function pointer, and hand it to
 * applyAppTheme before they paint. The applied theme, the layout direction and the Qt message
 * handler are shared by the whole process. So each painting test applies the theme it needs first,
 * and the tests that change the direction or the handler set them back as their last steps.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "support/ui/widget_pixels.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_style_sheet.h"
#include "ui/theme/apply_app_theme.h"

// Forwards to AppTheme::_base so that a test can build a theme from a colour scheme of its own,
// not just from light() or dark(). It stands outside the unnamed namespace because a friend
// declaration in a header could not name a type in there.
struct AppThemeTestAccess {
    static AppTheme base(const AppColorScheme& scheme) {
        return AppTheme::_base(scheme, scheme.brightness);
    }
};

namespace {

// The colours are plain 0xRRGGBB values; QColor::fromRgb ignores the missing alpha and yields an
// opaque colour. Holding a function pointer instead of a finished theme means each theme is built
// while a test runs, not during static initialisation.
struct ThemeCase {
    const char* name;
    AppTheme (*make)();
    QRgb page;
    QRgb card;
};

// Page and card colours are spelled out here instead of being read from the theme, so a changed
// colour in a scheme makes the pixel tests fail.
const ThemeCase kThemes[] = {
    {"light", &AppTheme::light, 0xF8FAFC, 0xFFFFFF},
    {"dark", &AppTheme::dark, 0x0B1020, 0x1A1F36},
};

// A shown, active window holding a card and an input field under the given theme.
struct Page {
    explicit Page(const AppTheme& theme) {
        applyAppTheme(theme);
        window.resize(400, 300);
        auto* column = new QVBoxLayout(&window);
        card = new QFrame;
        // An empty frame has next to no height of its own; this gives the card a middle that can
        // be sampled.
        card->setMinimumHeight(60);
        markAsCard(card);
        field = new QLineEdit;
        // A second field gives the focus somewhere else to go when a test needs the first one
        // unfocused.
        other = new QLineEdit;
        column->addWidget(card);
        column->addWidget(field);
        column->addWidget(other);
        column->addStretch();
        window.show();
        window.activateWindow();
        // A widget reports hasFocus only in the active window, so the focus tests depend on this.
        QApplication::setActiveWindow(&window);
    }
    // Owns the three widgets below through its layout, so the pointers are good for as long as the
    // Page lives.
    QWidget window;
    QFrame* card;
    QLineEdit* field;
    QLineEdit* other;
};

}  // namespace

TEST(AppTheme, CardsAndInputsStandOutFromThePage) {
    for (const ThemeCase& c : kThemes) {
        SCOPED_TRACE(c.name);
        Page page(c.make());
        // Two pixels in from the corner lies within the layout's margin, where nothing but the
        // page itself is painted.
        EXPECT_EQ(hex(pixelAt(&page.window, QPoint(2, 2))), hex(QColor::fromRgb(c.page)));
        const QPoint middle(page.card->width() / 2, page.card->height() / 2);
        EXPECT_EQ(hex(pixelAt(page.card, middle)), hex(QColor::fromRgb(c.card)));
        EXPECT_EQ(
            hex(pixelAt(page.other, QPoint(page.other->width() - 6, page.other->height() / 2))),
            hex(QColor::fromRgb(c.card)));
        const QPalette palette = QApplication::palette();
        EXPECT_EQ(hex(palette.color(QPalette::Window)), hex(QColor::fromRgb(c.page)));
        EXPECT_EQ(hex(palette.color(QPalette::Base)), hex(QColor::fromRgb(c.card)));
        EXPECT_EQ(palette.color(QPalette::Highlight), c.make().colorScheme.primary);
    }
}

// Reads the top edge of a field in the four combinations of focus and error. The error colour wins
// over the focus colour when both apply.
TEST(AppTheme, InputBorderFollowsFocusAndError) {
    struct Case {
        bool focused;
        bool error;
        QColor AppColorScheme::*color;
        int width;
    };
    // Whole-pixel borders: the 1.5 px error border is drawn 2 px wide.
    const Case cases[] = {
        {false, false, &AppColorScheme::outline, 1},
        {true, false, &AppColorScheme::primary, 2},
        {false, true, &AppColorScheme::error, 2},
        {true, true, &AppColorScheme::error, 2},
    };
    for (const ThemeCase& t : kThemes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << t.name << " focused=" << c.focused << " error=" << c.error);
            Page page(t.make());
            setInputError(page.field, c.error);
            (c.focused ? page.field : page.other)->setFocus();
            // Without the expected focus state the pixel checks below would test the wrong case,
            // so the test stops here.
            ASSERT_EQ(page.field->hasFocus(), c.focused);
            const QColor border = t.make().colorScheme.*c.color;
            const int x = page.field->width() / 2;
            // Pins the exact width: for a width of 2, rows 0 and 1 must have the border colour and
            // row 2, checked after the loop, must already be the card colour.
            for (int y = 0; y < c.width; ++y)
                EXPECT_EQ(hex(pixelAt(page.field, QPoint(x, y))), hex(border)) << "row " << y;
            EXPECT_EQ(hex(pixelAt(page.field, QPoint(x, c.width))), hex(QColor::fromRgb(t.card)));
        }
    }
}

// The keyboard focus of a filled, tonal or outlined button shows as a ring 2 px wide at its
// edge, standing out from the page as much as a field's ring does; the label does not move.
TEST(AppTheme, AFocusedButtonShowsARingAsVisibleAsAFieldsRing) {
    // The WCAG contrast ratio, from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0
    // + 0.05). The order of the arguments does not matter.
    const auto contrast = [](const QColor& a, const QColor& b) {
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const ThemeCase& t : kThemes) {
        const AppTheme theme = t.make();
        const QColor page = QColor::fromRgb(t.page);
        const double fieldRing = contrast(theme.colorScheme.primary, page);
        for (const AppButtonVariant variant :
             {AppButtonVariant::filled, AppButtonVariant::tonal, AppButtonVariant::outlined}) {
            SCOPED_TRACE(testing::Message() << t.name << " variant " << int(variant));
            applyAppTheme(theme);
            QWidget window;
            window.resize(400, 200);
            auto* column = new QVBoxLayout(&window);
            auto* button = new QPushButton(QStringLiteral("Create business"));
            setButtonVariant(button, variant);
            auto* other = new QLineEdit;
            column->addWidget(button);
            column->addWidget(other);
            column->addStretch();
            window.show();
            QApplication::setActiveWindow(&window);
            other->setFocus();
            // Taken while the other widget has the focus, as the reference for the label's
            // position.
            const QImage idle = button->grab().toImage();
            button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(button->hasFocus());
            const QImage focused = button->grab().toImage();
            ASSERT_EQ(idle.size(), focused.size());
            const int y = focused.height() / 2;
            // The two leftmost columns at mid-height cross the straight part of the edge, so both
            // must show the ring. The bar is the field ring's own contrast, capped at 3: a field
            // ring of 4.5 asks for 2.99, one of 2.5 asks for 2.49.
            for (int x = 0; x < 2; ++x) {
                const QColor ring = focused.pixelColor(x, y);
                EXPECT_GE(contrast(ring, page), std::min(fieldRing, 3.0) - 0.01)
                    << "column " << x << " " << ring.name().toStdString();
            }
            // The label is drawn where it was.
            const QRect middle(focused.width() / 4, 4, focused.width() / 2, focused.height() - 8);
            // The compared area is the middle half of the width, four pixels clear of top and
            // bottom, so the ring stays out of it and any shift of the label shows up.
            EXPECT_EQ(idle.copy(middle), focused.copy(middle));
        }
    }
}

TEST(AppTheme, ButtonsKeepTheirMinimumHeights) {
    for (const ThemeCase& t : kThemes) {
        SCOPED_TRACE(t.name);
        applyAppTheme(t.make());
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* filled = new QPushButton(QStringLiteral("Pay"));
        auto* outlined = new QPushButton(QStringLiteral("Discount"));
        setButtonVariant(outlined, AppButtonVariant::outlined);
        column->addWidget(filled);
        column->addWidget(outlined);
        window.show();
        // This button was given no variant, so the plain default has to meet the filled size. The
        // short labels leave the theme's minimum to decide.
        EXPECT_GE(filled->height(), 52);
        EXPECT_GE(filled->width(), 48);
        EXPECT_GE(outlined->height(), 48);
    }
}

// Keeps the same widgets throughout and calls only applyAppTheme between the checks, so stale
// colours in an existing widget would show.
TEST(AppTheme, SwitchesAtRunTimeWithoutRebuildingWidgets) {
    Page page(AppTheme::light());
    const QPoint inside(page.other->width() - 6, page.other->height() / 2);
    EXPECT_EQ(hex(pixelAt(page.other, inside)), "#ffffff");
    applyAppTheme(AppTheme::dark());
    EXPECT_EQ(hex(pixelAt(page.other, inside)), "#1a1f36");
    EXPECT_EQ(hex(pixelAt(&page.window, QPoint(2, 2))), "#0b1020");
    // The style draws its switches with the theme applied last.
    QCheckBox onSwitch(&page.window);
    onSwitch.setProperty(kAppRoleProperty, QStringLiteral("switch"));
    onSwitch.setChecked(true);
    // The switch is in no layout and joins a window already shown, so it needs its size and its
    // show() call by hand.
    onSwitch.resize(onSwitch.sizeHint());
    onSwitch.show();
    const QPoint track(16, onSwitch.height() / 2);
    EXPECT_EQ(hex(pixelAt(&onSwitch, track)), hex(AppTheme::dark().colorScheme.primary));
    applyAppTheme(AppTheme::light());
    EXPECT_EQ(hex(pixelAt(page.other, inside)), "#ffffff");
    EXPECT_EQ(hex(pixelAt(&onSwitch, track)), hex(AppTheme::light().colorScheme.primary));
}

TEST(AppTheme, StyleSheetParsesCleanly) {
    // A Qt message handler is a plain function pointer, so the lambda cannot capture; a static
    // list is how it reaches the results. Being static, it is cleared first in case the test is
    // repeated in one process.
    static QStringList warnings;
    warnings.clear();
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // The offscreen platform's own notes are not about the style sheet.
            if (type != QtDebugMsg && !message.contains(QLatin1String("propagateSizeHints")))
                warnings << message;
        });
    for (const ThemeCase& t : kThemes) {
        Page page(t.make());
        // Grabbing makes the widgets polish and paint, so messages raised only when the style
        // rules are used are collected too.
        page.window.grab();
    }
    // Put back before the check, so that later tests do not write into this list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(AppTheme, MissingOptionalRolesFallBack) {
    AppColorScheme scheme = appLightColorScheme();
    for (QColor AppColorScheme::*role :
         {&AppColorScheme::surfaceTint, &AppColorScheme::onSurfaceVariant,
          &AppColorScheme::surfaceContainerHigh, &AppColorScheme::surfaceContainerHighest,
          &AppColorScheme::inverseSurface, &AppColorScheme::onInverseSurface,
          &AppColorScheme::inversePrimary})
        scheme.*role = QColor();
    // An invalid QColor stands for a role that was left out. Each expectation below names the
    // required role that fills the gap.
    const AppColorScheme s = AppThemeTestAccess::base(scheme).colorScheme;
    EXPECT_EQ(s.surfaceTint, scheme.primary);
    EXPECT_EQ(s.onSurfaceVariant, scheme.onSurface);
    EXPECT_EQ(s.surfaceContainerHigh, scheme.surface);
    EXPECT_EQ(s.surfaceContainerHighest, scheme.surface);
    EXPECT_EQ(s.inverseSurface, scheme.onSurface);
    EXPECT_EQ(s.onInverseSurface, scheme.surface);
    EXPECT_EQ(s.inversePrimary, scheme.onPrimary);
}

TEST(AppTheme, ComponentMetrics) {
    for (const ThemeCase& t : kThemes) {
        SCOPED_TRACE(t.name);
        const AppTheme theme = t.make();
        EXPECT_EQ(theme.filledButton.minimumSize, QSize(48, 52));
        EXPECT_EQ(theme.filledButton.padding, QMargins(24, 16, 24, 16));
        EXPECT_EQ(theme.outlinedButton.borderWidth, 1.5);
        EXPECT_EQ(theme.input.focusedErrorBorderColor, theme.colorScheme.error);
        EXPECT_EQ(theme.input.focusedErrorBorderWidth, 2);
        // The tolerance leaves room for an alpha rounded to eight bits: 0.50 becomes 128/255,
        // about 0.50196, which is still within 0.002.
        EXPECT_NEAR(theme.card.borderColor.alphaF(), theme.isLight() ? 0.35 : 0.50, 0.002);
        EXPECT_EQ(theme.snackBar.inset, QMargins(16, 0, 16, 20));
        EXPECT_EQ(theme.textTheme.bodyMedium.lineHeight, 1.45);
        EXPECT_EQ(theme.textTheme.labelLarge.weight, 600);
    }
}

// The icon of a push button sits right beside its label in either reading direction (Qt's
// own layout once pushed the label to the far edge when the application ran right to left).
TEST(AppTheme, AButtonsIconStaysBesideItsLabelInBothDirections) {
    applyAppTheme(AppTheme::light());
    QPixmap square(16, 16);
    // Pure red marks the icon's pixels so that the scan can tell them from the label.
    square.fill(QColor(0xFF0000));
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QApplication::setLayoutDirection(direction);
        QPushButton button(QString::fromUtf8("Join existing business"));
        setButtonVariant(&button, AppButtonVariant::outlined);
        button.setIcon(QIcon(square));
        button.resize(600, 48);
        const QImage image = renderWidget(&button);
        // Sampled near the top, inside the outline and above the label, to learn the button's
        // fill.
        const QRgb background = image.pixel(image.width() / 2, 3);
        // The bounds start inverted, so the first matching pixel sets both sides; a right bound
        // still at -1 means nothing was found.
        int iconLeft = image.width(), iconRight = -1, textLeft = image.width(), textRight = -1;
        // Skipping eight pixels on each side keeps the outline from being counted as text, since
        // any colour but red and the fill counts as such.
        for (int x = 8; x < image.width() - 8; ++x) {
            for (int y = 8; y < image.height() - 8; ++y) {
                const QRgb c = image.pixel(x, y);
                if (c == QColor(0xFF0000).rgb()) {
                    iconLeft = std::min(iconLeft, x);
                    iconRight = std::max(iconRight, x);
                } else if (c != background) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
        }
        ASSERT_GE(iconRight, 0);
        ASSERT_GE(textRight, 0);
        // Measured from the icon towards the label in reading direction. With the icon in columns
        // 200 to 215 and text from 223, the gap is 8 and passes; an overlap gives zero or less,
        // and a label at the far edge gives far more than 16.
        const int gap = direction == Qt::LeftToRight ? textLeft - iconRight : iconLeft - textRight;
        EXPECT_GT(gap, 0) << "direction " << int(direction);
        EXPECT_LT(gap, 16) << "direction " << int(direction);
    }
    QApplication::setLayoutDirection(Qt::LeftToRight);
}
