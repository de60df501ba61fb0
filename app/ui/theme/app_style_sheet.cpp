#include "ui/theme/app_style_sheet.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>

namespace {

// The width of the keyboard focus ring of buttons.
constexpr int kFocusRing = 2;

// Style sheet borders are whole pixels; a fractional width rounds half up.
int px(qreal value) { return int(std::floor(value + 0.5)); }

QColor blend(const QColor& base, const QColor& over, qreal amount) {
    auto mix = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(mix(base.red(), over.red()), mix(base.green(), over.green()),
                  mix(base.blue(), over.blue()), base.alpha());
}

// "A:s, B:s" for every selector A, B of the list.
QString each(const QStringList& selectors, const QString& suffix) {
    QStringList out;
    for (const QString& s : selectors) out << s + suffix;
    return out.join(QStringLiteral(", "));
}

QString rule(const QString& selector, const QStringList& declarations) {
    return selector + QStringLiteral(" {\n    ") + declarations.join(QStringLiteral(";\n    ")) +
           QStringLiteral(";\n}\n");
}

QString color(const QColor& c) { return qssColor(c); }

QColor given(const QColor& c, const QColor& fallback) { return c.isValid() ? c : fallback; }

// A style sheet takes pictures only from files. The chevron of the drop-downs is written once
// per colour into a folder that lives as long as the process.
QString chevronFile(const QColor& color) {
    static QTemporaryDir folder;
    const QString path =
        folder.filePath(QStringLiteral("chevron_%1.svg").arg(color.name(QColor::HexArgb).mid(1)));
    if (!QFile::exists(path)) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QStringLiteral(
                           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"12\" height=\"12\" "
                           "viewBox=\"0 0 12 12\"><path d=\"M2.5 4.5 6 8l3.5-3.5\" fill=\"none\" "
                           "stroke=\"%1\" stroke-opacity=\"%2\" stroke-width=\"1.8\" "
                           "stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>")
                           .arg(color.name(QColor::HexRgb))
                           .arg(color.alphaF())
                           .toUtf8());
            file.commit();
        }
    }
    return QDir::fromNativeSeparators(path);
}

QString pixels(int v) { return QString::number(v) + QStringLiteral("px"); }

QString padding(const QMargins& m) {
    return QStringLiteral("padding: %1px %2px %3px %4px")
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom())
        .arg(m.left());
}

QString font(const AppTextStyle& s) {
    return QStringLiteral("font-size: %1px; font-weight: %2").arg(s.pixelSize).arg(s.weight);
}

// Inner padding that keeps the content at `content` px from the outer edge whatever the border.
QString inputPadding(int content, int border) {
    return QStringLiteral("padding: %1px").arg(qMax(0, content - border));
}

// A button look with its hover, pressed and disabled states. An invalid background is
// transparent; `extra` holds the metrics of the look.
QString buttonLook(const QString& selector, const QColor& background, const QColor& foreground,
                   const QStringList& extra, const AppColorScheme& s) {
    const bool filled = background.isValid();
    auto state = [&](qreal amount) {
        return filled ? qssColor(blend(background, foreground, amount))
                      : qssColor(withOpacity(foreground, amount));
    };
    QStringList base = {QStringLiteral("background-color: %1")
                            .arg(filled ? qssColor(background) : QStringLiteral("transparent")),
                        QStringLiteral("color: %1").arg(qssColor(foreground))};
    base << extra;
    QString out = rule(selector, base);
    out += rule(selector + QStringLiteral(":hover"),
                {QStringLiteral("background-color: %1").arg(state(0.08))});
    out += rule(selector + QStringLiteral(":pressed"),
                {QStringLiteral("background-color: %1").arg(state(0.12))});
    out += rule(selector + QStringLiteral(":disabled"),
                {QStringLiteral("background-color: %1")
                     .arg(filled ? qssColor(withOpacity(s.onSurface, 0.12))
                                 : QStringLiteral("transparent")),
                 QStringLiteral("color: %1").arg(qssColor(withOpacity(s.onSurface, 0.38)))});
    return out;
}

