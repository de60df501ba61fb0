#include "features/sales/presentation/receipt_preview_card.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/printing/receipt_asset_locator.h"
#include "core/printing/receipt_data.h"
#include "core/theme/apply_app_theme.h"
#include "core/utils/money_format.h"
#include "core/utils/sale_id_display.h"
#include "l10n/app_localizations.h"
#include "shared/app_label.h"

namespace {

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

// A wrapped receipt line in pixels and weight of the paper look rather than a theme style.
QLabel* label(const QString& text, QWidget* parent, int px, int weight, const QColor& color,
              Qt::Alignment align = Qt::AlignLeft, const char* name = nullptr) {
    QLabel* l = makeLabel(text, AppTextStyle{.pixelSize = px, .weight = weight}, parent, color);
    l->setAlignment(align);
    l->setWordWrap(true);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Caption at the left, bold amount at the right.
QWidget* summaryRow(const QString& caption, const QString& value, const QColor& valueColor,
                    const QColor& captionColor, QWidget* parent, const char* name) {
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(label(caption, row, 13, 400, captionColor), 1);
    h->addWidget(label(value, row, 13, 700, valueColor, Qt::AlignRight, "value"));
    return row;
}

// A tile with the business logo when the app can read it, else a storefront sketch.
class LogoTile : public QWidget {
public:
    LogoTile(const QImage& logo, QColor tint, QColor ink, QWidget* parent)
        : QWidget(parent), logo_(logo), tint_(tint), ink_(ink) {
        setFixedSize(52, 52);
        setObjectName(QStringLiteral("previewLogoTile"));
    }
    bool hasLogo() const { return !logo_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, tint_);
        p.setClipPath(shape);
        if (!logo_.isNull()) {
            const QSizeF fitted = QSizeF(logo_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            p.drawImage(
                QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted),
                logo_);
            return;
        }
        p.setPen(QPen(ink_, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(15, 22, 22, 16));            // shop front
        p.drawLine(QPointF(13, 22), QPointF(39, 22));  // awning
        p.drawLine(QPointF(16, 16), QPointF(36, 16));
        p.drawLine(QPointF(16, 16), QPointF(13, 22));
        p.drawLine(QPointF(36, 16), QPointF(39, 22));
        p.drawRect(QRectF(23, 30, 6, 8));  // door
    }

private:
    QImage logo_;
    QColor tint_, ink_;
};

}  // namespace

DashedDivider::DashedDivider(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    setFixedHeight(2);
    setObjectName(QStringLiteral("dashedDivider"));
}

void DashedDivider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const double y = height() / 2.0;
    for (double x = 0; x < width(); x += 9)
        p.drawLine(QPointF(x, y), QPointF(std::min(x + 5.0, double(width())), y));
}

QString receiptPreviewTime(const QDateTime& time) {
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time.toLocalTime(), QStringLiteral("MMM d, yyyy · HH:mm"));
}

