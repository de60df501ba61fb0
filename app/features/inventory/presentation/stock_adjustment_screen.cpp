/*
 * Builds the screen that adds stock to selected products or removes it, as a gate around a form.
 * StockAdjustmentScreen chooses between a no-business notice, a no-permission notice and a
 * NewStockAdjustmentPage, which it replaces when the business to show changes. On that page the
 * selection, quantities, direction, reason and note live in StockAdjustmentForm: widgets write
 * into it, and its changed signal leads to refresh(), which redraws them from it. Product lists
 * from the container enter by the same route through setProducts(). The filling_ flag silences the
 * reason box and the selection list while code refills them.
 */
#include "features/inventory/presentation/stock_adjustment_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/state/listen_into.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/inventory/domain/stock_adjustment_reasons.h"
#include "features/inventory/presentation/product_picker_sheet.h"
#include "features/inventory/presentation/stock_adjustment_form.h"
#include "features/inventory/presentation/stock_adjustment_history_screen.h"
#include "features/inventory/presentation/stock_adjustment_reason_localization.h"
#include "features/inventory/presentation/stock_history_widgets.h"
#include "features/inventory/providers/stock_adjustment_repository_provider.h"
#include "features/products/providers/products_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_bar_account_slot.h"
#include "shared/app_error_host.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "shared/layout_breakpoints.h"
#include "shared/management_page.h"
#include "shared/plain_tool_tip.h"
#include "shared/pushed_page.h"
#include "shared/ui_motion.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// What a 110 px quantity field leaves its hint, beside its frame and inner margins.
constexpr int kQuantityHintRoom = 68;

QFrame* makeCard(const QString& objectName, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(objectName);
    markAsCard(card);
    return card;
}

// Checkable, but the look does not rest on the button's own toggling: refreshDirectionLook() sets
// the checked flag, icon and style from the form state.
QPushButton* makeDirectionOption(const QString& objectName, QWidget* parent) {
    auto* option = new QPushButton(parent);
    option->setObjectName(objectName);
    option->setCheckable(true);
    option->setMinimumHeight(48);
    return option;
}

}  // namespace

// Lays the row out with empty texts. The name, stock, stripe colour, hint and final field width
// come from show(), so a new row has to go through it before it is displayed.
SelectedProductRow::SelectedProductRow(const AppTheme& theme, QWidget* parent)
    : QFrame(parent), theme_(theme) {
    setObjectName(QStringLiteral("selectedProductRow"));
    markAsCard(this);
    auto* row = new QHBoxLayout(this);
    // No left, top or bottom margin, so the stripe runs along the whole edge of the card; the text
    // column brings its own 8 px above and below instead.
    row->setContentsMargins(0, 0, 6, 0);
    row->setSpacing(10);
    stripe_ = new QFrame(this);
    stripe_->setFixedWidth(4);
    row->addWidget(stripe_);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        appIcon(AppIcon::inventory, theme.colorScheme.onSurfaceVariant, 20).pixmap(20, 20));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 8, 0, 8);
    name_ = makeLabel(theme, QString(), theme.textTheme.titleSmall, this);
    name_->setObjectName(QStringLiteral("selectedProductName"));
    name_->setFont(fontOf(theme.textTheme.titleSmall, true));
    // With the Ignored policy the name's length does not count towards the row's width, so a long
    // name cannot push the quantity field and the remove button out of the form.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_->setWordWrap(true);  // a long name takes a second line rather than losing its end
    texts->addWidget(name_);
    stock_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::muted);
    stock_->setObjectName(QStringLiteral("selectedProductStock"));
    texts->addWidget(stock_);
    row->addLayout(texts, 1);
    quantity_ = new QLineEdit(this);
    quantity_->setObjectName(QStringLiteral("selectedProductQuantity"));
    quantity_->setFixedWidth(110);
    quantity_->setAlignment(Qt::AlignCenter);
    // The hint merely suggests a digit keyboard to input methods; the validator below is what
    // refuses other characters. "12" can be typed, "-5" and "2.5" cannot, and an empty field is
    // accepted because the pattern also matches no digits at all.
    quantity_->setInputMethodHints(Qt::ImhDigitsOnly);
    quantity_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), quantity_));
    row->addWidget(quantity_);
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("selectedProductRemove"));
    remove->setAutoRaise(true);
    remove->setIcon(appIcon(AppIcon::close, theme.colorScheme.onSurfaceVariant, 18));
    // The row only announces the wish. The page deselects the product in the form state, and
    // refreshForm() then takes the row away.
    connect(remove, &QToolButton::clicked, this, [this] { emit removeRequested(); });
    row->addWidget(remove);
}

