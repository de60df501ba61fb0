/*
 * Shows a sale's receipt in a bottom panel over the window and lets the user print it, share it or
 * close it. `showSaleReceiptSheet` reads the printer settings, creates the sheet as a child of the
 * window and returns a future that `close` or the destructor finishes. What the sheet shows
 * follows two optionals, `inProgress_` and `lastPrintSucceeded_`: an action changes them and then
 * calls `rebuild`, which updates the buttons and the banner and ends in `relayout`. A second
 * action is ignored until the first has ended, but the sheet can be closed meanwhile.
 */
#include "features/sales/presentation/sale_receipt_sheet.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/services/share_service.h"
#include "core/utils/sale_id_display.h"
#include "core/utils/when_finished.h"
#include "features/sales/presentation/receipt_preview_card.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_label.h"
#include "shared/app_snack_overlay.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "shared/layout_breakpoints.h"
#include "shared/layout_start_text.h"
#include "shared/plain_tool_tip.h"
#include "shared/print_orchestration.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Pixels the pointer must travel down between press and release on the panel before the sheet
// closes; exactly 80 is not enough.
constexpr int kDragToClose = 80;
constexpr int kBannerMs = 180;

QLabel* textLabel(const QString& text, QWidget* parent, int px, int weight, const QColor& color,
                  const char* name) {
    QLabel* l = makeLabel(text, AppTextStyle{.pixelSize = px, .weight = weight}, parent, color);
    l->setObjectName(QString::fromLatin1(name));
    alignByLayoutDirection(l);
    return l;
}

}  // namespace

// The progress or outcome of a direct print: a rounded box whose colour, leading element
// (spinner, check or error icon) and text follow the status. A change fades in over 180 ms.
class PrinterStatusBanner : public QWidget {
public:
    enum class Status { printing, succeeded, failed };

    // The label stays empty and `shown_` stays an invalid colour until the first `showStatus`, so
    // the owner keeps the banner hidden until then.
    PrinterStatusBanner(const AppTheme& theme, QWidget* parent)
        : QWidget(parent), colors_(theme.colorScheme) {
        setObjectName(QStringLiteral("printerStatusBanner"));
        markAsPageMessage(this);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(12, 10, 12, 10);
        h->setSpacing(10);
        spinner_ = new CircularProgressIndicator(colors_, 18, this);
        spinner_->setObjectName(QStringLiteral("printerStatusSpinner"));
        icon_ = new AppIconWidget(AppIcon::checkCircle, 20, this);
        icon_->setObjectName(QStringLiteral("printerStatusIcon"));
        h->addWidget(spinner_, 0, Qt::AlignVCenter);
        h->addWidget(icon_, 0, Qt::AlignVCenter);
        text_ = textLabel(QString(), this, 13, 600, colors_.onSurface, "printerStatusText");
        text_->setWordWrap(true);
        h->addWidget(text_, 1);
        // One opacity effect covers the whole widget, so the box, the leading element and the text
        // fade together. The widget takes ownership of the effect.
        fade_ = new QGraphicsOpacityEffect(this);
        fade_->setOpacity(1.0);
        setGraphicsEffect(fade_);
        entrance_ = new QVariantAnimation(this);
        entrance_->setDuration(kBannerMs);
        entrance_->setEasingCurve(QEasingCurve::OutCubic);
        QObject::connect(entrance_, &QVariantAnimation::valueChanged, this,
                         [this](const QVariant& v) { step(v.toReal()); });
    }

