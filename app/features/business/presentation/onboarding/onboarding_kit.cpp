/*
 * Supplies the shared building blocks of the onboarding pages. The builders for rows, headers,
 * fields and notes create widgets with blank labels and register a closure that fills them, so a
 * text appears once the translations are applied and changes when they are applied again. These
 * closures hold plain pointers, so the widgets must still exist at that time. Other helpers set up
 * a page's scroll area and give line edits PIN filtering and a show/hide toggle. translationsOf()
 * keeps the one set of closures that belongs to an owner.
 */
#include "features/business/presentation/onboarding/onboarding_kit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "features/staff/domain/pin_rules.h"
#include "shared/app_label.h"
#include "ui/theme/app_theme.h"

namespace onboarding {

// A default-made QColor is invalid, so a scheme that sets no tertiary colour falls back to the
// secondary one.
QColor tertiaryOrSecondary(const AppColorScheme& scheme) {
    return scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary;
}
QColor emerald() { return QColor(0x10, 0xb9, 0x81); }
QColor amber() { return QColor(0xf5, 0x9e, 0x0b); }

namespace {

// A rounded square tile in a colour at 12 % with the glyph in the full colour.
class IconTile : public QWidget {
public:
    IconTile(AppIcon glyph, const QColor& color, int size, QWidget* parent)
        : QWidget(parent), glyph_(glyph), color_(color) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color_, 0.12));
        painter.drawRoundedRect(rect(), 12, 12);
        // A quarter off each side leaves the glyph half the tile's width: a 44 pixel tile has an
        // inset of 11 and a glyph of 22, a 52 pixel tile 13 and 26.
        const qreal inset = width() * 0.25;
        paintAppIcon(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), glyph_,
                     color_);
    }

private:
    AppIcon glyph_;
    QColor color_;
};

}  // namespace

