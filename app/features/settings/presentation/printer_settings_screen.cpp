/*
 * Edits a draft of the printer settings and hands it to the settings notifier only when the user
 * saves. Combo boxes, template cards and the two printer pickers send their changes through
 * setDraft(), while the IP field keeps its own text until validatedDraftFromForm() merges it in.
 * rebuild() turns the draft and the state flags into what is visible and enabled, so a change to
 * either has to be followed by a call to it. Saving, test printing and picking each start with an
 * isBusy() check, raise their own flag and lower it when their asynchronous work ends.
 */
#include "features/settings/presentation/printer_settings_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/future_of.h"
#include "core/config/app_config.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/providers/preferences_store_provider.h"
#include "core/providers/printer_settings_provider.h"
#include "core/state/provider_container.h"
#include "core/utils/receipt_data.h"
#include "core/utils/when_finished.h"
#include "features/business/domain/entities/new_business.h"
#include "features/sales/domain/receipt_formatter.h"
#include "features/settings/presentation/printer_choice_sheet.h"
#include "features/settings/presentation/template_picker.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/back_arrow.h"
#include "shared/busy_button.h"
#include "shared/print_orchestration.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The screen width from which the side card and its save button take the place of the save button
// at the bottom.
constexpr int kWideLayout = 980;

// A missing value and one made only of spaces count the same, so neither passes as a selected
// printer.
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

QLabel* caption(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);  // addresses and device names come from outside
    l->setWordWrap(true);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLabel* muted(const QString& text, QWidget* parent, const char* name) {
    auto* l = caption(text, parent, name);
    QFont f = l->font();
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: palette(placeholder-text);"));
    return l;
}

}  // namespace

bool isValidIpv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& part : parts) {
        if (part.isEmpty()) return false;
        // toInt() alone would also take a sign, as in +5, so each character has to be an ASCII
        // digit first.
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        bool ok = false;
        const int value = part.toInt(&ok);
        // A run of digits too long for an int makes toInt() clear ok, which rejects the part
        // without relying on the value.
        if (!ok || value < 0 || value > 255) return false;
    }
    return true;
}

PrinterSettingsScreen::PrinterSettingsScreen(ProviderContainer& container,
                                             CurrentBusiness currentBusiness, QWidget* parent)
    : QWidget(parent), container_(container), currentBusiness_(std::move(currentBusiness)) {
    setObjectName(QStringLiteral("printerSettingsScreen"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 16, 8);
    auto* back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    showBackArrow(back, 24);
    back->setAutoRaise(true);
    back_ = back;
    connect(back, &QToolButton::clicked, this, [this] {
        if (onBack_)
            onBack_();
        else
            close();
    });
    bar->addWidget(back);
    auto* title = translated(caption(QString(), this, "screenTitle"),
                             [](const AppLocalizations& t) { return t.printerSettings(); });
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    bar->addWidget(title, 1);
    root->addLayout(bar);

    loadingIndicator_ = new QProgressBar(this);
    loadingIndicator_->setObjectName(QStringLiteral("loadingIndicator"));
    // An empty range makes the bar a busy indicator with no percentage.
    loadingIndicator_->setRange(0, 0);
    loadingIndicator_->setMaximumWidth(160);
    root->addWidget(loadingIndicator_, 1, Qt::AlignCenter);

    content_ = new QWidget(this);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(16);

    sideCard_ = new QFrame(content_);
    sideCard_->setObjectName(QStringLiteral("printerSetupCard"));
    markAsCard(sideCard_);
    sideCard_->setFixedWidth(320);
    auto* side = new QVBoxLayout(sideCard_);
    side->setContentsMargins(16, 16, 16, 16);
    auto* icon = new AppIconWidget(AppIcon::print, 32, sideCard_);
    icon->setObjectName(QStringLiteral("printerSetupIcon"));
    icon->setColor(container_.read(appThemeProvider).colorScheme.primary);
    side->addWidget(icon);
    side->addSpacing(8);
    auto* setup = translated(caption(QString(), sideCard_),
                             [](const AppLocalizations& t) { return t.printerSetup(); });
    QFont bold = setup->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    setup->setFont(bold);
    side->addWidget(setup);
    side->addWidget(translated(caption(QString(), sideCard_), [](const AppLocalizations& t) {
        return t.configureNetworkBluetoothOrUsbReceiptPrinterAndSave();
    }));
    side->addSpacing(12);
    sideSave_ = new BusyButton(container_.read(appThemeProvider).colorScheme, sideCard_, 20);
    sideSave_->setObjectName(QStringLiteral("saveSettingsButton"));
    setButtonVariant(sideSave_, AppButtonVariant::filled);
    connect(sideSave_, &QPushButton::clicked, this, [this] { save(); });
    side->addWidget(sideSave_);
    side->addStretch(1);
    row->addWidget(sideCard_, 0, Qt::AlignTop);

    auto* scroll = new QScrollArea(content_);
    scroll->setObjectName(QStringLiteral("printerSettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addWidget(translated(caption(QString(), list, "introText"), [](const AppLocalizations& t) {
        return t.configureYourReceiptPrinterChangesAreNotAppliedUntil();
    }));
    lv->addSpacing(16);
    lv->addWidget(buildForm());
    lv->addStretch(1);
    scroll->setWidget(list);
    row->addWidget(scroll, 1);
    // Beyond this width the content stops growing and the spare room goes to the stretches on both
    // sides.
    content_->setMaximumWidth(1180);
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(content_, 1);
    centred->addStretch(0);
    root->addLayout(centred, 1);

    bottomSave_ = new BusyButton(container_.read(appThemeProvider).colorScheme, this, 20);
    bottomSave_->setObjectName(QStringLiteral("savePrinterSettingsButton"));
    setButtonVariant(bottomSave_, AppButtonVariant::filled);
    connect(bottomSave_, &QPushButton::clicked, this, [this] { save(); });
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 0, 16, 16);
    bottom->addWidget(bottomSave_);
    root->addLayout(bottom);

    // Every widget has to exist by this point: retranslate() fills the captions, which were
    // created empty, and ends in rebuild(), which touches the whole form and both save buttons.
    // loadDraft() comes last and brings in the values that rebuild() then shows.
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
    loadDraft();
}