// Style sheet minimum sizes count the content only, so the padding and border come off.
QStringList boxMetrics(const AppButtonMetrics& m, int border) {
    const QMargins inner = m.padding - QMargins(border, border, border, border);
    QStringList out = {QStringLiteral("border-radius: %1").arg(pixels(m.radius)), padding(inner)};
    out << QStringLiteral("min-width: %1")
               .arg(pixels(qMax(0, m.minimumSize.width() - m.padding.left() - m.padding.right())));
    out << QStringLiteral("min-height: %1")
               .arg(pixels(qMax(0, m.minimumSize.height() - m.padding.top() - m.padding.bottom())));
    return out;
}

QString buttonRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    const AppButtonMetrics& f = t.filledButton;
    const AppButtonMetrics& o = t.outlinedButton;
    const AppButtonMetrics& x = t.textButton;
    const QString labelFont = font(t.textTheme.labelLarge);
    QString out;

    // Filled is the default look of every push button. The explicit alignment makes the
    // style sheet lay out icon and label itself: Qt 6.4's own layout of a button with an
    // icon pushes the label to the far edge when the application runs right to left.
    // Every button keeps a border of kFocusRing px, transparent until it has the keyboard
    // focus: the focus shows as a ring in a colour that stands out from the button's fill,
    // and taking the focus moves nothing.
    const QString ring = QStringLiteral("border: %1px solid transparent").arg(kFocusRing);
    out += buttonLook(QStringLiteral("QPushButton"), f.background, f.foreground,
                      QStringList{ring, labelFont, QStringLiteral("text-align: center")} +
                          boxMetrics(f, kFocusRing),
                      s);
    // Tonal: the filled metrics in the secondary container colours.
    out += buttonLook(QStringLiteral("QPushButton[appVariant=\"tonal\"]"), s.secondaryContainer,
                      s.onSecondaryContainer, {}, s);
    const int ob = px(o.borderWidth);
    out += buttonLook(
        QStringLiteral("QPushButton[appVariant=\"outlined\"]"), {}, o.foreground,
        QStringList{QStringLiteral("border: %1px solid %2").arg(ob).arg(qssColor(o.borderColor))} +
            boxMetrics(o, ob),
        s);
    out += buttonLook(QStringLiteral("QPushButton[appVariant=\"text\"]"), {}, x.foreground,
                      QStringList{ring} + boxMetrics(x, kFocusRing), s);
    const auto focusRing = [](const QString& selector, const QColor& c) {
        return rule(selector + QStringLiteral(":focus"),
                    {QStringLiteral("border-color: %1").arg(qssColor(c))});
    };
    // The ring stands out against the page as a field's ring does: a band of the fill's own
    // text colour inside the fill was a faint line on the button only.
    out += focusRing(QStringLiteral("QPushButton"), s.onSurface);
    out += focusRing(QStringLiteral("QPushButton[appVariant=\"tonal\"]"), s.primary);
    // Outlined: the outline itself thickens to the ring's width in the primary colour, its
    // padding giving up what the border takes, so the label stays where it was.
    out += rule(QStringLiteral("QPushButton[appVariant=\"outlined\"]:focus"),
                {QStringLiteral("border: %1px solid %2").arg(kFocusRing).arg(qssColor(s.primary)),
                 padding(o.padding - QMargins(kFocusRing, kFocusRing, kFocusRing, kFocusRing))});
    out += focusRing(QStringLiteral("QPushButton[appVariant=\"text\"]"), s.primary);

    // Chips: small, outlined, filled in the secondary container when selected.
    const QString chip = QStringLiteral("QPushButton[appVariant=\"chip\"]");
    out += buttonLook(chip, {}, s.onSurfaceVariant,
                      {QStringLiteral("border: 1px solid %1").arg(qssColor(s.outline)),
                       QStringLiteral("border-radius: 8px"), QStringLiteral("padding: 0px 15px"),
                       QStringLiteral("min-width: 0px"), QStringLiteral("min-height: 30px")},
                      s);
    out += focusRing(chip, s.primary);
    out += rule(chip + QStringLiteral(":checked"),
                {QStringLiteral("background-color: %1").arg(qssColor(s.secondaryContainer)),
                 QStringLiteral("color: %1").arg(qssColor(s.onSecondaryContainer)),
                 QStringLiteral("border-color: %1").arg(qssColor(s.secondaryContainer))});
    // A chosen chip with the focus keeps its ring.
    out += focusRing(chip + QStringLiteral(":checked"), s.primary);
    return out;
}