// Shares its name with QWidget::show() but does not make the row visible; refreshForm() calls
// setVisible(true) separately. The typed quantity is left alone, so the method can run on each
// refresh without disturbing an edit.
void SelectedProductRow::show(const ProductEntity& product, bool adding) {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme& scheme = theme_.colorScheme;
    stripe_->setStyleSheet(
        QStringLiteral("background: %1;").arg((adding ? scheme.primary : scheme.error).name()));
    name_->setText(product.name);
    name_->setToolTip(plainToolTip(product.name));
    stock_->setText(t.currentStock(product.stockQty));
    quantity_->setPlaceholderText(t.quantityUnitsLabel());
    // At least 110 px, wider when the hint needs it ("How many?" must not read "How m...").
    const int frame = 110 - kQuantityHintRoom;
    quantity_->ensurePolished();  // measured in the font the style sheet gives it
    // The allowance for frame and margins is 110 - 68 = 42 px. A hint of 60 px gives max(110, 102)
    // = 110, one of 90 px gives max(110, 132) = 132.
    quantity_->setFixedWidth(
        std::max(110, quantity_->fontMetrics().horizontalAdvance(t.quantityUnitsLabel()) + frame));
    quantity_->setToolTip(t.quantityUnitsLabel());
    // No member holds this button, so it is found by the object name set in the constructor.
    // Changing the name in one place only would leave a null pointer here.
    findChild<QToolButton*>(QStringLiteral("selectedProductRemove"))->setToolTip(t.remove());
}

// Both getters read the labels back, so they are empty until show() has run and afterwards give
// the text as displayed, the stock already translated.
QString SelectedProductRow::productName() const { return name_->text(); }
QString SelectedProductRow::stockText() const { return stock_->text(); }

// The order of the steps matters: both cards are built before the form's signals are connected,
// because refresh() touches widgets from each of them, and the product list is handed over last,
// when labels and layout are in place.
NewStockAdjustmentPage::NewStockAdjustmentPage(ProviderContainer& container, QString businessId,
                                               std::optional<QString> preselected, QWidget* parent,
                                               StockHistoryScreenFactory historyScreen)
    : QWidget(parent),
      container_(container),
      state_(new StockAdjustmentForm(std::move(businessId),
                                     container.read(stockAdjustmentRepositoryProvider), this)) {
    setObjectName(QStringLiteral("newStockAdjustmentPage"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    modes_ = new QStackedWidget(this);
    root->addWidget(modes_);
    loading_ = makeLoadingPage(theme.colorScheme, modes_);
    modes_->addWidget(loading_);
    errorHost_ = new AppErrorHost(modes_);
    modes_->addWidget(errorHost_);
    form_ = new QWidget(modes_);
    panes_ = new QHBoxLayout(form_);
    panes_->setSpacing(16);
    modes_->addWidget(form_);

    buildSelectionCard(theme);
    buildFormCard(theme, std::move(historyScreen));

    // Selected before changed is connected, so this step starts no refresh; the row for the
    // product appears with the first refresh that has a product list.
    if (preselected) state_->select(*preselected, true);
    connect(state_, &StockAdjustmentForm::changed, this, &NewStockAdjustmentPage::refresh);
    // The form state checks the input and names the first obstacle; the page only chooses the
    // words. The last branch covers the remaining refusal, an unusable quantity.
    connect(state_, &StockAdjustmentForm::refused, this,
            [this](StockAdjustmentForm::Refusal refusal) {
                const AppLocalizations& t = textsFor(this);
                AppSnackBar::warning(
                    this, container_,
                    refusal == StockAdjustmentForm::Refusal::noProduct  ? t.selectProduct()
                    : refusal == StockAdjustmentForm::Refusal::noReason ? t.selectReason()
                                                                        : t.enterValidQuantity());
            });
    connect(state_, &StockAdjustmentForm::applied, this, [this] {
        if (!isMounted(this)) return;
        // The note travels one way, from the editor to the form state, so nothing else empties the
        // editor after a successful adjustment. Clearing it also sends the empty text to setNote()
        // through textChanged.
        note_->clear();
        AppSnackBar::success(this, container_, textsFor(this).stockUpdated());
    });
    connect(state_, &StockAdjustmentForm::failed, this, &NewStockAdjustmentPage::showFailure);
    const auto& provider = productsForBusinessProvider(state_->businessId());
    // listenInto() keeps products_ current, and the callback passes each update on to the form
    // state, which works out what is offered.
    productsSubscription_ =
        listenInto(container_, provider, products_, [this] { state_->setProducts(products_); });
    // Two steps, because retranslate() writes only the fixed captions. Reason names, counts and
    // the submit text depend on the form state and are rewritten by refresh().
    onLanguageChanged(this, [this] {
        retranslate();
        refresh();
    });
    retranslate();
    // Sets margins and the selection card's visibility now instead of waiting for the first resize
    // event.
    relayout();
    // The list as the container holds it now (a list already loaded sends no change).
    state_->setProducts(products_);
}

// Builds the checklist pane of the wide layout. It edits the same selection as the picker sheet
// and the product rows, and relayout() hides it in windows narrower than kWide.
void NewStockAdjustmentPage::buildSelectionCard(const AppTheme& theme) {
    selectionCard_ = makeCard(QStringLiteral("stockSelectionCard"), form_);
    auto* selection = new QVBoxLayout(selectionCard_);
    selection->setContentsMargins(12, 12, 12, 12);
    auto* selectionHeader = new QHBoxLayout;
    auto* checklist = new QLabel(selectionCard_);
    checklist->setPixmap(appIcon(AppIcon::checklist, theme.colorScheme.primary, 22).pixmap(22, 22));
    selectionHeader->addWidget(checklist);
    auto* selectionTexts = new QVBoxLayout;
    selectionTitle_ = makeLabel(theme, QString(), theme.textTheme.titleSmall, selectionCard_);
    selectionTitle_->setFont(fontOf(theme.textTheme.titleSmall, true));
    selectionTexts->addWidget(selectionTitle_);
    selectionCount_ =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, selectionCard_, Tone::muted);
    selectionCount_->setObjectName(QStringLiteral("stockSelectionCount"));
    selectionTexts->addWidget(selectionCount_);
    selectionHeader->addLayout(selectionTexts, 1);
    selectionBadge_ = makeLabel(theme, QString(), theme.textTheme.labelMedium, selectionCard_);
    selectionBadge_->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: "
                       "10px; padding: 2px 8px;")
            .arg(theme.colorScheme.primary.name(), theme.colorScheme.onPrimary.name()));
    selectionHeader->addWidget(selectionBadge_);
    selection->addLayout(selectionHeader);
    search_ = new QLineEdit(selectionCard_);
    search_->setObjectName(QStringLiteral("stockSelectionSearch"));
    search_->addAction(appIcon(AppIcon::search, theme.colorScheme.onSurfaceVariant, 18),
                       QLineEdit::LeadingPosition);
    // Typing refilters the view alone. Ticks are read from the form state on every refill, so a
    // product hidden by the search stays selected.
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshSelectionCard(); });
    selection->addWidget(search_);
    selectionList_ = new QListWidget(selectionCard_);
    selectionList_->setObjectName(QStringLiteral("stockSelectionList"));
    // In the card look of the panels around it, not a plain sunken list.
    markAsCard(selectionList_);
    // A long name wraps within the card rather than scrolling the list sideways.
    selectionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    selectionList_->setWordWrap(true);
    selectionList_->setTextElideMode(Qt::ElideRight);
    connect(selectionList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged also fires for changes made by code. Without this check the setCheckState()
        // calls in refreshSelectionCard() would be taken for ticks by the user.
        if (filling_) return;
        // The id and the tick are copied out now, because the item may have been deleted by a
        // refill by the time the queued call runs.
        const QString id = item->data(Qt::UserRole).toString();
        const bool ticked = item->checkState() == Qt::Checked;
        // The list is refilled by the change; let the view finish with this item first.
        QMetaObject::invokeMethod(
            this, [this, id, ticked] { state_->select(id, ticked); }, Qt::QueuedConnection);
    });
    selection->addWidget(selectionList_, 1);
    noMatch_ = makeLabel(theme, QString(), theme.textTheme.bodyMedium, selectionCard_, Tone::muted);
    noMatch_->setAlignment(Qt::AlignCenter);
    selection->addWidget(noMatch_, 1);
    // The stretch factors 11 here and 13 for the form share the width: 960 px split into 440 and
    // 520. With this card hidden the form takes the whole width.
    panes_->addWidget(selectionCard_, 11);
}