// Remembers the label together with the function that yields its text, and returns the label so
// that the call can sit inside addWidget(). A registered label must live as long as the screen,
// because retranslate() writes to all of them without a check.
QLabel* PrinterSettingsScreen::translated(QLabel* label, Text text) {
    captions_.emplace_back(label, std::move(text));
    return label;
}

void PrinterSettingsScreen::retranslate() {
    const AppLocalizations& t = textsFor(this);
    for (const auto& [label, text] : captions_) label->setText(text(t));
    // The list stores plain QFrame pointers, but only buildTemplatePicker() adds to it and it adds
    // nothing but TemplateCard objects, which is what makes this cast valid.
    for (QFrame* card : templateCards_) static_cast<TemplateCard*>(card)->retranslate(t);
    back_->setToolTip(t.back());
    back_->setAccessibleName(t.back());
    // Button texts and printer subtitles depend on the state as well as the language, so they are
    // not in captions_ and are set again here.
    rebuild();
}

void PrinterSettingsScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) rebuild();
}

// Creates the controls once, with the sections for all three connection types; rebuild() later
// shows the one that fits the draft. Nothing here reads the draft, so the form can be built before
// the settings have loaded.
QWidget* PrinterSettingsScreen::buildForm() {
    // Wraps a getter of AppLocalizations in a function that translated() can store and call again
    // for another language.
    const auto text = [](QString (AppLocalizations::*key)() const) {
        return [key](const AppLocalizations& t) { return (t.*key)(); };
    };
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("printerFormCard"));
    markAsCard(card);
    auto* v = new QVBoxLayout(card);
    v->setContentsMargins(12, 12, 12, 12);
    v->setSpacing(0);

    v->addWidget(translated(caption(QString(), card), text(&AppLocalizations::connectionType)));
    connectionField_ = new QComboBox(card);
    connectionField_->setObjectName(QStringLiteral("connectionTypeField"));
    // The position in this list is cast to PrinterConnectionType below and back to an index in
    // rebuild(), so the order has to match the values of the enum.
    connectionField_->addItems(
        {QStringLiteral("IP (Network)"), QStringLiteral("Bluetooth"), QStringLiteral("USB")});
    // activated fires only on a choice by the user. The setCurrentIndex() calls in rebuild()
    // therefore do not come back here and start another setDraft().
    connect(connectionField_, &QComboBox::activated, this, [this](int index) {
        PrinterSettings::Changes c;
        c.connectionType = PrinterConnectionType(index);
        setDraft(c);
    });
    v->addWidget(connectionField_);
    v->addSpacing(12);

    v->addWidget(translated(caption(QString(), card), text(&AppLocalizations::paperSize)));
    paperField_ = new QComboBox(card);
    paperField_->setObjectName(QStringLiteral("paperSizeField"));
    // The order is tied to PrinterPaperSize in the same way as the connection types above.
    paperField_->addItems({QStringLiteral("58 mm"), QStringLiteral("80 mm")});
    connect(paperField_, &QComboBox::activated, this, [this](int index) {
        PrinterSettings::Changes c;
        c.paperSize = PrinterPaperSize(index);
        setDraft(c);
    });
    v->addWidget(paperField_);
    v->addSpacing(16);
    v->addWidget(buildTemplatePicker());

    ipSection_ = new QWidget(card);
    auto* ip = new QVBoxLayout(ipSection_);
    ip->setContentsMargins(0, 12, 0, 0);
    ip->addWidget(
        translated(caption(QString(), ipSection_), text(&AppLocalizations::printerIpAddress)));
    ipField_ = new QLineEdit(ipSection_);
    ipField_->setObjectName(QStringLiteral("printerIpField"));
    ipField_->setPlaceholderText(QStringLiteral("e.g. 192.168.1.120"));
    ipField_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Limits typing to digits and dots but lets unfinished input such as 192.16 stand; the
    // complete address is checked in validatedDraftFromForm().
    ipField_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), ipField_));
    ip->addWidget(ipField_);
    v->addWidget(ipSection_);

    bluetoothSection_ = new QWidget(card);
    auto* bt = new QVBoxLayout(bluetoothSection_);
    bt->setContentsMargins(0, 12, 0, 0);
    bt->addWidget(translated(caption(QString(), bluetoothSection_),
                             text(&AppLocalizations::selectedBluetoothPrinter)));
    bluetoothSubtitle_ = muted(QString(), bluetoothSection_, "bluetoothPrinterSubtitle");
    bt->addWidget(bluetoothSubtitle_);
    bt->addSpacing(8);
    bluetoothSearch_ = new QPushButton(bluetoothSection_);
    bluetoothSearch_->setObjectName(QStringLiteral("searchPairedPrintersButton"));
    setButtonVariant(bluetoothSearch_, AppButtonVariant::filled);
    connect(bluetoothSearch_, &QPushButton::clicked, this, [this] { pickBluetoothPrinter(); });
    bt->addWidget(bluetoothSearch_);
    v->addWidget(bluetoothSection_);

    usbSection_ = new QWidget(card);
    auto* usb = new QVBoxLayout(usbSection_);
    usb->setContentsMargins(0, 12, 0, 0);
    usb->addWidget(
        translated(caption(QString(), usbSection_), text(&AppLocalizations::selectedUsbPrinter)));
    usbSubtitle_ = muted(QString(), usbSection_, "usbPrinterSubtitle");
    usb->addWidget(usbSubtitle_);
    usb->addSpacing(8);
    usbSearch_ = new QPushButton(usbSection_);
    usbSearch_->setObjectName(QStringLiteral("showInstalledPrintersButton"));
    setButtonVariant(usbSearch_, AppButtonVariant::filled);
    connect(usbSearch_, &QPushButton::clicked, this, [this] { pickUsbPrinter(); });
    usb->addWidget(usbSearch_);
    v->addWidget(usbSection_);

    v->addSpacing(16);
    v->addWidget(translated(muted(QString(), card, "testPrintNote"),
                            text(&AppLocalizations::testPrintsUseTheLastSavedSettings)));
    v->addSpacing(8);
    testPrint_ = new BusyButton(container_.read(appThemeProvider).colorScheme, card, 18);
    testPrint_->setObjectName(QStringLiteral("testPrintButton"));
    setButtonVariant(testPrint_, AppButtonVariant::outlined);
    connect(testPrint_, &QPushButton::clicked, this, [this] { testPrintSelectedPrinter(); });
    v->addWidget(testPrint_);
    return card;
}

