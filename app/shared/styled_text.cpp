/*
 * Shows plain text in a label at a chosen line height, by wrapping it in a rich-text paragraph.
 */
#include "shared/styled_text.h"

#include <QLabel>

#include "ui/theme/app_text_theme.h"

QString textWithLineHeight(const QString& plain, qreal lineHeight) {
    // Escaping comes before the line breaks are put in, or their tags would be escaped too.
    QString body = plain.toHtmlEscaped();
    body.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // A lineHeight of 1.5 becomes 150%. The body is filled in last, so a %1 in the text stays as
    // typed.
    return QStringLiteral("<p style=\"line-height:%1%;margin:0\">%2</p>")
        .arg(qRound(lineHeight * 100))
        .arg(body);
}

void setStyledText(QLabel* label, const QString& plain, const AppTextStyle& style,
                   qreal lineHeight) {
    label->setFont(style.font(label->font()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setOpenExternalLinks(false);
    label->setWordWrap(true);
    // Takes the width it is given and grows in height to fit.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    label->setText(textWithLineHeight(plain, lineHeight));
    label->setAccessibleName(plain);
}