// Puts the form into a scroll area and fills it from top to bottom; the order of the build calls
// below is the order on screen.
void NewStockAdjustmentPage::buildFormCard(const AppTheme& theme,
                                           StockHistoryScreenFactory historyScreen) {
    formScroll_ = new QScrollArea(form_);
    // Lets the card follow the width of the viewport. Sideways scrolling is switched off, so
    // content that cannot shrink to that width would be cut off.
    formScroll_->setWidgetResizable(true);
    formScroll_->setFrameShape(QFrame::NoFrame);
    formScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFrame* card = makeCard(QStringLiteral("stockAdjustmentFormCard"), formScroll_);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    buildFormHeader(theme, card, column, std::move(historyScreen));
    buildDirectionChoice(theme, card, column);
    buildProductChoice(theme, card, column);
    buildReasonAndNote(theme, card, column);
    submit_ = new BusyButton(theme.colorScheme, card, 20);
    submit_->setObjectName(QStringLiteral("stockSubmitButton"));
    submit_->setMinimumHeight(48);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(submit_);
    // Takes up the spare height, so the controls stay together at the top when the pane is taller
    // than they are.
    column->addStretch(1);
    formScroll_->setWidget(card);
    panes_->addWidget(formScroll_, 13);
}

void NewStockAdjustmentPage::buildFormHeader(const AppTheme& theme, QFrame* card,
                                             QVBoxLayout* column,
                                             StockHistoryScreenFactory historyScreen) {
    auto* header = new QHBoxLayout;
    auto* headerTexts = new QVBoxLayout;
    heading_ = makeLabel(theme, QString(), theme.textTheme.titleMedium, card);
    heading_->setFont(fontOf(theme.textTheme.titleMedium, true));
    headerTexts->addWidget(heading_);
    description_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, card, Tone::muted);
    description_->setWordWrap(true);
    headerTexts->addWidget(description_);
    header->addLayout(headerTexts, 1);
    historyButton_ = new QPushButton(card);
    historyButton_->setObjectName(QStringLiteral("stockViewHistoryButton"));
    setButtonVariant(historyButton_, AppButtonVariant::text);
    historyButton_->setIcon(appIcon(AppIcon::history, theme.colorScheme.primary, 18));
    // An empty factory means the standard history screen. The lambda below keeps its own copy,
    // since this parameter is gone once the method returns.
    if (!historyScreen) historyScreen = createStockAdjustmentHistoryScreen;
    // Each press creates a new history screen without a parent and leaves it to pushPage() to
    // place it.
    connect(historyButton_, &QPushButton::clicked, this,
            [this, historyScreen] { pushPage(this, historyScreen(container_, nullptr)); });
    header->addWidget(historyButton_, 0, Qt::AlignTop);
    column->addLayout(header);
}