// Builds one card for each receipt template. A tap changes only the draft, and the rebuild() that
// follows moves the selection, so a card does not have to know about the others.
QWidget* PrinterSettingsScreen::buildTemplatePicker() {
    const AppLocalizations& t = textsFor(this);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("receiptTemplatePicker"));
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(translated(muted(QString(), box, "receiptTemplateCaption"),
                            [](const AppLocalizations& t) { return t.receiptTemplate(); }));
    v->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (ReceiptTemplate kind :
         {ReceiptTemplate::classic, ReceiptTemplate::modern, ReceiptTemplate::minimal}) {
        auto* card = new TemplateCard(
            container_.read(appThemeProvider).colorScheme, kind, t,
            [this, kind] {
                if (isBusy()) return;
                PrinterSettings::Changes c;
                c.receiptTemplate = kind;
                setDraft(c);
            },
            box);
        templateCards_ << card;
        row->addWidget(card, 1);
    }
    v->addLayout(row);
    return box;
}

void PrinterSettingsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Which save button shows depends on the width: at 979 it is the bottom one, at 980 the one in
    // the side card.
    rebuild();
}

// Reads the stored settings asynchronously and starts the draft from them.
void PrinterSettingsScreen::loadDraft() {
    whenFinished<PrinterSettings>(
        loadPrinterSettingsFromPrefs(*container_.read(preferencesStoreProvider)), this,
        [this](QFuture<PrinterSettings> f) {
            const PrinterSettings s = f.result();
            draft_ = s;
            // The address is put into the field only here. rebuild() leaves the field alone, so a
            // change elsewhere in the form does not overwrite what the user is typing.
            ipField_->setText(s.networkIpAddress.value_or(QString()));
            usbInterfaceText_ = QString::number(s.usbInterfaceNumber);
            // Has to be cleared before rebuild(), which keeps the form hidden while it is set.
            loading_ = false;
            rebuild();
        });
}