// The shared UI kit's own widgets, so they follow a theme switch like every other widget.
QString kitRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    const QColor errorContainer = s.errorContainer.isValid() ? s.errorContainer : s.error;
    const QColor onErrorContainer = s.onErrorContainer.isValid() ? s.onErrorContainer : s.onError;
    const QColor keyColor = s.surfaceContainerHigh.isValid() ? s.surfaceContainerHigh : s.surface;
    QString out;
    out += rule(
        QStringLiteral("QFrame#appErrorPanelBox"),
        {QStringLiteral("background-color: %1").arg(qssColor(withOpacity(errorContainer, 0.55))),
         QStringLiteral("border: 1px solid %1").arg(qssColor(withOpacity(s.error, 0.35))),
         QStringLiteral("border-radius: 16px")});
    out += rule(QStringLiteral("QLabel#appErrorPanelMessage"),
                {QStringLiteral("color: %1").arg(qssColor(onErrorContainer))});
    out += rule(QStringLiteral("AppIconWidget#appErrorPanelIcon, AppIconWidget#appInlineErrorIcon"),
                {QStringLiteral("qproperty-color: %1").arg(qssColor(s.error))});
    out += rule(QStringLiteral("QLabel#appInlineErrorMessage"),
                {QStringLiteral("color: %1").arg(qssColor(s.error))});

    out += rule(QStringLiteral("OnScreenKeyboard"),
                {QStringLiteral("background-color: %1").arg(qssColor(s.surface))});
    const QStringList key = {
        QStringLiteral("border: none"),     QStringLiteral("border-radius: 10px"),
        QStringLiteral("padding: 0px"),     QStringLiteral("min-width: 0px"),
        QStringLiteral("min-height: 48px"), QStringLiteral("max-height: 48px"),
        QStringLiteral("font-weight: 700")};
    out +=
        buttonLook(QStringLiteral("OnScreenKeyboard QPushButton"), keyColor, s.onSurface, key, s);
    out += buttonLook(QStringLiteral("OnScreenKeyboard QPushButton[appVariant=\"primaryKey\"]"),
                      s.primary, s.onPrimary, {}, s);
    out += rule(QStringLiteral("OnScreenKeyboard AppIconWidget"),
                {QStringLiteral("qproperty-color: %1").arg(qssColor(s.onSurface))});
    return out;
}