void NewStockAdjustmentPage::buildDirectionChoice(const AppTheme& theme, QFrame* card,
                                                  QVBoxLayout* column) {
    directionCaption_ = new StockSectionLabel(theme, card);
    column->addWidget(directionCaption_);
    auto* directionRow = new QHBoxLayout;
    addOption_ = makeDirectionOption(QStringLiteral("stockAddOption"), card);
    removeOption_ = makeDirectionOption(QStringLiteral("stockRemoveOption"), card);
    connect(addOption_, &QPushButton::clicked, this, [this] { setAdding(true); });
    connect(removeOption_, &QPushButton::clicked, this, [this] { setAdding(false); });
    // Slot 0 belongs to adding and slot 1 to removing, a mapping repeated in
    // refreshDirectionLook() and refreshForm(). The callback ignores the value it is passed
    // because refreshDirectionLook() asks the blend for shown() itself.
    for (const bool adding : {true, false}) {
        directionLooks_[adding ? 0 : 1] = new LookBlend(
            adding ? addOption_ : removeOption_, kDirectionMilliseconds,
            [this, adding](double) { refreshDirectionLook(adding); }, QEasingCurve::Linear);
    }
    directionRow->addWidget(addOption_, 1);
    directionRow->addWidget(removeOption_, 1);
    column->addLayout(directionRow);
}

void NewStockAdjustmentPage::buildProductChoice(const AppTheme& theme, QFrame* card,
                                                QVBoxLayout* column) {
    productCaption_ = new StockSectionLabel(theme, card);
    column->addWidget(productCaption_);
    auto* productRow = new QHBoxLayout;
    productButton_ = new QPushButton(card);
    productButton_->setObjectName(QStringLiteral("stockProductButton"));
    setButtonVariant(productButton_, AppButtonVariant::tonal);
    productButton_->setIcon(appIcon(AppIcon::checklist, theme.colorScheme.onSecondaryContainer));
    connect(productButton_, &QPushButton::clicked, this, [this] { openProductPicker(); });
    productRow->addWidget(productButton_, 1);
    clear_ = new QPushButton(card);
    clear_->setObjectName(QStringLiteral("stockClearSelection"));
    setButtonVariant(clear_, AppButtonVariant::outlined);
    connect(clear_, &QPushButton::clicked, this, [this] { clearSelectedProducts(); });
    productRow->addWidget(clear_);
    column->addLayout(productRow);
    // Takes the place of the product rows while none of them is displayed; refreshForm() switches
    // it.
    placeholder_ = makeCard(QStringLiteral("stockSelectionPlaceholder"), card);
    auto* placeholderRow = new QHBoxLayout(placeholder_);
    auto* addBox = new QLabel(placeholder_);
    addBox->setPixmap(appIcon(AppIcon::addBox, theme.colorScheme.outline, 22).pixmap(22, 22));
    placeholderRow->addWidget(addBox);
    placeholderText_ =
        makeLabel(theme, QString(), theme.textTheme.bodyMedium, placeholder_, Tone::muted);
    placeholderRow->addWidget(placeholderText_, 1);
    column->addWidget(placeholder_);
    // Stays empty here: refreshForm() takes the rows out and puts them back in order on each pass,
    // and shownRows() reads that order.
    rowsColumn_ = new QVBoxLayout;
    rowsColumn_->setSpacing(8);
    column->addLayout(rowsColumn_);
}

void NewStockAdjustmentPage::buildReasonAndNote(const AppTheme& theme, QFrame* card,
                                                QVBoxLayout* column) {
    reasonCaption_ = new StockSectionLabel(theme, card);
    column->addWidget(reasonCaption_);
    reasonBox_ = new QComboBox(card);
    reasonBox_->setObjectName(QStringLiteral("stockReasonBox"));
    connect(reasonBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means that nothing is chosen, which is no input to store. The item's data
        // carries the reason code while its text is the translation, so the stored reason does not
        // depend on the language.
        if (filling_ || index < 0) return;
        // A changed signal from setReason() would run refreshForm(), which clears and refills this
        // very box while it is still reporting the choice.
        const QSignalBlocker quiet(state_);  // the box shows the choice already
        state_->setReason(reasonBox_->itemData(index).toString());
    });
    column->addWidget(reasonBox_);
    noteCaption_ = new StockSectionLabel(theme, card);
    column->addWidget(noteCaption_);
    note_ = new QPlainTextEdit(card);
    note_->setObjectName(QStringLiteral("stockNoteField"));
    note_->setFixedHeight(72);  // two lines
    connect(note_, &QPlainTextEdit::textChanged, this,
            [this] { state_->setNote(note_->toPlainText()); });
    column->addWidget(note_);
}

