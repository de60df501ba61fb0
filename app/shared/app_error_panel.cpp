#include "shared/app_error_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "shared/app_icon.h"
#include "shared/app_snack_overlay.h"
#include "shared/styled_text.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme.h"

namespace {

constexpr int kMaxWidth = 400;
constexpr int kPadding = 20;

// The box takes its natural width up to the limit, so a short message gets a narrow panel.
class ErrorPanelBox : public QFrame {
public:
    ErrorPanelBox(QWidget* parent, QLabel* message) : QFrame(parent), message_(message) {}

    QSize sizeHint() const override {
        const QSize hint = QFrame::sizeHint();
        const QFontMetrics fm(message_->font());
        int textWidth = 0;
        for (const QString& line : message_->accessibleName().split(QLatin1Char('\n')))
            textWidth = qMax(textWidth, fm.horizontalAdvance(line) + 2);
        const int natural = qMax(hint.width(), textWidth + 2 * kPadding);
        const int width = qMin(kMaxWidth, natural);
        return QSize(width, heightForWidth(width));
    }

private:
    QLabel* message_;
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
    setStyledText(text, message, theme.textTheme.bodyLarge, 1.4);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* box = new ErrorPanelBox(this, text);
    box->setObjectName(QStringLiteral("appErrorPanelBox"));
    box->setMaximumWidth(kMaxWidth);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(0);

    auto* icon = new AppIconWidget(AppIcon::errorOutline, 40, box);
    icon->setObjectName(QStringLiteral("appErrorPanelIcon"));
    icon->setColor(theme.colorScheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    text->setParent(box);
    column->addWidget(text);

    if (onRetry) {
        column->addSpacing(16);
        retry_ = new QPushButton(retryLabel, box);
        retry_->setObjectName(QStringLiteral("appErrorPanelRetry"));
        setButtonVariant(retry_, AppButtonVariant::tonal);
        connect(retry_, &QPushButton::clicked, this, [action = std::move(onRetry)] { action(); });
        column->addWidget(retry_, 0, Qt::AlignHCenter);
    }

    outer->addWidget(box, 0, 0, Qt::AlignCenter);
}