QString inputRules(const AppTheme& t) {
    const AppInputMetrics& in = t.input;
    // Spin boxes keep the style's own look over the palette: a style sheet border would make
    // the style draw their arrow buttons as bare frames. Drop-downs have rules of their own.
    const QStringList fields = {QStringLiteral("QLineEdit"), QStringLiteral("QTextEdit"),
                                QStringLiteral("QPlainTextEdit")};
    const QString error = QStringLiteral("[appError=\"true\"]");
    const int normal = px(in.enabledBorderWidth);
    const int focused = px(in.focusedBorderWidth);
    const int err = px(in.errorBorderWidth);
    const int focusedErr = px(in.focusedErrorBorderWidth);
    auto border = [](int width, const QColor& c) {
        return QStringLiteral("border: %1px solid %2").arg(width).arg(qssColor(c));
    };
    QString out;
    out += rule(each(fields, {}),
                {QStringLiteral("background-color: %1").arg(color(in.fill)),
                 QStringLiteral("color: %1").arg(color(t.colorScheme.onSurface)),
                 QStringLiteral("selection-background-color: %1").arg(color(t.colorScheme.primary)),
                 QStringLiteral("selection-color: %1").arg(color(t.colorScheme.onPrimary)),
                 border(normal, in.enabledBorderColor),
                 QStringLiteral("border-radius: %1").arg(pixels(in.radius)),
                 inputPadding(in.contentPadding, normal), font(t.textTheme.bodyLarge)});
    out += rule(each(fields, QStringLiteral(":focus")),
                {border(focused, in.focusedBorderColor), inputPadding(in.contentPadding, focused)});
    out += rule(each(fields, error),
                {border(err, in.errorBorderColor), inputPadding(in.contentPadding, err)});
    out += rule(each(fields, error + QStringLiteral(":focus")),
                {border(focusedErr, in.focusedErrorBorderColor),
                 inputPadding(in.contentPadding, focusedErr)});
    out +=
        rule(each(fields, QStringLiteral(":disabled")),
             {QStringLiteral("color: %1").arg(color(withOpacity(t.colorScheme.onSurface, 0.38)))});
    return out;
}