// Applies a partial change to the draft and refreshes the screen. Callers set only the fields they
// mean to change. If there is no draft yet, the change is applied to the default settings.
void PrinterSettingsScreen::setDraft(const PrinterSettings::Changes& changes) {
    draft_ = draft_.value_or(kDefaultPrinterSettings).copyWith(changes);
    rebuild();
}

// Brings the widgets in line with the current state. It can run at any time and any number of
// times, since it derives everything from the draft, the flags, the width, the theme and the
// language rather than from what was shown before.
void PrinterSettingsScreen::rebuild() {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme cs = container_.read(appThemeProvider).colorScheme;
    const bool showForm = !loading_ && draft_.has_value();
    loadingIndicator_->setVisible(!showForm);
    content_->setVisible(showForm);
    const bool wide = width() >= kWideLayout;
    // The side card sits inside content_ and disappears with it while loading. The bottom button
    // is outside content_, so its condition has to include showForm. Once the form shows, exactly
    // one of the two save buttons is visible.
    sideCard_->setVisible(wide);
    bottomSave_->setVisible(showForm && !wide);
    // Everything below dereferences the draft, which may still be empty before this point.
    if (!showForm) return;

    const PrinterSettings& d = *draft_;
    const bool busy = isBusy();
    connectionField_->setCurrentIndex(int(d.connectionType));
    paperField_->setCurrentIndex(int(d.paperSize));
    for (QFrame* card : templateCards_) {
        auto* tc = static_cast<TemplateCard*>(card);
        tc->setSelected(tc->kind() == d.receiptTemplate, templatesShown_);
        tc->setEnabled(!busy);
    }
    // Set after the loop, so that setSelected() is told whether the cards have already been
    // through a pass like this one.
    templatesShown_ = true;
    ipSection_->setVisible(d.connectionType == PrinterConnectionType::network);
    bluetoothSection_->setVisible(d.connectionType == PrinterConnectionType::bluetooth);
    usbSection_->setVisible(d.connectionType == PrinterConnectionType::usb);
    bluetoothSubtitle_->setText(blank(d.bluetoothAddress)
                                    ? t.noPrinterSelectedYet()
                                    : d.bluetoothName.value_or(t.printer()) + QLatin1Char('\n') +
                                          *d.bluetoothAddress);
    // Shows the name over the printer's URL. If no URL can be derived from the stored id, the id
    // itself is shown; if the name is missing, a general label stands in.
    usbSubtitle_->setText(blank(d.usbDeviceId)
                              ? t.noPrinterSelectedYet()
                              : d.usbDeviceName.value_or(t.usbPrinter()) + QLatin1Char('\n') +
                                    systemUsbPrinterUrl(d.usbDeviceId).value_or(*d.usbDeviceId));
    for (QWidget* w :
         std::initializer_list<QWidget*>{connectionField_, paperField_, bluetoothSearch_,
                                         usbSearch_, testPrint_, sideSave_, bottomSave_})
        w->setEnabled(!busy);
    // An icon gets its colour when it is created, so it would not follow the enabled state by
    // itself. The colours are chosen from busy here and the icons made anew on each pass.
    const QColor onFilled = busy ? withOpacity(cs.onSurface, 0.38) : cs.onPrimary;
    const QColor onOutlined = busy ? withOpacity(cs.onSurface, 0.38) : cs.primary;
    bluetoothSearch_->setText(t.searchPairedPrinters());
    bluetoothSearch_->setIcon(appIcon(AppIcon::bluetoothSearching, onFilled, 18));
    usbSearch_->setText(t.showInstalledPrinters());
    usbSearch_->setIcon(appIcon(AppIcon::usb, onFilled, 18));
    testPrint_->setIdle(t.testPrintSelectedPrinter(), appIcon(AppIcon::receipt, onOutlined, 18));
    testPrint_->setBusy(testing_, t.printing());
    // Both save buttons get the same saving state, so a resize across the width limit during a
    // save still shows the progress.
    sideSave_->setIdle(t.saveSettings(), appIcon(AppIcon::save, onFilled, 18));
    sideSave_->setBusy(saving_, t.saving());
    bottomSave_->setIdle(t.savePrinterSettings(), appIcon(AppIcon::save, onFilled, 18));
    bottomSave_->setBusy(saving_, t.saving());
}