    // Also called when only the text is new, for example after a language change. If the banner is
    // already showing the same status, no new fade starts and `step(1.0)` applies the final look
    // at once.
    void showStatus(Status status, const QString& text) {
        const AppColorScheme& cs = colors_;
        const QColor box = status == Status::failed ? cs.errorContainer : cs.primaryContainer;
        const QColor ink = status == Status::failed ? cs.onErrorContainer : cs.onPrimaryContainer;
        // Must be worked out before `status_` and the visibility are overwritten below.
        // `isVisibleTo` asks whether the banner itself was hidden, so a sheet that is not on
        // screen yet does not count as a change. The visibility test also covers the first use,
        // when `status_` already holds `printing` by default.
        const bool changed = !isVisibleTo(parentWidget()) || status != status_;
        status_ = status;
        spinner_->setVisible(status == Status::printing);
        spinner_->setColor(ink);
        icon_->setVisible(status != Status::printing);
        icon_->setIcon(status == Status::failed ? AppIcon::error : AppIcon::checkCircle);
        icon_->setColor(status == Status::failed ? cs.error : cs.primary);
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, ink);
        text_->setPalette(palette);
        text_->setText(text);
        // Set before the accessibility event at the end, so that a screen reader asking for the
        // name gets the new text.
        setAccessibleName(text);
        setVisible(true);
        // A change starts from the colour last painted, so a retry after a failure blends from the
        // error colour to the primary one. The first status has no earlier colour and starts from
        // its own, so only the opacity moves.
        from_ = shown_.isValid() && changed ? shown_ : box;
        to_ = box;
        if (changed) {
            entrance_->stop();
            entrance_->setStartValue(0.0);
            entrance_->setEndValue(1.0);
            if (entrance_->duration() > 0) {
                entrance_->start();
            } else {
                step(1.0);
            }
        } else {
            step(1.0);
        }
        // Announced as a live region.
        QAccessibleEvent announce(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announce);
    }

    Status status() const { return status_; }
    QColor boxColor() const { return shown_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(shown_);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    // Applies progress `t`, from 0 to 1, to the opacity and to each colour channel. A channel
    // going from 200 to 100 is 150 at t = 0.5; fractions are cut off, and t = 1 gives the target
    // exactly.
    void step(qreal t) {
        fade_->setOpacity(t);
        const auto mix = [t](int a, int b) { return int(a + (b - a) * t); };
        shown_ = QColor(mix(from_.red(), to_.red()), mix(from_.green(), to_.green()),
                        mix(from_.blue(), to_.blue()));
        update();
    }

    CircularProgressIndicator* spinner_;
    AppIconWidget* icon_;
    QLabel* text_;
    QGraphicsOpacityEffect* fade_;
    QVariantAnimation* entrance_;
    AppColorScheme colors_;
    Status status_ = Status::printing;
    // The two ends of the current blend and the colour that `paintEvent` draws; `step` is what
    // writes `shown_`.
    QColor from_, to_, shown_;
};

// A window 810 high gives 340 (340.2 cut off), one 500 high gives 210, raised to 240, and one 1000
// high gives 420, lowered to 400.
int receiptPreviewMaxHeight(int windowHeight) {
    return std::clamp(int(0.42 * windowHeight), 240, 400);
}