QString surfaceRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    QString out;
    out += rule(QStringLiteral("QFrame[appRole=\"card\"]"),
                {QStringLiteral("background-color: %1").arg(color(t.card.color)),
                 QStringLiteral("border: %1px solid %2")
                     .arg(px(t.card.borderWidth))
                     .arg(color(t.card.borderColor)),
                 QStringLiteral("border-radius: %1").arg(pixels(t.card.radius))});
    // A card that is a Tab stop of its own (a tap card) shows its focus as a primary border.
    out += rule(QStringLiteral("QFrame[appRole=\"card\"]:focus"),
                {QStringLiteral("border: 2px solid %1").arg(color(s.primary))});
    out += rule(QStringLiteral("QAbstractItemView[appRole=\"card\"]::item"),
                {QStringLiteral("padding: 8px 6px"),
                 QStringLiteral("border-bottom: 1px solid %1").arg(color(t.divider.color))});
    out += rule(QStringLiteral("QFrame[appRole=\"divider\"]"),
                {QStringLiteral("background-color: %1").arg(color(t.divider.color)),
                 QStringLiteral("border: none"),
                 QStringLiteral("min-height: %1").arg(pixels(t.divider.thickness)),
                 QStringLiteral("max-height: %1").arg(pixels(t.divider.thickness))});
    out += rule(QStringLiteral("QDialog"),
                {QStringLiteral("background-color: %1").arg(color(t.dialog.background))});
    out += rule(QStringLiteral("QToolTip"),
                {QStringLiteral("background-color: %1").arg(color(s.inverseSurface)),
                 QStringLiteral("color: %1").arg(color(s.onInverseSurface)),
                 QStringLiteral("border: none"), QStringLiteral("padding: 6px 8px")});
    out += rule(QStringLiteral("QProgressBar"),
                {QStringLiteral("background-color: %1").arg(color(t.progress.linearTrackColor)),
                 QStringLiteral("border: none"), QStringLiteral("border-radius: 2px"),
                 QStringLiteral("max-height: 4px"), QStringLiteral("text-align: center")});
    out += rule(QStringLiteral("QProgressBar::chunk"),
                {QStringLiteral("background-color: %1").arg(color(t.progress.color)),
                 QStringLiteral("border-radius: 2px")});

    // Switches and check boxes are drawn by the app's style (their track, knob and mark);
    // here only their text and spacing.
    out += rule(QStringLiteral("QCheckBox"), {QStringLiteral("color: %1").arg(color(s.onSurface)),
                                              QStringLiteral("spacing: 10px")});
    out += rule(QStringLiteral("QCheckBox:disabled"),
                {QStringLiteral("color: %1").arg(color(withOpacity(s.onSurface, 0.38)))});

    // Menus: one rounded surface, items with room for an icon, no square system look; the
    // overflow "⋮" buttons show no menu arrow of their own.
    out +=
        rule(QStringLiteral("QMenu"),
             {QStringLiteral("background-color: %1").arg(color(t.dialog.background)),
              QStringLiteral("color: %1").arg(color(s.onSurface)),
              QStringLiteral("border: 1px solid %1").arg(color(given(s.outlineVariant, s.outline))),
              QStringLiteral("border-radius: 12px"), QStringLiteral("padding: 6px 0px")});
    out += rule(QStringLiteral("QMenu::item"),
                {QStringLiteral("padding: 10px 24px 10px 12px"), QStringLiteral("margin: 0px 6px"),
                 QStringLiteral("border-radius: 8px"), QStringLiteral("background: transparent")});
    out +=
        rule(QStringLiteral("QMenu::item:selected"),
             {QStringLiteral("background-color: %1").arg(color(withOpacity(s.onSurface, 0.08)))});
    out += rule(QStringLiteral("QMenu::icon"), {QStringLiteral("padding-left: 10px")});
    out += rule(QStringLiteral("QMenu::separator"),
                {QStringLiteral("height: 1px"), QStringLiteral("margin: 6px 12px"),
                 QStringLiteral("background-color: %1").arg(color(t.divider.color))});
    out += rule(QStringLiteral("QToolButton[autoRaise=\"true\"]::menu-indicator"),
                {QStringLiteral("image: none"), QStringLiteral("width: 0px")});

    // Tab bars: labels on the surface, the selected tab in the primary colour over an
    // underline of its own, a thin divider under the row.
    // The bar carries its tabs' font too: a bar that places its tabs' parts itself measures
    // the labels in its own font.
    out += rule(QStringLiteral("QTabBar"),
                {QStringLiteral("background: transparent"),
                 QStringLiteral("border-bottom: 1px solid %1").arg(color(t.divider.color)),
                 font(t.textTheme.titleSmall)});
    out += rule(QStringLiteral("QTabBar::tab"),
                {QStringLiteral("background: transparent"), QStringLiteral("border: none"),
                 QStringLiteral("border-bottom: 3px solid transparent"),
                 QStringLiteral("color: %1").arg(color(s.onSurfaceVariant)),
                 QStringLiteral("padding: 8px 16px"), font(t.textTheme.titleSmall)});
    out +=
        rule(QStringLiteral("QTabBar::tab:hover"),
             {QStringLiteral("background-color: %1").arg(color(withOpacity(s.onSurface, 0.06)))});
    out += rule(QStringLiteral("QTabBar::tab:selected"),
                {QStringLiteral("color: %1").arg(color(s.primary)),
                 QStringLiteral("border-bottom: 3px solid %1").arg(color(s.primary))});

    // A dialog shaped by the dialog frame paints its own rounded background.
    out += rule(QStringLiteral("QDialog[appFramedDialog=\"true\"]"),
                {QStringLiteral("background-color: transparent")});
    return out;
}

// Thin rounded scroll bars without arrow buttons, over a transparent track.
QString scrollBarRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    QString out;
    out += rule(QStringLiteral("QScrollBar:vertical"),
                {QStringLiteral("background: transparent"), QStringLiteral("width: 10px"),
                 QStringLiteral("margin: 2px 1px 2px 1px"), QStringLiteral("border: none")});
    out += rule(QStringLiteral("QScrollBar:horizontal"),
                {QStringLiteral("background: transparent"), QStringLiteral("height: 10px"),
                 QStringLiteral("margin: 1px 2px 1px 2px"), QStringLiteral("border: none")});
    out += rule(QStringLiteral("QScrollBar::handle"),
                {QStringLiteral("background: %1").arg(color(withOpacity(s.onSurfaceVariant, 0.38))),
                 QStringLiteral("border-radius: 4px")});
    out +=
        rule(QStringLiteral("QScrollBar::handle:hover, QScrollBar::handle:pressed"),
             {QStringLiteral("background: %1").arg(color(withOpacity(s.onSurfaceVariant, 0.6)))});
    out +=
        rule(QStringLiteral("QScrollBar::handle:vertical"), {QStringLiteral("min-height: 28px")});
    out +=
        rule(QStringLiteral("QScrollBar::handle:horizontal"), {QStringLiteral("min-width: 28px")});
    out += rule(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line"),
                {QStringLiteral("width: 0px"), QStringLiteral("height: 0px"),
                 QStringLiteral("border: none"), QStringLiteral("background: none")});
    out += rule(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page"),
                {QStringLiteral("background: none")});
    return out;
}