// Merges the text fields into a copy of the draft and returns it, or shows one warning and returns
// nothing at the first failed check. It leaves draft_ as it is; save() stores the result there
// once saving has worked.
std::optional<PrinterSettings> PrinterSettingsScreen::validatedDraftFromForm() {
    const AppLocalizations& t = textsFor(this);
    const PrinterSettings d = draft_.value_or(kDefaultPrinterSettings);
    const QString ip = ipField_->text().trimmed();
    // The form of the address is checked for every connection type, since it is stored whichever
    // one is chosen. With Bluetooth selected, 192.168 is still refused, while an empty field
    // passes.
    if (!ip.isEmpty() && !isValidIpv4(ip)) {
        AppSnackBar::warning(this, container_, t.enterValidIpv4());
        return std::nullopt;
    }
    bool ok = false;
    int iface = usbInterfaceText_.toInt(&ok);
    // Text that is not a number keeps the interface number the draft already has.
    if (!ok) iface = d.usbInterfaceNumber;
    // An empty address got through the first check and is refused only here, where the network
    // connection needs one.
    if (d.connectionType == PrinterConnectionType::network && ip.isEmpty()) {
        AppSnackBar::warning(this, container_, t.enterValidPrinterIp());
        return std::nullopt;
    }
    if (d.connectionType == PrinterConnectionType::bluetooth && blank(d.bluetoothAddress)) {
        AppSnackBar::warning(this, container_, t.selectBluetoothPrinterBeforeSaving());
        return std::nullopt;
    }
    if (d.connectionType == PrinterConnectionType::usb && blank(d.usbDeviceId)) {
        AppSnackBar::warning(this, container_, t.selectUsbPrinterBeforeSaving());
        return std::nullopt;
    }
    PrinterSettings::Changes c;
    // A field left unset in Changes means no change, so removing the stored address takes a flag
    // of its own.
    if (ip.isEmpty())
        c.clearNetworkIpAddress = true;
    else
        c.networkIpAddress = ip;
    c.usbInterfaceNumber = iface;
    return d.copyWith(c);
}

void PrinterSettingsScreen::save() {
    if (isBusy()) return;
    const std::optional<PrinterSettings> validated = validatedDraftFromForm();
    if (!validated) return;
    // Raised and shown before the work starts, so that the controls are disabled while the save is
    // running.
    saving_ = true;
    rebuild();
    const QFuture<void> saved = futureOf([&] {
        return notifierOf(container_, printerSettingsProvider).applyPrinterSettings(*validated);
    });
    // The callback runs after this function has returned, so it captures a copy and not the local
    // optional.
    const PrinterSettings value = *validated;
    whenFinished<void>(saved, this, [this, value](QFuture<void> f) {
        const AppLocalizations& t = textsFor(this);
        try {
            // The future has already finished, so this does not block. It is called because it
            // rethrows an exception stored in the future, which leads to the catch below.
            f.waitForFinished();
            // Takes over the saved value, so the draft now also holds the trimmed address and the
            // parsed interface number.
            draft_ = value;
            AppSnackBar::success(this, container_, t.printerSettingsSaved());
        } catch (...) {
            AppSnackBar::error(this, container_,
                               t.couldNotSavePrinterSettings(loggedUserFacingErrorText(
                                   std::current_exception(),
                                   QStringLiteral("Printer settings could not be saved"))));
        }
        // Reached after success and failure alike, because the catch takes every exception;
        // otherwise the screen would stay in its saving state.
        saving_ = false;
        rebuild();
    });
}

