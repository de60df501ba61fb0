#include "shared/app_error_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <vector>

#include "shared/app_icon.h"
#include "shared/app_snack_overlay.h"
#include "shared/styled_text.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr int kMaxWidth = 400;
constexpr int kPadding = 20;

// The marks shownFilePath puts around a path: LEFT-TO-RIGHT ISOLATE, POP DIRECTIONAL ISOLATE.
constexpr char16_t kIsolate = 0x2066;
constexpr char16_t kPopIsolate = 0x2069;

// Each file path of the message on a line of its own, with the punctuation that opens or closes
// it: a line that broke inside the path would show, in a right-to-left sentence, its first part
// at the far end of one line and the rest at the start of the next. A path longer than a line
// goes on over the next ones, from left to right. Other isolated texts (a sale number) stay.
QString pathsOnLinesOfTheirOwn(const QString& message) {
    QString out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype start = message.indexOf(QChar(kIsolate), at);
        const qsizetype end = start < 0 ? -1 : message.indexOf(QChar(kPopIsolate), start);
        if (end < 0) break;
        const QString span = message.mid(start, end + 1 - start);
        if (!span.contains(u'/') && !span.contains(u'\\')) {
            out += message.mid(at, end + 1 - at);
            at = end + 1;
            continue;
        }
        QString before = message.mid(at, start - at);
        QString opening;
        while (!before.isEmpty() && before.back().isPunct() && !before.back().isSpace()) {
            opening.prepend(before.back());
            before.chop(1);
        }
        while (!before.isEmpty() && before.back() == u' ') before.chop(1);
        out += before;
        if (!out.isEmpty() && !out.endsWith(u'\n')) out += u'\n';
        out += opening + span;
        qsizetype next = end + 1;
        while (next < message.size() && message.at(next).isPunct()) out += message.at(next++);
        while (next < message.size() && message.at(next) == u' ') ++next;
        if (next < message.size() && message.at(next) != u'\n') out += u'\n';
        at = next;
    }
    return out + message.mid(at);
}

// A push button whose label takes further lines when the button is given less than its
// one line: a long way on stays whole in a narrow panel.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    // The width of the label on one line, with the button's own room around it.
    int oneLineWidth() const { return QPushButton::sizeHint().width(); }
    QSize sizeHint() const override { return QPushButton::sizeHint(); }
    QSize minimumSizeHint() const override {
        return QSize(qMin(oneLineWidth(), 120), QPushButton::sizeHint().height());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int room = oneLineWidth() - textWidth();
        const int lines = fontMetrics()
                              .boundingRect(QRect(0, 0, qMax(1, width - room), 10000),
                                            Qt::TextWordWrap | Qt::AlignCenter, text())
                              .height();
        return QPushButton::sizeHint().height() - fontMetrics().height() + lines;
    }

protected:
    // A panel is no dialog, where a push button takes Enter as the default one: a focused
    // button presses on Enter and Return as it does on Space.
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (isEnabled()) animateClick();
            event->accept();
            return;
        }
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        if (width() >= oneLineWidth()) {
            QStylePainter painter(this);
            QStyleOptionButton option;
            initStyleOption(&option);
            painter.drawControl(QStyle::CE_PushButton, option);
            return;
        }
        // The ground without the label, then the label over the lines it needs.
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        const int room = (oneLineWidth() - textWidth()) / 2;
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect().adjusted(room, 0, -room, 0), Qt::TextWordWrap | Qt::AlignCenter,
                         text());
    }

private:
    int textWidth() const { return fontMetrics().horizontalAdvance(text()); }
};

// The box takes its natural width up to the limit, so a short message gets a narrow panel;
// the limit grows to hold the button's label on one line.
class ErrorPanelBox : public QFrame {
public:
    ErrorPanelBox(QWidget* parent, QLabel* message) : QFrame(parent), message_(message) {}

    void addButton(WrappingButton* button) { buttons_.push_back(button); }
    int widthLimit() const { return qMax(kMaxWidth, widestButton() + 2 * kPadding); }

    QSize sizeHint() const override {
        const QSize hint = QFrame::sizeHint();
        const QFontMetrics fm(message_->font());
        int textWidth = 0;
        for (const QString& line : message_->accessibleName().split(QLatin1Char('\n')))
            textWidth = qMax(textWidth, fm.horizontalAdvance(line) + 2);
        int natural = qMax(hint.width(), textWidth + 2 * kPadding);
        if (!buttons_.empty()) natural = qMax(natural, widestButton() + 2 * kPadding);
        const int width = qMin(widthLimit(), natural);
        return QSize(width, heightForWidth(width));
    }

private:
    int widestButton() const {
        int widest = 0;
        for (const WrappingButton* b : buttons_) widest = qMax(widest, b->oneLineWidth());
        return widest;
    }

    QLabel* message_;
    std::vector<WrappingButton*> buttons_;
};

}  // namespace

AppErrorPanel::AppErrorPanel(const AppTheme& theme, const QString& message,
                             std::function<void()> onRetry, const QString& retryLabel,
                             QWidget* parent)
    : QWidget(parent), message_(message) {
    markAsPageMessage(this);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);

    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("appErrorPanelMessage"));
    setStyledText(text, pathsOnLinesOfTheirOwn(message), theme.textTheme.bodyLarge, 1.4);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* box = new ErrorPanelBox(this, text);
    box_ = box;
    box->setObjectName(QStringLiteral("appErrorPanelBox"));
    box->setMaximumWidth(kMaxWidth);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column_ = column;
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    auto* icon = new AppIconWidget(AppIcon::errorOutline, 40, box);
    icon_ = icon;
    icon->setObjectName(QStringLiteral("appErrorPanelIcon"));
    icon->setColor(theme.colorScheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    text->setParent(box);
    column->addWidget(text);

    if (onRetry) {
        column->addSpacing(16);
        retry_ = addButton(retryLabel, std::move(onRetry));
        retry_->setObjectName(QStringLiteral("appErrorPanelRetry"));
    }

    outer->addWidget(box, 0, 0, Qt::AlignCenter);
}

QPushButton* AppErrorPanel::addButton(const QString& label, std::function<void()> action) {
    auto* box = static_cast<ErrorPanelBox*>(box_);
    auto* button = new WrappingButton(label, box);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setButtonVariant(button, AppButtonVariant::tonal);
    box->addButton(button);
    box->setMaximumWidth(box->widthLimit());
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    column_->addWidget(button, 0, Qt::AlignHCenter);
    return button;
}

QPushButton* AppErrorPanel::addWayOn(const QString& label, std::function<void()> action) {
    column_->addSpacing(8);
    wayOn_ = addButton(label, std::move(action));
    wayOn_->setObjectName(QStringLiteral("appErrorPanelWayOn"));
    return wayOn_;
}

void AppErrorPanel::showAsNotice(const QColor& color) {
    icon_->setIcon(AppIcon::info);
    icon_->setColor(color);
}

void AppErrorPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (defaultButton_ == nullptr) return;
    const QWidget* focused = window()->focusWidget();
    if (focused == nullptr || !focused->isVisible()) defaultButton_->setFocus(Qt::OtherFocusReason);
}