// Drop-downs in the shape of the text fields, with the style's chevron as their arrow.
QString comboRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    const AppInputMetrics& in = t.input;
    const int normal = px(in.enabledBorderWidth);
    QString out;
    out +=
        rule(QStringLiteral("QComboBox"),
             {QStringLiteral("background-color: %1").arg(color(in.fill)),
              QStringLiteral("color: %1").arg(color(s.onSurface)),
              QStringLiteral("border: %1px solid %2").arg(normal).arg(color(in.enabledBorderColor)),
              QStringLiteral("border-radius: %1").arg(pixels(in.radius)),
              QStringLiteral("padding: 6px 12px"), QStringLiteral("min-height: 28px"),
              // A list of its own, not the platform's menu over the box.
              QStringLiteral("combobox-popup: 0"), font(t.textTheme.bodyLarge)});
    out += rule(QStringLiteral("QComboBox:focus, QComboBox:on"),
                {QStringLiteral("border-color: %1").arg(color(in.focusedBorderColor))});
    out += rule(QStringLiteral("QComboBox:disabled"),
                {QStringLiteral("color: %1").arg(color(withOpacity(s.onSurface, 0.38)))});
    out += rule(QStringLiteral("QComboBox::drop-down"),
                {QStringLiteral("subcontrol-origin: padding"),
                 QStringLiteral("subcontrol-position: center right"), QStringLiteral("width: 24px"),
                 QStringLiteral("border: none"), QStringLiteral("background: transparent")});
    out += rule(QStringLiteral("QComboBox::down-arrow"),
                {QStringLiteral("image: url(%1)").arg(chevronFile(s.onSurfaceVariant)),
                 QStringLiteral("width: 12px"), QStringLiteral("height: 12px")});
    out +=
        rule(QStringLiteral("QComboBox::down-arrow:disabled"),
             {QStringLiteral("image: url(%1)").arg(chevronFile(withOpacity(s.onSurface, 0.38)))});
    // The open list: a rounded surface as the menus are, its choices rounded rows, the one
    // under the pointer or the keys in the secondary container colour.
    out += rule(QStringLiteral("QComboBoxPrivateContainer"),
                {QStringLiteral("background: transparent"), QStringLiteral("border: none")});
    out +=
        rule(QStringLiteral("QComboBox QAbstractItemView"),
             {QStringLiteral("background-color: %1").arg(color(t.dialog.background)),
              QStringLiteral("color: %1").arg(color(s.onSurface)),
              QStringLiteral("border: 1px solid %1").arg(color(given(s.outlineVariant, s.outline))),
              QStringLiteral("border-radius: 12px"), QStringLiteral("padding: 6px"),
              QStringLiteral("selection-background-color: %1").arg(color(s.secondaryContainer)),
              QStringLiteral("selection-color: %1").arg(color(s.onSecondaryContainer)),
              QStringLiteral("outline: none")});
    out += rule(QStringLiteral("QComboBox QAbstractItemView::item"),
                {QStringLiteral("min-height: 36px"), QStringLiteral("padding: 0px 12px"),
                 QStringLiteral("border: none"), QStringLiteral("border-radius: 8px"),
                 QStringLiteral("color: %1").arg(color(s.onSurface))});
    out += rule(QStringLiteral("QComboBox QAbstractItemView::item:selected"),
                {QStringLiteral("background-color: %1").arg(color(s.secondaryContainer)),
                 QStringLiteral("color: %1").arg(color(s.onSecondaryContainer))});
    return out;
}