QWidget* FeatureRow(const AppTheme& theme, AppIcon glyph, const QColor& color, Text title,
                    Text description, Translations& translations, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("onboardingFeatureRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(14);
    // Aligned to the top, so the tile stays beside the title when the description wraps over
    // several lines.
    layout->addWidget(new IconTile(glyph, color, 44, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = makeLabel(theme, QString(), theme.textTheme.titleSmall, row);
    titleLabel->setFont(fontOf(theme.textTheme.titleSmall, true));
    auto* descriptionLabel =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, row, Tone::muted);
    descriptionLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(descriptionLabel);
    layout->addLayout(column, 1);
    // Copies the label pointers and both text functions, as the closure runs again on later
    // language changes, long after this function has returned.
    translations.add([=](const AppLocalizations& t) {
        titleLabel->setText(title(t));
        descriptionLabel->setText(description(t));
    });
    return row;
}

// Built like FeatureRow, but with a larger tile and a title that may wrap too.
QWidget* PageHeader(const AppTheme& theme, AppIcon glyph, const QColor& color, Text title,
                    Text subtitle, Translations& translations, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("onboardingPageHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(14);
    layout->addWidget(new IconTile(glyph, color, 52, header), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLabel = makeLabel(theme, QString(), theme.textTheme.headlineSmall, header);
    titleLabel->setObjectName(QStringLiteral("onboardingPageTitle"));
    QFont font = theme.textTheme.headlineSmall.font();
    font.setWeight(QFont::ExtraBold);
    titleLabel->setFont(font);
    titleLabel->setWordWrap(true);
    auto* subtitleLabel =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, header, Tone::muted);
    subtitleLabel->setObjectName(QStringLiteral("onboardingPageSubtitle"));
    subtitleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    layout->addLayout(column, 1);
    translations.add([=](const AppLocalizations& t) {
        titleLabel->setText(title(t));
        subtitleLabel->setText(subtitle(t));
    });
    return header;
}

// Takes over input and, if given, error: both become children of the returned box and are deleted
// with it. A null error just leaves out the line under the field.
QWidget* fieldBox(const AppTheme& theme, QWidget* input, AppIcon glyph, Text label,
                  Translations& translations, QWidget* parent, QLabel* error) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = makeLabel(theme, QString(), theme.textTheme.labelMedium, box, Tone::muted);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new AppIconWidget(glyph, 22, box);
    setTone(icon, Tone::muted, theme);
    row->addWidget(icon);
    // The row belongs to no widget until it joins the column below, so the input is handed to the
    // box directly.
    input->setParent(box);
    row->addWidget(input, 1);
    column->addLayout(row);
    if (error != nullptr) {
        error->setParent(box);
        column->addWidget(error);
    }
    // The caption is a separate label, so its text is also set as the input's accessible name for
    // screen readers.
    translations.add([=](const AppLocalizations& t) {
        caption->setText(label(t));
        input->setAccessibleName(label(t));
    });
    return box;
}

QWidget* noteBox(const AppTheme& theme, AppIcon glyph, const QColor& color, Text text,
                 Translations& translations, QWidget* parent, const QString& objectName) {
    class Box : public QWidget {
    public:
        Box(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(withOpacity(color_, 0.4), 1));
            painter.setBrush(withOpacity(color_, 0.10));
            // A 1 pixel pen is centred on its path, so the path moves in by half a pixel: in a box
            // 100 wide it runs from 0.5 to 99.5, and the line fills the outer pixels without being
            // clipped.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }

    private:
        QColor color_;
    };
    auto* box = new Box(color, parent);
    box->setObjectName(objectName);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new AppIconWidget(glyph, 20, box);
    icon->setColor(color);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = makeLabel(theme, QString(), theme.textTheme.bodySmall, box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    translations.add([=](const AppLocalizations& t) { label->setText(text(t)); });
    return box;
}

// Call this last, once content has its layout and widgets. The scroll area takes ownership of
// content, and a second setWidget() would delete the first one.
void makeScrollingPage(QScrollArea* scroll, QWidget* content, const QString& objectName) {
    scroll->setObjectName(objectName);
    // Lets the content follow the viewport's width, which makes the labels wrap, and fill its
    // height, which gives the stretch below the fields room to work.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page itself is no Tab stop, which would show no focus: Tab goes from field to
    // field, and the page scrolls the one that takes the focus into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    // After setWidget, which turns the content's own background on: left on, it paints square
    // corners over the rounded card the page sits in.
    content->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
}

// Cleans the text after each change. The setText() below fires textChanged again; that nested call
// finds the text already clean and returns, which ends the recursion.
void filterPinInput(QLineEdit* field) {
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        QString digits;
        for (const QChar c : text) {
            // Compares with ASCII 0 to 9 because QChar::isDigit() would also let in digits of
            // other scripts.
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
        }
        // Cut after filtering, so spaces or dashes in a pasted PIN do not use up its length. A
        // shorter text is left as it is.
        digits.truncate(kMaxPinLength);
        if (digits == text) return;
        // Read before setText(), which moves the cursor to the end. Typing a letter after "12"
        // gives "12a" with the cursor at 3; the text becomes "12" and the cursor is limited to 2.
        const int cursor = field->cursorPosition();
        field->setText(digits);
        field->setCursorPosition(qMin(cursor, int(digits.size())));
    });
}

// The toggle starts unchecked and leaves the echo mode alone until it is used, so the field must
// already be in Password mode for the open eye to be right.
void addVisibilityToggle(const AppColorScheme& scheme, QLineEdit* field,
                         const QString& objectName) {
    const QColor color = scheme.onSurfaceVariant;
    auto* toggle =
        field->addAction(appIcon(AppIcon::visibility, color, 20), QLineEdit::TrailingPosition);
    toggle->setObjectName(objectName);
    toggle->setCheckable(true);
    // The field is the connection's context and the action's parent, so the captured pointers last
    // as long as the connection.
    QObject::connect(toggle, &QAction::toggled, field, [field, toggle, color](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(appIcon(shown ? AppIcon::visibilityOff : AppIcon::visibility, color, 20));
    });
}

// Finds the set by name among the owner's direct children and creates it on the first call, so
// later calls with the same owner return the same set. The reference is valid until the owner is
// destroyed.
Translations& translationsOf(QObject* owner) {
    // One set per wizard, owned by it.
    auto* holder = owner->findChild<QObject*>(QStringLiteral("onboardingTranslations"),
                                              Qt::FindDirectChildrenOnly);
    // Has no Q_OBJECT macro, so Qt cannot look it up by its own type; the search goes by QObject
    // and name instead.
    struct Holder : QObject {
        Translations translations;
    };
    if (holder == nullptr) {
        holder = new Holder;
        holder->setObjectName(QStringLiteral("onboardingTranslations"));
        holder->setParent(owner);
    }
    // The cast is unchecked and relies on the name alone, so no other direct child of the owner
    // may carry it.
    return static_cast<Holder*>(holder)->translations;
}

}  // namespace onboarding
