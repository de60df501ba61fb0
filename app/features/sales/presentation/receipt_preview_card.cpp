/*
 * Builds the receipt as a column of widgets, once, in the constructor of SaleReceiptPreviewCard.
 * Names, amounts and the time are written into their labels straight away, while each translated
 * caption starts empty and is registered through caption() with a function that fetches its text.
 * The constructor ends with retranslate(), which fills those captions, and a later call changes
 * only them. The card keeps no reference to the receipt, so new receipt data needs a new card. The
 * logo tile and the dashed divider paint themselves.
 */
#include "features/sales/presentation/receipt_preview_card.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/assets/product_image_pixmap.h"
#include "core/printing/receipt_asset_locator.h"
#include "core/utils/english_dates.h"
#include "core/utils/money_format.h"
#include "core/utils/receipt_data.h"
#include "core/utils/sale_id_display.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/layout_start_text.h"
#include "ui/theme/app_theme.h"

namespace {

// Works on its own copy, so the theme's colour stays as it was.
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

// Where a preview text sits: at the start or end of its line, or centred.
enum class Place { start, end, centre };

// A wrapped receipt line in pixels and weight of the paper look rather than a theme style.
QLabel* label(const QString& text, QWidget* parent, int px, int weight, const QColor& color,
              Place place = Place::start, const char* name = nullptr,
              Qt::Alignment vertical = Qt::AlignVCenter) {
    QLabel* l = makeLabel(text, AppTextStyle{.pixelSize = px, .weight = weight}, parent, color);
    // The centre is the same in both layout directions, so only start and end texts go through
    // alignByLayoutDirection.
    if (place == Place::centre) {
        l->setAlignment(Qt::AlignHCenter | vertical);
    } else {
        alignByLayoutDirection(
            l, (place == Place::start ? Qt::AlignLeading : Qt::AlignTrailing) | vertical);
    }
    l->setWordWrap(true);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Caption at the start, bold amount at the end.
QWidget* summaryRow(QLabel** caption, const QString& value, const QColor& valueColor,
                    const QColor& captionColor, QWidget* parent, const char* name) {
    // The caption label is handed back through the pointer, still empty, so that the caller can
    // register it for translation.
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    *caption = label(QString(), row, 13, 400, captionColor);
    // The stretch gives the caption all spare width, which pushes the amount to the end of the
    // line.
    h->addWidget(*caption, 1);
    QLabel* amount = label(value, row, 13, 700, valueColor, Place::end, "value");
    h->addWidget(amount);
    return row;
}

// A tile with the business logo when the app can read it, else a storefront sketch. The logo's
// file is read once, aside, into the kept copy the product cards share, and drawn whole: the
// storefront shows until the copy is ready, and for a logo that cannot be shown.
class LogoTile : public QWidget {
public:
    LogoTile(QString file, QColor tint, QColor ink, QWidget* parent)
        : QWidget(parent), file_(std::move(file)), tint_(tint), ink_(ink) {
        // Must come before the logo() call below, which asks for a picture in the pixels of
        // size().
        setFixedSize(52, 52);
        setObjectName(QStringLiteral("previewLogoTile"));
        // Started now, so the file is read while the sheet is laid out and shown.
        logo();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, tint_);
        // Cuts the corners of a logo to the same rounded shape as the tint behind it.
        p.setClipPath(shape);
        // Asked again at each paint, so the copy is picked up once it is ready and its size
        // follows the screen's current pixel ratio.
        if (const QPixmap shown = logo(); !shown.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // Fits the whole logo into the tile and centres it: a 200 by 100 picture becomes 52 by
            // 26 and is drawn at (0, 13), with the tint showing above and below.
            const QSizeF fitted = QSizeF(shown.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
            p.drawPixmap(
                QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                       fitted),
                shown, QRectF(shown.rect()));
            return;
        }
        // The sketch uses fixed coordinates made for the 52 by 52 tile, so another tile size needs
        // new numbers here.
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
    // Null while the copy is being read and when there is no logo to show; this tile is
    // repainted once the copy is ready.
    QPixmap logo() {
        if (file_.isEmpty()) return {};
        return fittedPicturePixmap(file_, pixelsOfBox(QSizeF(size()), devicePixelRatioF()), this)
            .pixmap;
    }

    QString file_;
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
    // With the fixed height of 2 this is 1, which leaves room for the 1.5 wide pen.
    const double y = height() / 2.0;
    // The last dash is cut at the edge: at width 40 the dashes start at 0, 9, 18, 27 and 36, and
    // the last ends at 40 instead of 41. The round caps add 0.75 at both ends of a dash, so the
    // gaps look nearer 2.5 than 4.
    for (double x = 0; x < width(); x += 9)
        p.drawLine(QPointF(x, y), QPointF(std::min(x + 5.0, double(width())), y));
}

QString receiptPreviewTime(const QDateTime& time) {
    // English whatever the app's language, which is why the time is not registered as a caption.
    return formatEnglishDate(time, QStringLiteral("MMM d, yyyy · HH:mm"));
}

// Returns the same label so the call can be nested inside addWidget. The stored pointer is not
// guarded: a registered label must stay alive for as long as retranslate() can be called, which
// holds while it is a descendant of the card and nobody deletes it alone.
QLabel* SaleReceiptPreviewCard::caption(QLabel* label, Caption text) {
    captions_.emplace_back(label, std::move(text));
    return label;
}

// Each stored function is run against the given catalogue, so captions with a value in them, such
// as the sale number, are put together anew in the new language.
void SaleReceiptPreviewCard::retranslate(const AppLocalizations& t) {
    for (const auto& [label, text] : captions_) label->setText(text(t));
}

SaleReceiptPreviewCard::SaleReceiptPreviewCard(const AppTheme& theme, const ReceiptData& r,
                                               const AppLocalizations& t,
                                               const ReceiptAssetLocator& assets, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("receiptPreviewCard"));
    const AppColorScheme& cs = theme.colorScheme;
    const QColor secondaryText = cs.onSurfaceVariant;
    const QColor dash = withAlpha(cs.outline, 0.3);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(8);

    // Business header.
    auto* tile = new LogoTile(assets.resolve(r.business.logo).value_or(QString()),
                              withAlpha(cs.primary, 0.12), cs.primary, this);
    // A logo that resolve() does not find becomes an empty path, for which the tile draws its
    // storefront.
    v->addWidget(tile, 0, Qt::AlignHCenter);
    v->addWidget(
        label(r.business.name, this, 16, 700, cs.onSurface, Place::centre, "previewBusinessName"));
    // An address of blanks only counts as missing, so it leaves no empty line in the header.
    if (r.business.address && !r.business.address->trimmed().isEmpty())
        v->addWidget(label(r.business.address->trimmed(), this, 12, 400, secondaryText,
                           Place::centre, "previewAddress"));
    if (r.business.phone && !r.business.phone->trimmed().isEmpty()) {
        auto* phoneRow = new QHBoxLayout;
        phoneRow->setSpacing(4);
        // Equal stretches on both sides keep the icon and the number together in the middle.
        phoneRow->addStretch(1);
        auto* icon = new AppIconWidget(AppIcon::phone, 14, this);
        icon->setObjectName(QStringLiteral("previewPhoneIcon"));
        icon->setColor(secondaryText);
        phoneRow->addWidget(icon, 0, Qt::AlignVCenter);
        QLabel* phone = label(r.business.phone->trimmed(), this, 12, 400, secondaryText,
                              Place::centre, "previewPhone");
        // On one line the label stays as wide as the number, so the icon sits right beside it.
        phone->setWordWrap(false);
        phoneRow->addWidget(phone);
        phoneRow->addStretch(1);
        v->addLayout(phoneRow);
    }
    v->addWidget(new DashedDivider(dash, this));

    auto* saleRow = new QHBoxLayout;
    // Captured by value below, because the caption function runs again at later language changes,
    // when the receipt may be gone. The cashier's name is copied for the same reason.
    const QString saleId = formatSaleIdForDisplay(r.saleNumber);
    saleRow->addWidget(
        caption(label(QString(), this, 13, 700, cs.primary, Place::start, "previewSaleNumber"),
                [saleId](const AppLocalizations& t) { return t.saleIdLabel(saleId); }),
        1);
    saleRow->addWidget(label(receiptPreviewTime(r.dateTime), this, 12, 400, secondaryText,
                             Place::end, "previewTime"));
    v->addLayout(saleRow);
    if (r.cashierName && !r.cashierName->isEmpty()) {
        const QString cashier = *r.cashierName;
        v->addWidget(
            caption(label(QString(), this, 11, 400, secondaryText, Place::start, "previewCashier"),
                    [cashier](const AppLocalizations& t) { return t.cashierName(cashier); }));
    }
    v->addWidget(new DashedDivider(dash, this));

    for (int i = 0; i < r.lines.size(); ++i) {
        const ReceiptLine& line = r.lines[i];
        // Rules go between items only: three items get two rules, and none touches the dashed
        // dividers.
        if (i > 0) {
            auto* rule = new QWidget(this);
            rule->setFixedHeight(1);
            // A plain QWidget does not fill itself with its palette colour unless this is set, and
            // the rule would stay invisible.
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
        left->addWidget(label(line.name, row, 13, 600, cs.onSurface, Place::start, "itemName"));
        // Three units at 2.50 read as 3 × followed by the formatted 2.50; the line total stands
        // apart at the end.
        left->addWidget(label(QString::number(line.quantity) + QStringLiteral(" × ") +
                                  r.formatCurrency(line.unitPrice),
                              row, 11, 400, secondaryText, Place::start, "itemQuantity"));
        // The name column takes the spare width and wraps within it, while the line total keeps to
        // the top, level with the first line of a long name.
        h->addLayout(left, 1);
        h->addWidget(label(r.formatCurrency(line.lineTotal), row, 13, 700, cs.onSurface, Place::end,
                           "itemTotal", Qt::AlignTop),
                     0, Qt::AlignTop);
        v->addWidget(row);
    }
    v->addWidget(new DashedDivider(dash, this));

    // A theme may leave the tertiary colour unset, in which case the discount takes the secondary
    // one.
    const QColor discountColor = cs.tertiary.isValid() ? cs.tertiary : cs.secondary;
    // Adds one row at the current end of the column, so the order of the calls is the order on the
    // receipt. The caption is registered here; the value is fixed text.
    auto addSummary = [&](Caption text, const QString& value, const QColor& valueColor,
                          const char* name) {
        QLabel* captionLabel = nullptr;
        QWidget* row = summaryRow(&captionLabel, value, valueColor, secondaryText, this, name);
        caption(captionLabel, std::move(text));
        v->addWidget(row);
    };
    addSummary([](const AppLocalizations& t) { return t.subtotal(); }, r.formatCurrency(r.subtotal),
               secondaryText, "previewSubtotalRow");
    // Discount, service charge and tax get a row only when above zero, while the subtotal is shown
    // even when it is zero. The discount is held as a positive number and gets its minus sign
    // here.
    if (r.discount > 0)
        addSummary([](const AppLocalizations& t) { return t.discount(); },
                   QStringLiteral("-") + r.formatCurrency(r.discount), discountColor,
                   "previewDiscountRow");
    if (r.serviceCharge > 0)
        addSummary([](const AppLocalizations& t) { return t.serviceCharge(); },
                   r.formatCurrency(r.serviceCharge), secondaryText, "previewServiceChargeRow");
    if (r.tax > 0)
        addSummary([](const AppLocalizations& t) { return t.tax(); }, r.formatCurrency(r.tax),
                   secondaryText, "previewTaxRow");

    auto* totalBar = new QFrame(this);
    totalBar->setObjectName(QStringLiteral("previewTotalBar"));
    // The selector names this one frame, so the background and the rounding do not spread to the
    // labels inside it.
    totalBar->setStyleSheet(
        QStringLiteral("#previewTotalBar { background: %1; border-radius: 12px; }")
            .arg(cs.primary.name()));
    auto* th = new QHBoxLayout(totalBar);
    th->setContentsMargins(14, 10, 14, 10);
    th->addWidget(caption(label(QString(), totalBar, 14, 700, cs.onPrimary, Place::start,
                                "previewTotalCaption"),
                          [](const AppLocalizations& t) { return t.total(); }),
                  1);
    th->addWidget(label(r.formatCurrency(r.total), totalBar, 20, 800, cs.onPrimary, Place::end,
                        "previewTotal"));
    v->addWidget(totalBar);

    // The limit is half a hundredth, so a tiny remainder from adding doubles does not count as a
    // debt: 0.004 shows neither the paid row nor the box, 0.01 shows both.
    if (r.balanceDue > 0.005) {
        addSummary([](const AppLocalizations& t) { return t.paid(); }, r.formatCurrency(r.paid),
                   secondaryText, "previewPaidRow");
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("previewBalanceBox"));
        // These oranges, and the text colour below, are fixed rather than taken from the theme, so
        // the box looks the same in a light and a dark one.
        box->setStyleSheet(
            QStringLiteral("#previewBalanceBox { background: #FFF3E0; border: 1px solid #FFB74D;"
                           " border-radius: 10px; }"));
        auto* bh = new QHBoxLayout(box);
        bh->setContentsMargins(12, 8, 12, 8);
        const QColor darkOrange(0xE6, 0x51, 0x00);
        bh->addWidget(caption(label(QString(), box, 13, 700, darkOrange, Place::start,
                                    "previewBalanceCaption"),
                              [](const AppLocalizations& t) { return t.balanceDue(); }),
                      1);
        bh->addWidget(label(r.formatCurrency(r.balanceDue), box, 13, 700, darkOrange, Place::end));
        v->addWidget(box);
    }

    QLabel* paymentCaption = caption(
        label(QString(), this, 11, 700, secondaryText, Place::start, "previewPaymentCaption"),
        [](const AppLocalizations& t) { return t.payment(); });
    // Changing a copy of the font and setting it back keeps the size and weight that label()
    // chose.
    QFont cf = paymentCaption->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    paymentCaption->setFont(cf);
    v->addWidget(paymentCaption);

    auto paymentRow = [&](const QString& method, const QString& amount) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("previewPaymentRow"));
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* chip = label(method, row, 12, 600, cs.onSecondaryContainer, Place::start, "method");
        // Without wrapping the chip stays as wide as the method's name, and the stretch after it
        // takes the rest of the line.
        chip->setWordWrap(false);
        chip->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 2px 8px; }")
                .arg(cs.secondaryContainer.name()));
        h->addWidget(chip);
        h->addStretch(1);
        h->addWidget(label(amount, row, 13, 700, cs.onSurface, Place::end, "amount"));
        v->addWidget(row);
    };
    // With no list, or an empty one, the receipt's single payment method stands for the whole
    // total. Otherwise there is one row for each payment, in the order of the list.
    if (r.payments && !r.payments->isEmpty()) {
        for (const ReceiptPaymentLine& p : *r.payments)
            paymentRow(p.methodName, formatMoney(r.business.currency, p.amount));
    } else {
        paymentRow(r.paymentMethod, r.formatCurrency(r.total));
    }
    v->addWidget(new DashedDivider(dash, this));
    QLabel* thanks =
        caption(label(QString(), this, 13, 700, cs.onSurface, Place::centre, "previewThankYou"),
                [](const AppLocalizations& t) { return t.thankYou(); });
    QFont tf = thanks->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
    thanks->setFont(tf);
    v->addWidget(thanks);
    // Must stay after the last caption() call, since a caption registered later would remain empty
    // until the next change of language.
    retranslate(t);
}