// The system's print, save and open dialogs are laid out for the platform's compact controls:
// inside them the app's roomy metrics give way to compact ones in the theme's colours, so no
// button or field is cut.
QString systemDialogRules(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    const QString scope = QStringLiteral("*[appSystemDialog=\"true\"] ");
    const QString body = font(t.textTheme.bodyMedium);
    QString out;
    out += buttonLook(scope + QStringLiteral("QPushButton"),
                      given(s.surfaceContainerHigh, s.surface), s.onSurface,
                      {QStringLiteral("border: 1px solid %1").arg(color(s.outline)),
                       QStringLiteral("border-radius: 6px"), QStringLiteral("padding: 4px 12px"),
                       QStringLiteral("min-width: 0px"), QStringLiteral("min-height: 0px"), body},
                      s);
    const QStringList fields = {scope + QStringLiteral("QLineEdit"),
                                scope + QStringLiteral("QTextEdit"),
                                scope + QStringLiteral("QPlainTextEdit")};
    out += rule(each(fields, {}),
                {QStringLiteral("border: 1px solid %1").arg(color(s.outline)),
                 QStringLiteral("border-radius: 4px"), QStringLiteral("padding: 2px 4px"), body});
    out += rule(each(fields, QStringLiteral(":focus")),
                {QStringLiteral("border: 1px solid %1").arg(color(s.primary)),
                 QStringLiteral("padding: 2px 4px")});
    out += rule(scope + QStringLiteral("QComboBox"),
                {QStringLiteral("border-radius: 4px"), QStringLiteral("padding: 2px 8px"),
                 QStringLiteral("min-height: 0px"), body});
    return out;
}

}  // namespace

QString qssColor(const QColor& c) {
    if (c.alpha() == 255) return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QPalette appPalette(const AppTheme& t) {
    const AppColorScheme& s = t.colorScheme;
    QPalette p;
    auto all = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(role, c); };
    all(QPalette::Window, t.scaffoldBackground);
    all(QPalette::WindowText, s.onSurface);
    all(QPalette::Base, t.cardColor);
    all(QPalette::AlternateBase, s.surfaceContainer);
    all(QPalette::Text, s.onSurface);
    all(QPalette::Button, s.surfaceContainerHigh);
    all(QPalette::ButtonText, s.onSurface);
    all(QPalette::BrightText, s.error);
    all(QPalette::Highlight, s.primary);
    all(QPalette::HighlightedText, s.onPrimary);
    all(QPalette::Link, s.primary);
    all(QPalette::LinkVisited, s.tertiary);
    all(QPalette::ToolTipBase, s.inverseSurface);
    all(QPalette::ToolTipText, s.onInverseSurface);
    all(QPalette::PlaceholderText, t.input.hintColor);
    all(QPalette::Light, s.surfaceContainerLowest.isValid() ? s.surfaceContainerLowest : s.surface);
    all(QPalette::Midlight, s.outlineVariant.isValid() ? s.outlineVariant : s.outline);
    all(QPalette::Mid, s.outline);
    all(QPalette::Dark, s.onSurfaceVariant);
    all(QPalette::Shadow, s.shadow);
    const QColor disabled = withOpacity(s.onSurface, 0.38);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    p.setColor(QPalette::Disabled, QPalette::Button, withOpacity(s.onSurface, 0.12));
    return p;
}

QString appStyleSheet(const AppTheme& t) {
    return buttonRules(t) + inputRules(t) + comboRules(t) + scrollBarRules(t) + surfaceRules(t) +
           kitRules(t) + systemDialogRules(t);
}