// Writes the captions that depend on the language alone. A text that also depends on the
// selection, the direction or the products belongs in refreshForm() or refreshSelectionCard(),
// which run far more often.
void NewStockAdjustmentPage::retranslate() {
    const AppLocalizations& t = textsFor(this);
    selectionTitle_->setText(t.product());
    search_->setPlaceholderText(t.product() + QStringLiteral("..."));
    noMatch_->setText(t.noProductsMatchSearch());
    heading_->setText(t.adjustInventory());
    description_->setText(t.adjustInventoryDescription());
    historyButton_->setText(t.viewAdjustmentHistory());
    directionCaption_->setText(t.direction());
    addOption_->setText(t.addStock());
    removeOption_->setText(t.removeStock());
    productCaption_->setText(t.selectProduct());
    clear_->setText(t.clear());
    placeholderText_->setText(t.selectProduct());
    reasonCaption_->setText(t.reason());
    reasonBox_->setPlaceholderText(t.select());
    noteCaption_->setText(t.noteOptional());
    note_->setPlaceholderText(t.optionalNoteAboutThisAdjustment());
}

QString NewStockAdjustmentPage::mode() const {
    if (modes_->currentWidget() == loading_) return QStringLiteral("loading");
    if (modes_->currentWidget() == errorHost_) return QStringLiteral("error");
    return QStringLiteral("form");
}

// These accessors, down to clearSelectedProducts(), pass straight through to the form state. A
// call from outside therefore takes the same route as a click, and the widgets follow through the
// changed signal.
bool NewStockAdjustmentPage::isAdding() const { return state_->isAdding(); }
void NewStockAdjustmentPage::setAdding(bool adding) { state_->setAdding(adding); }
QStringList NewStockAdjustmentPage::reasonOptions() const { return state_->reasonOptions(); }
const std::optional<QString>& NewStockAdjustmentPage::reason() const { return state_->reason(); }
void NewStockAdjustmentPage::setReason(std::optional<QString> code) {
    state_->setReason(std::move(code));
}
const QStringList& NewStockAdjustmentPage::selectedIds() const { return state_->selectedIds(); }
bool NewStockAdjustmentPage::isBusy() const { return state_->isBusy(); }

void NewStockAdjustmentPage::selectProduct(const QString& productId, bool selected) {
    state_->select(productId, selected);
}

void NewStockAdjustmentPage::removeSelectedProduct(const QString& productId) {
    state_->select(productId, false);
}

void NewStockAdjustmentPage::clearSelectedProducts() { state_->clearSelection(); }

// Returns the quantity field of a selected product, building its row on first use, and nullptr
// when the product is not selected. It works before refreshForm() has laid the row out, since a
// new row starts hidden with the page as its parent.
QLineEdit* NewStockAdjustmentPage::quantityField(const QString& productId) {
    if (!state_->selectedIds().contains(productId)) return nullptr;
    // The reference points into rows_, so assigning to row below stores the new widget. A missing
    // key gets an empty slot here, which is why unselected ids are turned away first.
    SelectedProductRow*& row = rows_[productId];
    if (row == nullptr) {
        row = new SelectedProductRow(container_.read(appThemeProvider), this);
        row->hide();
        // Filled before textChanged is connected, so the stored quantity is not sent back to the
        // form state as if it had been typed.
        row->quantityField()->setText(state_->quantity(productId));
        connect(row->quantityField(), &QLineEdit::textChanged, this,
                [this, productId](const QString& text) { state_->setQuantity(productId, text); });
        // Deselecting leads refreshForm() to hide this row and schedule its deletion. The queued
        // call lets the row finish handling its click first.
        connect(row, &SelectedProductRow::removeRequested, this, [this, productId] {
            QMetaObject::invokeMethod(
                this, [this, productId] { state_->select(productId, false); },
                Qt::QueuedConnection);
        });
    }
    return row->quantityField();
}

// Lists the rows in layout order, which is the order on screen. isHidden() looks at the row's own
// flag alone, so the rows count even while the page itself is not being displayed.
QList<SelectedProductRow*> NewStockAdjustmentPage::shownRows() const {
    QList<SelectedProductRow*> out;
    for (int i = 0; i < rowsColumn_->count(); ++i)
        if (auto* row = qobject_cast<SelectedProductRow*>(rowsColumn_->itemAt(i)->widget()))
            if (!row->isHidden()) out << row;
    return out;
}