ReceiptData PrinterSettingsScreen::buildPrinterTestReceipt() const {
    const AppLocalizations& t = textsFor(this);
    ReceiptData r;
    // The callback itself may be empty, and calling an empty std::function throws, so it is tested
    // first.
    const std::optional<BusinessEntity> current =
        currentBusiness_ ? currentBusiness_() : std::nullopt;
    if (current) {
        r.business = ReceiptFormatter::businessOf(*current);
    } else {
        BusinessEntity b = newBusiness(t.printerTestStore(), container_.read(clockProvider)->now());
        b.id = QStringLiteral("test-business");
        r.business = ReceiptFormatter::businessOf(b);
    }
    r.saleNumber = QStringLiteral("TEST-PRINT");
    r.dateTime = container_.read(clockProvider)->now();
    // The one line uses 1 for each of its numbers, in agreement with the subtotal and total of 1
    // below.
    r.lines = {{t.printerTestItem(), 1, 1, 1}};
    r.subtotal = 1;
    r.total = 1;
    r.paymentMethod = t.cash();
    r.labels = ReceiptFormatter::localizedLabels(t, container_.read(appConfigProvider));
    return r;
}

void PrinterSettingsScreen::testPrintSelectedPrinter() {
    if (isBusy()) return;
    const std::optional<PrinterSettings> validated = validatedDraftFromForm();
    if (!validated) return;
    testing_ = true;
    rebuild();
    // The callback ignores the result and only ends the testing state, so any message about the
    // outcome has to come from the print call.
    whenFinished<ReceiptPrintResult>(printReceiptWithSelectedPrinterOrNotify(
                                         this, container_, buildPrinterTestReceipt(), *validated),
                                     this, [this](QFuture<ReceiptPrintResult>) {
                                         testing_ = false;
                                         rebuild();
                                     });
}

// Each way out of the two pickers has to end here while the screen exists, whether a printer was
// chosen, the sheet was closed or an error came up. A path that skips it leaves picking_ set.
void PrinterSettingsScreen::endPicking() {
    picking_ = false;
    rebuild();
}

// Runs as a chain of callbacks defined in reverse order: the permission check at the end leads to
// list, which loads the paired devices and passes them to choose, which opens the sheet. The
// sheet's callback puts the pick into the draft, and it is stored only by a later save.
void PrinterSettingsScreen::pickBluetoothPrinter() {
    if (isBusy()) return;
    picking_ = true;
    rebuild();
    BluetoothPrinterTransport* bt = container_.read(printEnvironmentProvider).transports->bluetooth;
    // The answers may arrive after the screen has been destroyed. The QPointer is null by then,
    // and each callback tests it before using the screen.
    QPointer<PrinterSettingsScreen> self(this);

    // Uses self without testing it, so it may be called only straight after a check, as list does.
    auto choose = [self](const QList<BluetoothPrinterDevice>& devices) {
        QList<PrinterChoiceSheet::Entry> entries;
        for (const auto& d : devices)
            entries.append({d.name.trimmed().isEmpty() ? d.address : d.name, d.address, true, false,
                            AppIcon::print});
        // Rows and devices have the same order, so the reported index fits the captured copy of
        // the list. An index of -1 changes nothing and only ends the picking.
        auto* sheet = new PrinterChoiceSheet(
            self, self->container_.read(appThemeProvider), entries, [self, devices](int index) {
                if (!self) return;
                if (index >= 0) {
                    const BluetoothPrinterDevice& d = devices[index];
                    PrinterSettings::Changes c;
                    c.bluetoothAddress = d.address;
                    // The same fallback as for the row title, so a device without a name appears
                    // under its address in both places.
                    c.bluetoothName = d.name.trimmed().isEmpty() ? d.address : d.name;
                    self->setDraft(c);
                    AppSnackBar::success(self, self->container_,
                                         textsFor(self).bluetoothPrinterSelectedSaveToApply());
                }
                self->endPicking();
            });
        sheet->open();
    };
    auto list = [self, bt, choose] {
        if (!self) return;
        const AppLocalizations& t = textsFor(self);
        if (!bt->isBluetoothOn()) {
            AppSnackBar::warning(self, self->container_, t.enableBluetoothFirst());
            return self->endPicking();
        }
        bt->pairedDevices([self, choose](QList<BluetoothPrinterDevice> devices, QString error) {
            if (!self) return;
            const AppLocalizations& t = textsFor(self);
            if (!error.isEmpty()) {
                AppSnackBar::error(self, self->container_, t.couldNotLoadBluetoothPrinters(error));
                return self->endPicking();
            }
            if (devices.isEmpty()) {
                AppSnackBar::warning(self, self->container_, t.noPairedBluetoothDevices());
                return self->endPicking();
            }
            choose(devices);
        });
    };
    if (bt->isPermissionGranted()) return list();
    // Asking for the paired devices is what brings up the system's permission request.
    bt->pairedDevices([self, bt, list](QList<BluetoothPrinterDevice>, QString) {
        if (!self) return;
        // The devices and error from this first request are dropped and only the permission
        // counts; list() then asks for the devices again.
        if (!bt->isPermissionGranted()) {
            AppSnackBar::warning(self, self->container_,
                                 textsFor(self).bluetoothPermissionRequired());
            return self->endPicking();
        }
        list();
    });
}

