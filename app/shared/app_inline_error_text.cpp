/*
 * Builds an error line as a row of icon and styled message, and registers it with the notice code
 * so that a notice moving up from the bottom edge does not land on it. All the work happens in the
 * constructor; the child widgets belong to this widget through Qt's parent ownership.
 */
#include "shared/app_inline_error_text.h"

#include <QHBoxLayout>
#include <QLabel>

#include "shared/app_icon.h"
#include "shared/app_snack_overlay.h"
#include "shared/styled_text.h"
#include "ui/theme/app_theme.h"

AppInlineErrorText::AppInlineErrorText(const AppTheme& theme, const QString& message,
                                       QWidget* parent)
    : QWidget(parent), message_(message) {
    // messagesToKeepClear() finds the widget by this mark, and noticeGeometry() then refuses a
    // raised position that would overlap it.
    markAsPageMessage(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    icon_ = new AppIconWidget(AppIcon::errorOutline, 20, this);
    icon_->setObjectName(QStringLiteral("appInlineErrorIcon"));
    icon_->setColor(theme.colorScheme.error);
    // Pinned to the top, so the icon stays beside the first line when the message wraps.
    row->addWidget(icon_, 0, Qt::AlignTop);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("appInlineErrorMessage"));
    // A copy, so the heavier weight stays with this label and the shared theme is untouched.
    AppTextStyle style = theme.textTheme.bodyMedium;
    style.weight = 600;
    setStyledText(label_, message, style, 1.35);
    row->addWidget(label_, 1);
}