SaleReceiptPreviewCard::SaleReceiptPreviewCard(const ReceiptData& r, const AppLocalizations& t,
                                               const ReceiptAssetLocator& assets, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("receiptPreviewCard"));
    const AppColorScheme& cs = activeAppTheme().colorScheme;
    const QColor secondaryText = cs.onSurfaceVariant;
    const QColor dash = withAlpha(cs.outline, 0.3);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);

    // Business header.
    QImage logo;
    if (const auto file = assets.resolve(r.business.logo)) logo.load(*file);
    auto* tile = new LogoTile(logo, withAlpha(cs.primary, 0.12), cs.primary, this);
    v->addWidget(tile, 0, Qt::AlignHCenter);
    v->addWidget(label(r.business.name, this, 16, 700, cs.onSurface, Qt::AlignHCenter,
                       "previewBusinessName"));
    if (r.business.address && !r.business.address->trimmed().isEmpty())
        v->addWidget(label(r.business.address->trimmed(), this, 12, 400, secondaryText,
                           Qt::AlignHCenter, "previewAddress"));
    if (r.business.phone && !r.business.phone->trimmed().isEmpty())
        v->addWidget(label(QStringLiteral("☏ ") + r.business.phone->trimmed(), this, 12, 400,
                           secondaryText, Qt::AlignHCenter, "previewPhone"));
    v->addWidget(new DashedDivider(dash, this));

    auto* saleRow = new QHBoxLayout;
    saleRow->addWidget(label(t.saleIdLabel(formatSaleIdForDisplay(r.saleNumber)), this, 13, 700,
                             cs.primary, Qt::AlignLeft, "previewSaleNumber"),
                       1);
    saleRow->addWidget(label(receiptPreviewTime(r.dateTime), this, 12, 400, secondaryText,
                             Qt::AlignRight, "previewTime"));
    v->addLayout(saleRow);
    if (r.cashierName && !r.cashierName->isEmpty())
        v->addWidget(label(t.cashierName(*r.cashierName), this, 11, 400, secondaryText,
                           Qt::AlignLeft, "previewCashier"));
    v->addWidget(new DashedDivider(dash, this));

    for (int i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& line = r.lines[i];
        if (i > 0) {
            auto* rule = new QWidget(this);
            rule->setFixedHeight(1);
            rule->setAutoFillBackground(true);
            QPalette pal = rule->palette();
            pal.setColor(QPalette::Window, withAlpha(cs.outline, 0.12));
            rule->setPalette(pal);
            v->addWidget(rule);
        }
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("previewItemRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        auto* left = new QVBoxLayout;
        left->addWidget(label(line.name, row, 13, 600, cs.onSurface));
        left->addWidget(label(QString::number(line.quantity) + QStringLiteral(" × ") +
                                  r.formatCurrency(line.unitPrice),
                              row, 11, 400, secondaryText));
        h->addLayout(left, 1);
        h->addWidget(label(r.formatCurrency(line.lineTotal), row, 13, 700, cs.onSurface,
                           Qt::AlignRight | Qt::AlignTop),
                     0, Qt::AlignTop);
        v->addWidget(row);
    }
    v->addWidget(new DashedDivider(dash, this));

    const QColor discountColor = cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
    v->addWidget(summaryRow(t.subtotal(), r.formatCurrency(r.subtotal), secondaryText,
                            secondaryText, this, "previewSubtotalRow"));
    if (r.discount > 0)
        v->addWidget(summaryRow(t.discount(), QStringLiteral("-") + r.formatCurrency(r.discount),
                                discountColor, secondaryText, this, "previewDiscountRow"));
    if (r.serviceCharge > 0)
        v->addWidget(summaryRow(t.serviceCharge(), r.formatCurrency(r.serviceCharge), secondaryText,
                                secondaryText, this, "previewServiceChargeRow"));
    if (r.tax > 0)
        v->addWidget(summaryRow(t.tax(), r.formatCurrency(r.tax), secondaryText, secondaryText,
                                this, "previewTaxRow"));

    auto* totalBar = new QFrame(this);
    totalBar->setObjectName(QStringLiteral("previewTotalBar"));
    totalBar->setStyleSheet(
        QStringLiteral("#previewTotalBar { background: %1; border-radius: 12px; }")
            .arg(cs.primary.name()));
    auto* th = new QHBoxLayout(totalBar);
    th->setContentsMargins(14, 10, 14, 10);
    th->addWidget(label(t.total(), totalBar, 14, 700, cs.onPrimary), 1);
    th->addWidget(label(r.formatCurrency(r.total), totalBar, 20, 800, cs.onPrimary, Qt::AlignRight,
                        "previewTotal"));
    v->addWidget(totalBar);

    if (r.balanceDue > 0.005) {
        v->addWidget(summaryRow(t.paid(), r.formatCurrency(r.paid), secondaryText, secondaryText,
                                this, "previewPaidRow"));
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("previewBalanceBox"));
        box->setStyleSheet(
            QStringLiteral("#previewBalanceBox { background: #FFF3E0; border: 1px solid #FFB74D;"
                           " border-radius: 10px; }"));
        auto* bh = new QHBoxLayout(box);
        bh->setContentsMargins(12, 8, 12, 8);
        const QColor darkOrange(0xE6, 0x51, 0x00);
        bh->addWidget(label(t.balanceDue(), box, 13, 700, darkOrange), 1);
        bh->addWidget(
            label(r.formatCurrency(r.balanceDue), box, 13, 700, darkOrange, Qt::AlignRight));
        v->addWidget(box);
    }

    auto* caption =
        label(t.payment(), this, 11, 700, secondaryText, Qt::AlignLeft, "previewPaymentCaption");
    QFont cf = caption->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    caption->setFont(cf);
    v->addWidget(caption);

    auto paymentRow = [&](const QString& method, const QString& amount) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("previewPaymentRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* chip = label(method, row, 12, 600, cs.onSecondaryContainer, Qt::AlignLeft, "method");
        chip->setWordWrap(false);
        chip->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }")
                .arg(cs.secondaryContainer.name()));
        h->addWidget(chip);
        h->addStretch(1);
        h->addWidget(label(amount, row, 13, 700, cs.onSurface, Qt::AlignRight, "amount"));
        v->addWidget(row);
    };
    if (r.payments && !r.payments->isEmpty()) {
        for (const ReceiptPaymentLine& p : *r.payments)
            paymentRow(p.methodName, formatMoney(r.business.currency, p.amount));
    } else {
        paymentRow(r.paymentMethod, r.formatCurrency(r.total));
    }
    v->addWidget(new DashedDivider(dash, this));
    auto* thanks =
        label(t.thankYou(), this, 13, 700, cs.onSurface, Qt::AlignHCenter, "previewThankYou");
    QFont tf = thanks->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    thanks->setFont(tf);
    v->addWidget(thanks);
}