// Picks the value that belongs to the connection type, with the device's name preferred over its
// address or id. Surrounding spaces are removed, so " Till 1 " gives "Till 1"; a missing value or
// one of spaces alone gives `fallback`.
QString receiptPrinterLabel(const PrinterSettings& s, const QString& fallback) {
    std::optional<QString> value;
    switch (s.connectionType) {
        case PrinterConnectionType::network:
            value = s.networkIpAddress;
            break;
        case PrinterConnectionType::bluetooth:
            value = s.bluetoothName ? s.bluetoothName : s.bluetoothAddress;
            break;
        case PrinterConnectionType::usb:
            value = s.usbDeviceName ? s.usbDeviceName : s.usbDeviceId;
            break;
    }
    const QString trimmed = value ? value->trimmed() : QString();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// Builds the header, preview and actions first and fills in their texts last. `settings` is the
// sheet's own copy, so the banner's printer name and the direct print use the same values for as
// long as the sheet is open.
SaleReceiptSheet::SaleReceiptSheet(QWidget* window, ProviderContainer& container,
                                   ReceiptData receipt, QString saleNumber,
                                   PrinterSettings settings)
    : QWidget(window),
      container_(container),
      receipt_(std::move(receipt)),
      saleNumber_(std::move(saleNumber)),
      settings_(std::move(settings)),
      window_(window) {
    setObjectName(QStringLiteral("receiptSheet"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    // The promise has to be started before it can be finished, and from here on `close` or the
    // destructor finishes it.
    closed_.start();

    const AppTheme theme = container_.read(appThemeProvider);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("receiptSheetPanel"));
    // The id selector keeps the background and the rounded corners on the panel itself; without it
    // the rule would also reach the child widgets.
    panel_->setStyleSheet(
        QStringLiteral("#receiptSheetPanel { background: %1; border-top-left-radius: 28px;"
                       " border-top-right-radius: 28px; }")
            .arg(theme.colorScheme.surface.name()));
    // Lets `eventFilter` see presses and releases on the panel, including those its children leave
    // unhandled, for the drag that closes the sheet.
    panel_->installEventFilter(this);
    auto* v = new QVBoxLayout(panel_);
    v->setContentsMargins(0, 0, 0, 12);
    v->setSpacing(0);
    v->addWidget(buildHeader());

    const QMargins side = screenPadding(window);
    preview_ = new QScrollArea(panel_);
    preview_->setObjectName(QStringLiteral("receiptPreviewScroll"));
    preview_->setWidgetResizable(true);
    preview_->setFrameShape(QFrame::NoFrame);
    preview_->setStyleSheet(
        QStringLiteral("#receiptPreviewScroll { border: 1px solid %1; border-radius: 16px; }")
            .arg(theme.colorScheme.outlineVariant.name()));
    auto* previewShadow = new QGraphicsDropShadowEffect(preview_);
    previewShadow->setBlurRadius(14);
    previewShadow->setOffset(0, 2);
    previewShadow->setColor(QColor(0, 0, 0, 28));
    preview_->setGraphicsEffect(previewShadow);
    card_ = new SaleReceiptPreviewCard(theme, receipt_, textsFor(window),
                                       *container_.read(printEnvironmentProvider).assets, preview_);
    preview_->setWidget(card_);
    auto* previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(side.left(), 12, side.right(), 0);
    previewRow->addWidget(preview_);
    v->addLayout(previewRow);

    auto* actionsRow = new QHBoxLayout;
    actionsRow->setContentsMargins(side.left(), 14, side.right(), 0);
    actionsRow->addWidget(buildActions());
    v->addLayout(actionsRow);

    // The sheet is not in a layout of the window, so it has to watch the window's resizes to keep
    // covering it.
    window->installEventFilter(this);
    onLanguageChanged(this, [this] { retranslate(); });
    // Needs the header, card, buttons and banner to exist, as it writes to them without null
    // checks. It also sets the first geometry through `rebuild` and `relayout`, before the sheet
    // is shown.
    retranslate();
    show();
    raise();
    // Keyboard focus on the sheet brings Escape and Back to `keyPressEvent`.
    setFocus();
}

// Covers a sheet that is deleted without `close`, for example together with its window. A promise
// destroyed unfinished would cancel its future, so it is finished here and a waiting caller sees a
// normal completion.
SaleReceiptSheet::~SaleReceiptSheet() {
    if (!finished_) {
        finished_ = true;
        closed_.finish();
    }
}

// Leaves the title and the close button's texts empty for `retranslate`. The sale line and the
// total come from the receipt and are set once.
QWidget* SaleReceiptSheet::buildHeader() {
    const AppColorScheme cs = container_.read(appThemeProvider).colorScheme;
    auto* header = new QFrame(panel_);
    header->setObjectName(QStringLiteral("receiptSuccessHeader"));
    header->setStyleSheet(
        QStringLiteral("#receiptSuccessHeader { border-top-left-radius: 28px;"
                       " border-top-right-radius: 28px; background: qlineargradient("
                       "x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
            .arg(cs.primaryContainer.name(), cs.secondaryContainer.name()));
    auto* h = new QHBoxLayout(header);
    h->setContentsMargins(20, 18, 12, 16);
    h->setSpacing(14);

    auto* badge = new QFrame(header);
    badge->setObjectName(QStringLiteral("receiptSuccessBadge"));
    badge->setFixedSize(46, 46);
    badge->setStyleSheet(QStringLiteral("#receiptSuccessBadge { background: %1;"
                                        " border-radius: 23px; }")
                             .arg(cs.primary.name()));
    auto* mark = new AppIconWidget(AppIcon::check, 28, badge);
    mark->setObjectName(QStringLiteral("receiptSuccessMark"));
    mark->setColor(cs.onPrimary);
    // Centres the 28 px mark in the 46 px badge: (46 - 28) / 2 = 9.
    mark->move(9, 9);
    h->addWidget(badge, 0, Qt::AlignTop);

    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    title_ = textLabel(QString(), header, 16, 700, cs.onPrimaryContainer, "receiptSheetTitle");
    col->addWidget(title_);
    auto* number =
        textLabel(QString(), header, 13, 400, cs.onPrimaryContainer, "receiptSheetSaleLine");
    const QString line = QStringLiteral("#") + formatSaleIdForDisplay(saleNumber_) +
                         QStringLiteral(" · ") + receipt_.business.name;
    // Cut to 360 px by the label's own font metrics, so a long business name cannot widen the
    // header; the tooltip keeps the full line.
    number->setText(number->fontMetrics().elidedText(line, Qt::ElideRight, 360));
    number->setToolTip(plainToolTip(line));
    col->addWidget(number);
    col->addWidget(textLabel(receipt_.formatCurrency(receipt_.total), header, 26, 800,
                             cs.onPrimaryContainer, "receiptSheetTotal"));
    h->addLayout(col, 1);

    closeButton_ = new QToolButton(header);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setIcon(appIcon(AppIcon::close, cs.onPrimaryContainer, 24));
    closeButton_->setIconSize(QSize(24, 24));
    closeButton_->setAutoRaise(true);
    QObject::connect(closeButton_, &QToolButton::clicked, this, [this] { close(); });
    h->addWidget(closeButton_, 0, Qt::AlignTop);
    return header;
}

// Creates the buttons without texts and the banner hidden; `rebuild` fills both in, so it must run
// before the sheet is shown.
QWidget* SaleReceiptSheet::buildActions() {
    const AppColorScheme cs = container_.read(appThemeProvider).colorScheme;
    auto* box = new QWidget(panel_);
    box->setObjectName(QStringLiteral("receiptActions"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    banner_ = new PrinterStatusBanner(container_.read(appThemeProvider), box);
    banner_->hide();
    v->addWidget(banner_);
    // The space below the banner is a widget of its own, so it can be hidden with the banner and
    // then takes no height.
    bannerGap_ = new QWidget(box);
    bannerGap_->setFixedHeight(10);
    bannerGap_->hide();
    v->addWidget(bannerGap_);

    printButton_ = new BusyButton(container_.read(appThemeProvider).colorScheme, box, 18);
    printButton_->setObjectName(QStringLiteral("printReceiptButton"));
    setButtonVariant(printButton_, AppButtonVariant::filled);
    printButton_->spinner()->setColor(cs.onPrimary);
    QObject::connect(printButton_, &QPushButton::clicked, this, [this] { directPrint(); });
    v->addWidget(printButton_);
    v->addSpacing(8);

    devicePrintButton_ = new BusyButton(container_.read(appThemeProvider).colorScheme, box, 18);
    devicePrintButton_->setObjectName(QStringLiteral("devicePrintButton"));
    setButtonVariant(devicePrintButton_, AppButtonVariant::outlined);
    QObject::connect(devicePrintButton_, &QPushButton::clicked, this, [this] { systemPrint(); });
    v->addWidget(devicePrintButton_);
    v->addSpacing(4);

    auto* row = new QHBoxLayout;
    shareButton_ = new BusyButton(container_.read(appThemeProvider).colorScheme, box, 16);
    shareButton_->setObjectName(QStringLiteral("sharePdfButton"));
    setButtonVariant(shareButton_, AppButtonVariant::text);
    shareButton_->setIconSize(QSize(18, 18));
    QObject::connect(shareButton_, &QPushButton::clicked, this, [this] { share(); });
    doneButton_ = new QPushButton(box);
    doneButton_->setObjectName(QStringLiteral("doneButton"));
    setButtonVariant(doneButton_, AppButtonVariant::text);
    QObject::connect(doneButton_, &QPushButton::clicked, this, [this] { close(); });
    row->addWidget(shareButton_, 1);
    row->addWidget(doneButton_, 1);
    v->addLayout(row);
    return box;
}

// Texts that do not depend on the sheet's state are set here; `rebuild` sets the others and also
// renews the banner's text in the new language.
void SaleReceiptSheet::retranslate() {
    const AppLocalizations& t = textsFor(this);
    title_->setText(t.saleComplete());
    closeButton_->setToolTip(t.close());
    closeButton_->setAccessibleName(t.close());
    card_->retranslate(t);
    rebuild();
}

// Derives the buttons and the banner from `inProgress_` and `lastPrintSucceeded_` alone, so a
// caller changes those first and then calls this. It can be repeated without harm to the state, as
// it changes neither of them.
void SaleReceiptSheet::rebuild() {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme cs = container_.read(appThemeProvider).colorScheme;
    const bool idle = !inProgress_.has_value();
    for (QPushButton* b : std::initializer_list<QPushButton*>{printButton_, devicePrintButton_,
                                                              shareButton_, doneButton_})
        b->setEnabled(idle);
    // The icons are drawn in a given colour, so the disabled look has to be chosen here as well:
    // the surface ink at 0.38 opacity.
    const QColor onPrimary = idle ? cs.onPrimary : withOpacity(cs.onSurface, 0.38);
    const QColor outlined = idle ? cs.primary : withOpacity(cs.onSurface, 0.38);
    printButton_->setIdle(t.printReceipt(), appIcon(AppIcon::localPrintshop, onPrimary, 18));
    // An empty optional equals no action, so no button is busy while the sheet is idle.
    printButton_->setBusy(inProgress_ == Action::directPrint, t.printing());
    devicePrintButton_->setIdle(t.printReceiptDevicePrint(), appIcon(AppIcon::print, outlined, 18));
    devicePrintButton_->setBusy(inProgress_ == Action::systemPrint, t.printing());
    shareButton_->setIdle(t.sharePdf(), appIcon(AppIcon::share, outlined, 18));
    shareButton_->setBusy(inProgress_ == Action::share, t.preparingPdf());
    doneButton_->setText(t.done());

    const bool printing = inProgress_ == Action::directPrint;
    // Tests whether an outcome exists, not whether it was good, so a failure keeps the banner up
    // too. The last outcome also stays visible during a later system print or share, until the
    // next direct print clears it.
    const bool shown = printing || lastPrintSucceeded_.has_value();
    bannerGap_->setVisible(shown);
    if (!shown) {
        banner_->hide();
        // Needed on this path too, because hiding the banner changes the panel's height.
        relayout();
        return;
    }
    const QString printer = receiptPrinterLabel(settings_, t.printer());
    if (printing) {
        banner_->showStatus(PrinterStatusBanner::Status::printing,
                            t.printingReceiptToPrinter(printer));
    } else if (lastPrintSucceeded_.value_or(false)) {
        banner_->showStatus(PrinterStatusBanner::Status::succeeded,
                            t.receiptSentToNamedPrinter(printer));
    } else {
        banner_->showStatus(PrinterStatusBanner::Status::failed,
                            t.couldNotPrintToNamedPrinter(printer));
    }
    relayout();
}

// Covers the window with the sheet and sets the panel at the bottom, centred and at most 720 wide:
// in a window 1000 wide it starts at x = 140. The preview's bound comes first, since the panel's
// size hint depends on it.
void SaleReceiptSheet::relayout() {
    if (!window_) return;
    setGeometry(window_->rect());
    preview_->setMaximumHeight(receiptPreviewMaxHeight(window_->height()));
    // The panel's size hint must answer for the preview's new bound now: the preview sits in
    // a row of its own, whose cached hint only a whole activation works out again, and left
    // to the posted request it would give the last window's height and squeeze the buttons
    // under a taller preview.
    panel_->layout()->invalidate();
    panel_->layout()->activate();
    const int width = std::min(window_->width(), 720);
    // A panel taller than the window is held to the window's height, so its top edge never lies
    // above the window.
    const int height = std::min(panel_->sizeHint().height(), window_->height());
    panel_->setGeometry((window_->width() - width) / 2, window_->height() - height, width, height);
}

// Only observes: the events go on to their usual receivers. A press stores its global y and the
// release compares with it, so a press at 500 closes the sheet when released at 581 but not at
// 580.
bool SaleReceiptSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) relayout();
    if (watched == panel_) {
        if (event->type() == QEvent::MouseButtonPress)
            dragStartY_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y();
        if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0) {
            const int dy =
                static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - dragStartY_;
            // Back to "no press pending", so a release without a new press is ignored.
            dragStartY_ = -1;
            if (dy > kDragToClose) close();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SaleReceiptSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Dims the window behind the sheet; black at 90 of 255 is about 35 percent.
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    // A soft shadow above the panel, fading out over a few pixels.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF panel = QRectF(panel_->geometry());
    // Rectangle i reaches i pixels above the panel and i / 2 to each side. Close to the edge all
    // eight overlap and their faint alphas add up, while the outermost pixel gets a single layer,
    // which makes the fade.
    for (int i = 1; i <= 8; ++i) {
        p.setBrush(QColor(0, 0, 0, 5));
        p.drawRoundedRect(panel.adjusted(-i / 2.0, -i, i / 2.0, 0), 28 + i / 2.0, 28 + i / 2.0);
    }
}

// Presses that the panel and its children leave unhandled arrive here as well, so the position
// decides: only one on the dimmed area closes the sheet.
void SaleReceiptSheet::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void SaleReceiptSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) return close();
    QWidget::keyPressEvent(event);
}

// Can be called repeatedly; `finished_` lets only the first call through. It does not wait for a
// running action. The sheet is hidden before the future finishes, so code waiting for it no longer
// finds the sheet on screen.
void SaleReceiptSheet::close() {
    if (finished_) return;
    finished_ = true;
    hide();
    closed_.finish();
    // Deferred because `close` runs inside click handlers and event functions of the sheet and its
    // children, which still use these objects after it returns.
    deleteLater();
}

// Does not go through `run`, because the outcome of this print decides the banner. The old outcome
// is cleared first, so the banner turns from it to "printing".
void SaleReceiptSheet::directPrint() {
    if (inProgress_) return;
    inProgress_ = Action::directPrint;
    lastPrintSucceeded_.reset();
    rebuild();
    whenFinished(printReceiptWithSelectedPrinterOrNotify(this, container_, receipt_, settings_),
                 this, [this](QFuture<ReceiptPrintResult> done) {
                     inProgress_.reset();
                     try {
                         // `result()` rethrows an exception stored in the future; the handler
                         // below turns it into a failed print, so the sheet does not stay busy.
                         lastPrintSucceeded_ = done.result().printed;
                     } catch (...) {
                         lastPrintSucceeded_ = false;
                     }
                     rebuild();
                 });
}

// Runs an action whose outcome the sheet does not show. `work` is called before this returns, so
// the reference to it need not outlive the call.
void SaleReceiptSheet::run(Action action, const std::function<QFuture<void>()>& work) {
    // Disabled buttons stop clicks only; this check also stops direct calls to the public methods
    // while another action runs.
    if (inProgress_) return;
    inProgress_ = action;
    rebuild();
    QFuture<void> future;
    try {
        future = work();
    } catch (...) {
        // If `work` throws there is no future to wait for, so the buttons are released here before
        // the exception goes on to the caller.
        inProgress_.reset();
        rebuild();
        throw;
    }
    // The work reports its own failures; either way the sheet is ready for the next action.
    whenFinished(future, this, [this](QFuture<void>) {
        inProgress_.reset();
        rebuild();
    });
}

void SaleReceiptSheet::systemPrint() {
    run(Action::systemPrint,
        [this] { return printReceiptPdfOrNotify(this, container_, receipt_); });
}

// The file name uses the stored number, so "12" is passed on as "receipt_sale_12.pdf", while the
// subject uses the display form. Both are copied into the lambda.
void SaleReceiptSheet::share() {
    const QString fileName =
        safeShareFileName(QStringLiteral("receipt_sale_") + saleNumber_ + QStringLiteral(".pdf"));
    const QString subject = QStringLiteral("Receipt · ") + receipt_.business.name +
                            QStringLiteral(" · Sale #") + formatSaleIdForDisplay(saleNumber_);
    run(Action::share, [this, fileName, subject] {
        return shareReceiptPdfOrNotify(this, container_, fileName, receipt_, subject);
    });
}

// Without a context no sheet opens and the returned future is already finished, so a caller can
// wait on it in either case.
QFuture<void> showSaleReceiptSheet(QWidget* context, ProviderContainer& container,
                                   const ReceiptData& receipt, const QString& saleNumber) {
    const PrinterSettings settings = readPrinterSettings(*container.read(preferencesStoreProvider));
    if (!context || !context->window()) return QtFuture::makeReadyFuture();
    // The window owns the sheet as its parent, and `close` deletes it earlier, so the caller keeps
    // only the future.
    auto* sheet = new SaleReceiptSheet(context->window(), container, receipt, saleNumber, settings);
    return sheet->closed();
}