// Lists the installed printers synchronously and offers them in the sheet. Like the Bluetooth
// picker, it changes only the draft.
void PrinterSettingsScreen::pickUsbPrinter() {
    if (isBusy()) return;
    picking_ = true;
    rebuild();
    const AppLocalizations& t = textsFor(this);
    ReceiptPrintService* service = container_.read(printEnvironmentProvider).printService;
    try {
        if (!service->canListPrinters()) {
            AppSnackBar::warning(this, container_, t.usbPrintersSupportedPlatforms());
            return endPicking();
        }
        QList<InstalledPrinter> printers = service->listPrinters();
        // Puts the default printer first and sorts the rest by name without regard to case: b, A
        // and a default c become c, A, b. Being stable, the sort keeps printers whose names differ
        // only in case in the order they were listed.
        std::stable_sort(printers.begin(), printers.end(),
                         [](const InstalledPrinter& a, const InstalledPrinter& b) {
                             if (a.isDefault != b.isDefault) return a.isDefault;
                             return a.name.toLower() < b.name.toLower();
                         });
        if (printers.isEmpty()) {
            AppSnackBar::warning(this, container_, t.noUsbPrintersDetected());
            return endPicking();
        }
        QList<PrinterChoiceSheet::Entry> entries;
        for (const InstalledPrinter& p : printers) {
            QStringList details;
            // Empty parts are left out, so a printer with a model but no location shows no
            // trailing separator.
            for (const QString& part : {p.model.trimmed(), p.location.trimmed()})
                if (!part.isEmpty()) details << part;
            // A printer that is not available is still listed, but its row is dimmed and cannot be
            // picked.
            entries.append({p.name, details.join(QStringLiteral(" · ")), p.isAvailable, p.isDefault,
                            p.isDefault ? AppIcon::print : AppIcon::printOutlined});
        }
        QPointer<PrinterSettingsScreen> self(this);
        // The callback captures the printers after sorting, which is what makes its index match
        // the rows.
        auto* sheet = new PrinterChoiceSheet(
            this, container_.read(appThemeProvider), entries, [self, printers](int index) {
                if (!self) return;
                if (index >= 0) {
                    PrinterSettings::Changes c;
                    // Stores an id derived from the URL; rebuild() goes the other way to show the
                    // URL in the subtitle.
                    c.usbDeviceId = systemUsbPrinterId(printers[index].url);
                    c.usbDeviceName = printers[index].name;
                    self->setDraft(c);
                    AppSnackBar::success(self, self->container_,
                                         textsFor(self).usbPrinterSelectedSaveToApply());
                }
                self->endPicking();
            });
        // open() returns at once, so picking_ stays set until the sheet's callback runs. That
        // callback runs later, outside this try block; the catch below covers only listing the
        // printers and setting up the sheet.
        sheet->open();
    } catch (...) {
        AppSnackBar::error(
            this, container_,
            t.couldNotLoadUsbPrinters(loggedUserFacingErrorText(
                std::current_exception(), QStringLiteral("USB printers could not be listed"))));
        endPicking();
    }
}