ProductPickerSheet* NewStockAdjustmentPage::openProductPicker() {
    // While a sheet is present, asking again returns that one, so two sheets cannot hold competing
    // selections.
    if (picker_) return picker_;
    auto* sheet = new ProductPickerSheet(container_.read(appThemeProvider), state_->offered(),
                                         state_->selectedIds(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = sheet;
    // However the sheet closes, its ticks become the selection.
    connect(sheet, &QDialog::finished, this,
            [this, sheet] { state_->setSelection(sheet->pendingSelection()); });
    // open() returns at once, so the caller gets the sheet while it is still showing; the
    // selection arrives later through finished. The sheet works on the offered products and the
    // selection as they were at this moment.
    sheet->open();
    return sheet;
}

// A product list, once there, takes precedence: the form stays up whatever hasError() says.
// Without a list the page shows the error if there is one and the loading page otherwise.
void NewStockAdjustmentPage::refresh() {
    const AppLocalizations& t = textsFor(this);
    if (!products_.hasValue()) {
        if (!products_.hasError()) {
            modes_->setCurrentWidget(loading_);
            return;
        }
        const QString businessId = state_->businessId();
        // The retry action invalidates the product provider of this business only, and the outcome
        // comes back through the subscription made in the constructor.
        errorHost_->showError(
            container_.read(appThemeProvider),
            t.couldNotLoadProducts(userFacingErrorText(products_.error())),
            [this, businessId] { container_.invalidate(productsForBusinessProvider(businessId)); },
            QStringLiteral("stockProductsError"));
        modes_->setCurrentWidget(errorHost_);
        return;
    }
    modes_->setCurrentWidget(form_);
    refreshForm();
}

// Draws one option from two sources: the form state decides the check mark, icon, border width and
// weight, while the blend's position decides the colours. It therefore has to run for every step
// of the blend.
void NewStockAdjustmentPage::refreshDirectionLook(bool adding) {
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    QPushButton* option = adding ? addOption_ : removeOption_;
    const double shown = directionLooks_[adding ? 0 : 1]->shown();
    const bool chosen = state_->isAdding() == adding;
    const QColor color = adding ? scheme.primary : scheme.error;
    option->setChecked(chosen);
    option->setIcon(appIcon(
        chosen ? AppIcon::checkCircle : (adding ? AppIcon::addCircle : AppIcon::removeCircle),
        color, 20));
    // The border's width and the weight change at once and only the colours blend; the
    // thinner border's margin makes up its width, so the two options keep their sizes. A narrow
    // side padding: two options share the form's width, and "Bestand hinzufügen" must fit half of
    // it.
    const QColor ground = adding ? scheme.primaryContainer : scheme.errorContainer;
    // The same colour with no opacity, so the background fades in without passing through another
    // hue.
    QColor clear = ground;
    clear.setAlphaF(0);
    // Each arg() call fills the lowest-numbered markers still open, so the margin, %6, has to come
    // last although it stands early in the text. Border and margin add up to 2 px either way: 2 +
    // 0 when chosen, 1 + 1 when not. HexArgb keeps the opacity that a plain name() would drop.
    option->setStyleSheet(
        QStringLiteral("QPushButton { border: %1px solid %2; margin: %6px; border-radius: 12px; "
                       "padding: 0 8px; background: %3; color: %4; font-weight: %5; }")
            .arg(chosen ? 2 : 1)
            .arg(blendedColor(scheme.outlineVariant, color, shown).name(QColor::HexArgb),
                 blendedColor(clear, ground, shown).name(QColor::HexArgb),
                 blendedColor(scheme.onSurface, color, shown).name(QColor::HexArgb),
                 chosen ? QStringLiteral("700") : QStringLiteral("400"))
            .arg(chosen ? 0 : 1));
}

// Brings every form control in line with the form state. It can run at any time, also in the
// middle of typing, because existing rows keep their widgets and the quantity text in them.
void NewStockAdjustmentPage::refreshForm() {
    if (!products_.hasValue()) return;
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme scheme = container_.read(appThemeProvider).colorScheme;
    const std::vector<ProductEntity> products = state_->offered();
    const bool any = !products.empty();
    const QStringList& selected = state_->selectedIds();
    const bool addingNow = state_->isAdding();

    // The chosen direction heads for 1 and the other for 0, so a switch fades one option in while
    // the other fades out.
    for (const bool adding : {true, false})
        directionLooks_[adding ? 0 : 1]->moveTo(addingNow == adding ? 1 : 0);

    productButton_->setText(selected.isEmpty() ? t.selectProduct()
                                               : t.productsSelected(selected.size()));
    productButton_->setEnabled(any);
    clear_->setVisible(!selected.isEmpty());

    // Rows of the selected products still offered, in name order; a product that left the
    // selection takes its row with it.
    for (auto it = rows_.begin(); it != rows_.end();) {
        // Every row leaves the layout first, kept or not, so that adding them back below sets the
        // order afresh.
        rowsColumn_->removeWidget(it.value());
        if (selected.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once, because deleteLater() acts only when control is back in the event loop
        // and the row would stay visible until then.
        it.value()->hide();
        it.value()->deleteLater();
        it = rows_.erase(it);
    }
    // Creates the rows still missing, so the lookup in rows_ below finds a widget for each
    // selected id. The returned field is not needed here.
    for (const QString& id : selected) quantityField(id);
    int shown = 0;
    // Walking the offered products rather than the selection is what sorts the rows: with A, B and
    // C offered and C ticked before A, the rows read A, C.
    for (const ProductEntity& p : products) {
        if (!selected.contains(p.id)) continue;
        SelectedProductRow* row = rows_.value(p.id);
        row->show(p, addingNow);
        // Adding a row to the layout also moves it from the page, its first parent, to the card
        // that owns the layout.
        rowsColumn_->addWidget(row);
        row->setVisible(true);
        ++shown;
    }
    // What is not in the layout now is selected but no longer offered. Its row is hidden rather
    // than deleted, so its quantity is still there if the product returns.
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        if (rowsColumn_->indexOf(it.value()) < 0) it.value()->hide();
    placeholder_->setVisible(shown == 0);

    // Clearing and refilling the box moves its current index, and without the flag the handler
    // would store those moves as the user's reason.
    filling_ = true;
    reasonBox_->clear();
    for (const QString& code : reasonOptions())
        reasonBox_->addItem(localizedStockAdjustmentReason(t, code), code);
    const std::optional<QString>& reason = state_->reason();
    // Index -1 shows the placeholder. It also results when findData() does not find the stored
    // code among the current options.
    reasonBox_->setCurrentIndex(reason ? reasonBox_->findData(*reason) : -1);
    filling_ = false;

    submit_->setIdle(t.applyAdjustment(),
                     appIcon(addingNow ? AppIcon::addCircle : AppIcon::removeCircle,
                             addingNow ? scheme.onPrimary : scheme.onError, 20));
    // An empty style sheet drops the error colours again and returns the button to its ordinary
    // look when the user switches back to adding.
    submit_->setStyleSheet(addingNow ? QString()
                                     : QStringLiteral("QPushButton { background: %1; color: %2; }")
                                           .arg(scheme.error.name(), scheme.onError.name()));
    submit_->setBusy(state_->isBusy());
    submit_->setEnabled(state_->canSubmit());
    // Last, so that the checklist shows the same selection and stock figures as the rows.
    refreshSelectionCard();
}

// Refills the checklist from the offered products, the search text and the selection. It runs on
// its own when the search text or the layout changes, and as part of refreshForm() otherwise.
void NewStockAdjustmentPage::refreshSelectionCard() {
    // The hidden card is not kept up to date in a narrow window; relayout() calls this method when
    // the window becomes wide again.
    if (!wide_ || !products_.hasValue()) return;
    const AppLocalizations& t = textsFor(this);
    const QStringList& selected = state_->selectedIds();
    selectionCount_->setText(selected.isEmpty() ? t.select().toLower()
                                                : t.itemsSelected(selected.size()));
    selectionBadge_->setText(QString::number(selected.size()));
    selectionBadge_->setVisible(!selected.isEmpty());
    // Spaces around the query and upper or lower case do not count, so " te" finds "Green Tea". An
    // empty query is contained in every name and lists everything offered.
    const QString query = search_->text().trimmed().toLower();
    filling_ = true;
    selectionList_->clear();
    for (const ProductEntity& p : state_->offered()) {
        if (!p.name.toLower().contains(query)) continue;
        auto* item = new QListWidgetItem(
            p.name + QStringLiteral("   ") + t.stockWithCount(p.stockQty), selectionList_);
        // The id travels with the item, because the visible text mixes name and stock and could
        // not be traced back to a product.
        item->setData(Qt::UserRole, p.id);
        // Checkable but neither selectable nor editable: the tick is the only state an item has,
        // and its text cannot be changed in place.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(selected.contains(p.id) ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
    // Exactly one of the list and the no-match label is visible, and that one takes the stretch of
    // the card.
    selectionList_->setVisible(selectionList_->count() > 0);
    noMatch_->setVisible(selectionList_->count() == 0);
}

// Reads the session at the moment of the press, so the adjustment goes to the staff member signed
// in then, or to none if nobody is. The outcome comes back through the form's refused, applied or
// failed signal.
void NewStockAdjustmentPage::submit() {
    const std::optional<StaffEntity> me = container_.read(authSessionProvider);
    state_->submit(me ? std::optional<QString>(me->id) : std::nullopt);
}

// Tells a complete failure from a partial one. With "Rice" and "Tea" already written, the message
// lists "Rice, Tea" beside the error; with no names it gives the error alone. The note stays in
// the editor, unlike after a success.
void NewStockAdjustmentPage::showFailure(const QStringList& writtenNames,
                                         std::exception_ptr error) {
    if (!isMounted(this)) return;
    const AppLocalizations& t = textsFor(this);
    const QString text = userFacingErrorText(error);
    AppSnackBar::error(this, container_,
                       writtenNames.isEmpty()
                           ? t.unexpectedError(text)
                           : t.stockUpdatedOnlyFor(writtenNames.join(QStringLiteral(", ")), text));
}

void NewStockAdjustmentPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Decides by the width of the window, not of the page, so the layout does not depend on what else
// shares the window. Called from the constructor and on every resize.
void NewStockAdjustmentPage::relayout() {
    const int windowWidth = window() ? window()->width() : width();
    const bool wide = windowWidth >= kWide;
    const QMargins padding = screenPadding(windowWidth);
    panes_->setContentsMargins(padding.left(), padding.top(), padding.right(), 24);
    const bool changed = wide != wide_;
    // Has to be stored before refreshSelectionCard() runs, as that method returns early while
    // wide_ is false. On the way to narrow the call therefore does nothing; on the way to wide it
    // fills the card.
    wide_ = wide;
    selectionCard_->setVisible(wide);
    if (changed) refreshSelectionCard();
}

// Creates both notices at once but leaves the form to refresh(), since a form needs a business and
// a session that may adjust stock.
StockAdjustmentScreen::StockAdjustmentScreen(ProviderContainer& container,
                                             std::optional<QString> productId, QWidget* parent,
                                             StockHistoryScreenFactory historyScreen)
    : QWidget(parent),
      container_(container),
      preselected_(std::move(productId)),
      historyScreen_(std::move(historyScreen)) {
    setObjectName(QStringLiteral("stockAdjustmentScreen"));
    const AppTheme theme = container_.read(appThemeProvider);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    page_ = new ManagementPage(theme, this);
    root->addWidget(page_);
    page_->addTrailing(new AppBarAccountSlot(page_));
    body_ = new QStackedWidget(page_);
    noBusiness_ =
        makeStockNoticePanel(theme, AppIcon::store, theme.colorScheme.outline, &noBusinessTitle_,
                             &noBusinessText_, QStringLiteral("stockAdjustmentNoBusiness"), body_);
    body_->addWidget(noBusiness_);
    restricted_ =
        makeStockNoticePanel(theme, AppIcon::lock, theme.colorScheme.error, &restrictedTitle_,
                             &restrictedText_, QStringLiteral("stockAdjustmentRestricted"), body_);
    body_->addWidget(restricted_);
    page_->setBody(body_);
    // The listeners ignore the values they are handed. refresh() reads session and business from
    // the container itself, so session, business and language changes share one path.
    authSubscription_ = container_.listen(authSessionProvider,
                                          [this](const std::optional<StaffEntity>*,
                                                 const std::optional<StaffEntity>&) { refresh(); });
    businessIdSubscription_ = container_.listen(
        effectiveBusinessIdProvider,
        [this](const std::optional<QString>*, const std::optional<QString>&) { refresh(); });
    onLanguageChanged(this, [this] { refresh(); });
    refresh();
}

QString StockAdjustmentScreen::mode() const {
    if (body_->currentWidget() == noBusiness_) return QStringLiteral("noBusiness");
    if (body_->currentWidget() == restricted_) return QStringLiteral("restricted");
    return QStringLiteral("form");
}

// Decides anew what to show on each change of session, business or language. Texts are rewritten
// every time, while the form is replaced only when needed, so a change of language does not lose
// what was entered.
void StockAdjustmentScreen::refresh() {
    const AppLocalizations& t = textsFor(this);
    page_->setTitle(t.stockAdjustmentTitle());
    page_->setSubtitle(t.adjustProductInventory());
    noBusinessTitle_->setText(t.noBusinessSelected());
    noBusinessText_->setText(t.selectABusinessToAdjustStock());
    restrictedTitle_->setText(t.accessRestricted());
    restrictedText_->setText(t.noPermissionAdjustStock());
    const std::optional<QString> businessId = container_.read(effectiveBusinessIdProvider);
    const bool allowed = StockAdjustmentForm::mayAdjustStock(container_.read(authSessionProvider));
    // The business to build a form for, or none. Business A with a session that may not adjust
    // stock gives none, just as a missing business does.
    const std::optional<QString> shown = businessId && allowed ? businessId : std::nullopt;
    // Moving from business A to B discards the form for A and builds one for B, and losing the
    // permission discards it without a successor. With the same business and a form in place
    // nothing is rebuilt.
    if (shown != businessId_ || (shown && !form_)) {
        if (form_) {
            body_->removeWidget(form_);
            // Deleted later rather than here, so that events still under way in the old form can
            // finish. The pointer is reset at once because the code below tests and uses it.
            form_->deleteLater();
            form_ = nullptr;
        }
        businessId_ = shown;
        if (shown) {
            form_ =
                new NewStockAdjustmentPage(container_, *shown, preselected_, body_, historyScreen_);
            body_->addWidget(form_);
        }
    }
    // A missing business is reported before a missing permission. The last branch is reached only
    // with both present, in which case the block above has made sure that form_ exists.
    if (!businessId)
        body_->setCurrentWidget(noBusiness_);
    else if (!allowed)
        body_->setCurrentWidget(restricted_);
    else
        body_->setCurrentWidget(form_);
}

// Takes the product and the history factory after the parent, unlike the constructor, which
// expects the product before it; the call below puts them in order.
QWidget* createStockAdjustmentScreen(ProviderContainer& container, QWidget* parent,
                                     std::optional<QString> productId,
                                     StockHistoryScreenFactory historyScreen) {
    return new StockAdjustmentScreen(container, std::move(productId), parent,
                                     std::move(historyScreen));
}
