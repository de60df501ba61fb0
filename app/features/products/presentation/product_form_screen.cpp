/*
 * Builds the widgets of the product form and keeps them in step with a ProductFormModel, which
 * owns the data and the rules. Typing and switching go to the model; its loaded() signal runs
 * fill() once to load the widgets, and its changed() signal runs refresh() to bring pages,
 * switches, errors and buttons up to date. Categories arrive by a separate subscription that ends
 * in refreshCategories(). The widgets are created once and stay alive, while arrange() places them
 * in one or two columns by the width of the page. Saving, picking and scanning are started here
 * and finish through the model or a guarded callback.
 */
#include "features/products/presentation/product_form_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/state/listen_into.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/categories/providers/categories_stream_provider.h"
#include "features/categories/providers/category_repository_provider.h"
#include "features/products/domain/product_form_input.h"
#include "features/products/presentation/barcode_scanner_screen.h"
#include "features/products/providers/product_repository_provider.h"
#include "features/products/providers/product_stock_journal_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_snack_bar.h"
#include "shared/app_switch.h"
#include "shared/back_arrow.h"
#include "shared/button_label.h"
#include "shared/catalogue_icons.h"
#include "shared/circular_progress_indicator.h"
#include "shared/flow_layout.h"
#include "shared/product_image_preview.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

using namespace product_form_input;

namespace {

// Compared with the width of the whole page, not of the content. At exactly 720 the two columns
// are used.
constexpr int kTwoColumnWidth = 720;

// Hands the title and the back button out through the pointers, which must not be null. The title
// starts empty and the button unconnected, because the not-found page and the form page share this
// bar and each finishes it in its own way.
QWidget* appBar(const AppTheme& theme, QWidget* parent, QLabel** title, QToolButton** back) {
    auto* bar = new QWidget(parent);
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 12, 4);
    *back = new QToolButton(bar);
    (*back)->setAutoRaise(true);
    (*back)->setToolTip(textsFor(parent).back());
    (*back)->setAccessibleName(textsFor(parent).back());
    (*back)->setObjectName(QStringLiteral("productFormBack"));
    showBackArrow(*back);
    row->addWidget(*back);
    const AppTextTheme& text = theme.textTheme;
    *title = makeLabel(theme, QString(), text.titleLarge, bar);
    (*title)->setFont(fontOf(text.titleLarge, true));
    row->addWidget(*title, 1);
    return bar;
}

}  // namespace

// The order matters: the model and the pages come first, then the category subscription, then the
// connections to the model, and start() last.
ProductFormScreen::ProductFormScreen(ProviderContainer& container, QString businessId,
                                     std::optional<QString> productId, ProductFormServices services,
                                     QWidget* parent)
    : QWidget(parent), container_(container), services_(services.withDefaults()) {
    setObjectName(QStringLiteral("productFormScreen"));
    restaurant_ = container_.read(appConfigProvider).isRestaurant();
    // The model is a child of this widget, so it goes when the form goes. The switch for the
    // restaurant flavour is read once and holds for the life of the form.
    model_ = new ProductFormModel(
        std::move(businessId), std::move(productId), restaurant_,
        {container_.read(productRepositoryProvider), container_.read(categoryRepositoryProvider),
         container_.read(productStockJournalProvider), container_.read(clockProvider)},
        this);
    const AppLocalizations& t = textsFor(parent);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    root->addWidget(pages_);

    loadingPage_ = makeLoadingPage(container_.read(appThemeProvider).colorScheme, pages_);
    loadingPage_->setObjectName(QStringLiteral("productFormLoading"));
    pages_->addWidget(loadingPage_);

    notFoundPage_ = new QWidget(pages_);
    notFoundPage_->setObjectName(QStringLiteral("productFormNotFound"));
    {
        auto* column = new QVBoxLayout(notFoundPage_);
        column->setContentsMargins(0, 0, 0, 0);
        QLabel* title = nullptr;
        QToolButton* back = nullptr;
        column->addWidget(appBar(container_.read(appThemeProvider), notFoundPage_, &title, &back));
        title->setText(t.product());
        connect(back, &QToolButton::clicked, this, &QWidget::close);
        QLabel* text = makeLabel(container_.read(appThemeProvider), t.productNotFound(),
                                 container_.read(appThemeProvider).textTheme.bodyLarge,
                                 notFoundPage_, Tone::muted);
        text->setObjectName(QStringLiteral("productFormNotFoundText"));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text, 1);
    }
    pages_->addWidget(notFoundPage_);

    formPage_ = new QWidget(pages_);
    // Builds the form even though the product may still be loading. Everything fill(), refresh()
    // and refreshCategories() touch exists from here on.
    buildForm();
    pages_->addWidget(formPage_);

    // Placed after buildForm() because the callback works on the category stack and its combo box.
    categoriesSubscription_ =
        listenInto(container_, categoriesForBusinessProvider(model_->businessId()), categories_,
                   [this] { refreshCategories(); });

    // Has to be connected before start(), which emits loaded() before it returns when the product
    // is new. Connected later, such a form would keep empty titles and button texts.
    connect(model_, &ProductFormModel::loaded, this, &ProductFormScreen::fill);
    connect(model_, &ProductFormModel::changed, this, &ProductFormScreen::refresh);
    connect(model_, &ProductFormModel::imageRefused, this,
            [this] { AppSnackBar::error(this, container_, textsFor(this).couldNotSaveImage()); });
    connect(model_, &ProductFormModel::imageFormatRefused, this, [this] {
        AppSnackBar::error(this, container_, textsFor(this).pictureFormatNotSupported());
    });
    connect(model_, &ProductFormModel::imageTooLarge, this, [this](QSize size) {
        AppSnackBar::error(this, container_,
                           textsFor(this).pictureTooLarge(size.width(), size.height()));
    });
    connect(model_, &ProductFormModel::saved, this, &QWidget::close);
    // A failed save leaves the form open with its texts, so the person can press save again. The
    // model remembers a product that was already created.
    connect(model_, &ProductFormModel::saveFailed, this, [this](std::exception_ptr error) {
        AppSnackBar::error(this, container_, textsFor(this).saveFailed(userFacingErrorText(error)));
    });
    // Shows the loading page first; an edited product stays on it until its read ends.
    refresh();
    model_->start();
}

ProductFormScreen::~ProductFormScreen() = default;

// Stacks label, input, help and error in one block, so that hiding the block hides them together.
// The input comes in without a parent or with another one and is moved into the block. content_
// must exist by then, which is why buildScroll() runs before buildFields().
ProductFormScreen::FieldBlock ProductFormScreen::makeField(const QString& label, QWidget* input,
                                                           const QString& help) {
    const AppTextTheme text = container_.read(appThemeProvider).textTheme;
    FieldBlock f;
    f.block = new QWidget(content_);
    f.input = input;
    f.helpText = help;
    auto* column = new QVBoxLayout(f.block);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(4);
    column->addWidget(
        makeLabel(container_.read(appThemeProvider), label, text.labelLarge, f.block, Tone::muted));
    input->setParent(f.block);
    input->setAccessibleName(label);
    column->addWidget(input);
    // The help label is made even for an empty text, so that fill() can give the stock field
    // another help later and setFieldError() need not test for a missing label.
    f.help =
        makeLabel(container_.read(appThemeProvider), help, text.bodySmall, f.block, Tone::muted);
    f.help->setWordWrap(true);
    f.help->setVisible(!help.isEmpty());
    column->addWidget(f.help);
    f.error = makeLabel(container_.read(appThemeProvider), QString(), text.bodySmall, f.block,
                        Tone::error);
    f.error->setObjectName(QStringLiteral("fieldError"));
    // Hidden rather than just empty, so it takes no height until a check fails; fieldError() also
    // reads this hidden state.
    f.error->hide();
    column->addWidget(f.error);
    return f;
}

// The label keeps its natural width and the divider, the one item with a stretch, takes the rest
// of the row.
QWidget* ProductFormScreen::makeHeader(const QString& title) {
    const AppTextTheme text = container_.read(appThemeProvider).textTheme;
    auto* header = new QWidget(content_);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 24, 0, 14);
    QLabel* label = makeLabel(container_.read(appThemeProvider), title.toUpper(), text.labelMedium,
                              header, Tone::primary);
    QFont font = fontOf(text.labelMedium, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
    label->setFont(font);
    label->setObjectName(QStringLiteral("productFormHeader"));
    row->addWidget(label);
    auto* line = new QFrame(header);
    markAsDivider(line);
    line->setFixedHeight(1);
    row->addWidget(line, 1, Qt::AlignVCenter);
    return header;
}

// The new switch is returned through box, while the card is the return value: the caller connects
// the one and places the other.
QFrame* ProductFormScreen::makeToggle(QCheckBox*& box, const QIcon& icon, const QColor& accent,
                                      const QString& title, const QString& description) {
    const AppTextTheme text = container_.read(appThemeProvider).textTheme;
    auto* card = new QFrame(content_);
    markAsCard(card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    auto* tile = new QLabel(card);
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icon.pixmap(22, 22));
    // The tile is the accent at 12 percent opacity. HexArgb is needed to carry that into the style
    // sheet, since the plain name() leaves the alpha out and would paint the full colour.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(withOpacity(accent, 0.12).name(QColor::HexArgb)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = makeLabel(container_.read(appThemeProvider), title, text.titleSmall, card);
    heading->setFont(fontOf(text.titleSmall, true));
    heading->setWordWrap(true);  // the 280 px column of the wide layout
    texts->addWidget(heading);
    QLabel* line = makeLabel(container_.read(appThemeProvider), description, text.bodySmall, card,
                             Tone::muted);
    line->setWordWrap(true);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    box = newAppSwitch(card);
    box->setAccessibleName(title);
    row->addWidget(box, 0, Qt::AlignVCenter);
    return card;
}

// Makes both states of the image and both states of the actions at once. refreshImage() later only
// chooses which of them to show, so nothing is rebuilt when the image changes.
QWidget* ProductFormScreen::makeImageCard() {
    const AppLocalizations& t = textsFor(this);
    const AppTheme theme = container_.read(appThemeProvider);
    auto* card = new QFrame(content_);
    card->setObjectName(QStringLiteral("productImageCard"));
    markAsCard(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    preview_ = new ProductImagePreview(theme.colorScheme, std::nullopt, 180, card);
    column->addWidget(preview_);
    imagePlaceholder_ = new QWidget(card);
    // The same 180 as given to the preview, which it replaces while there is no image.
    imagePlaceholder_->setFixedHeight(180);
    imagePlaceholder_->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                         .arg(theme.colorScheme.surfaceContainerHigh.name()));
    {
        auto* inner = new QVBoxLayout(imagePlaceholder_);
        auto* icon = new QLabel(imagePlaceholder_);
        icon->setPixmap(catalogueIcon(CatalogueIcon::image, theme.colorScheme.onSurfaceVariant, 48)
                            .pixmap(48, 48));
        icon->setAlignment(Qt::AlignCenter);
        inner->addStretch();
        inner->addWidget(icon);
        QLabel* label = makeLabel(theme, t.noImage(), theme.textTheme.bodyMedium, imagePlaceholder_,
                                  Tone::muted);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
        inner->addStretch();
    }
    column->addWidget(imagePlaceholder_);
    // Page 0 holds the buttons and page 1 the spinner. refreshImage() selects them by index, so
    // the order of the two addWidget() calls below must stay.
    imageActions_ = new QStackedWidget(card);
    auto* buttons = new QWidget(imageActions_);
    buttons->setMinimumHeight(44);
    // The three buttons keep their whole labels: in the narrow column of the wide layout they
    // go on to a second line rather than being squeezed.
    auto* row = new FlowLayout(buttons, 4);
    row->setContentsMargins(0, 4, 0, 4);
    const QColor fg = theme.colorScheme.primary;
    // Captures the row and its parent by reference, which is fine because it is used only while
    // this method runs. It returns the button so that each caller can connect it, and so the
    // remove button can be kept for hiding.
    auto addButton = [&](CatalogueIcon icon, const QString& label, const char* name,
                         const QColor& color) {
        auto* b = new QPushButton(catalogueIcon(icon, color, 18), buttonLabel(label), buttons);
        b->setObjectName(QString::fromLatin1(name));
        setButtonVariant(b, AppButtonVariant::text);
        row->addWidget(b);
        return b;
    };
    connect(addButton(CatalogueIcon::gallery, t.gallery(), "imageGallery", fg),
            &QPushButton::clicked, this, [this] { pickImage(ImagePickerSource::gallery); });
    connect(addButton(CatalogueIcon::camera, t.camera(), "imageCamera", fg), &QPushButton::clicked,
            this, [this] { pickImage(ImagePickerSource::camera); });
    removeImage_ =
        addButton(CatalogueIcon::remove, t.remove(), "imageRemove", theme.colorScheme.error);
    removeImage_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(theme.colorScheme.error.name()));
    connect(removeImage_, &QPushButton::clicked, this, &ProductFormScreen::removeImage);
    imageActions_->addWidget(buttons);
    auto* busy = new QWidget(imageActions_);
    busy->setObjectName(QStringLiteral("imageBusy"));
    (new QHBoxLayout(busy))
        ->addWidget(new CircularProgressIndicator(theme.colorScheme, 20, busy), 0, Qt::AlignCenter);
    imageActions_->addWidget(busy);
    column->addWidget(imageActions_);
    return card;
}

// The steps depend on each other: buildScroll() creates content_, which is the parent of the
// blocks, headers and cards made after it, and bindFields() and buildFieldRows() need the inputs
// and blocks from buildFields(). The app bar, the scroll area and the bottom bar share one column,
// so their order here is also their order on screen.
void ProductFormScreen::buildForm() {
    const AppLocalizations& t = textsFor(parentWidget());
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* column = new QVBoxLayout(formPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppBar(theme, column);
    buildScroll(column);
    buildFields(t, c);
    bindFields();
    buildFieldRows();
    buildCategoryRow(t, theme);
    buildHeadersAndToggles(t, c);
    imageCard_ = makeImageCard();
    buildBottomBar(column);
}

// Leaves the title and the save text empty, since whether this is an edit is known only once
// loaded() arrives; fill() sets them.
void ProductFormScreen::buildAppBar(const AppTheme& theme, QVBoxLayout* column) {
    QToolButton* back = nullptr;
    QWidget* bar = appBar(theme, formPage_, &title_, &back);
    connect(back, &QToolButton::clicked, this, &QWidget::close);
    // Index 0 is the save button and index 1 the spinner, as refresh() expects. A stack keeps the
    // width of the bar's end steady when one replaces the other.
    action_ = new QStackedWidget(bar);
    appBarSave_ = new QPushButton(bar);
    appBarSave_->setObjectName(QStringLiteral("productFormAppBarSave"));
    setButtonVariant(appBarSave_, AppButtonVariant::text);
    appBarSave_->setFont(fontOf(theme.textTheme.labelLarge, true));
    connect(appBarSave_, &QPushButton::clicked, this, &ProductFormScreen::save);
    action_->addWidget(appBarSave_);
    auto* spinnerHolder = new QWidget(action_);
    (new QHBoxLayout(spinnerHolder))
        ->addWidget(new CircularProgressIndicator(theme.colorScheme, 20, spinnerHolder), 0,
                    Qt::AlignCenter);
    action_->addWidget(spinnerHolder);
    // At least 96 px, more for a longer word ("Hinzufügen").
    action_->setMinimumWidth(96);
    // Appended after the title, whose stretch pushes it to the right end of the bar.
    bar->layout()->addWidget(action_);
    column->addWidget(bar);
}

// Creates content_, the widget that arrange() lays out again and again. Its holder stays the same,
// so the scroll area is untouched by a change of columns.
void ProductFormScreen::buildScroll(QVBoxLayout* column) {
    auto* scroll = new QScrollArea(formPage_);
    scroll->setObjectName(QStringLiteral("productFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 0, 16, 24);
    content_ = new QWidget(holder);
    content_->setObjectName(QStringLiteral("productFormContent"));
    content_->setMaximumWidth(1080);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The content grows to 1080 and the two stretches share what is left. In a page 1400 wide, the
    // margins leave 1368, so 288 remain and each side gets 144 besides its margin of 16.
    // placeBottomButton() arrives at the same 160. A visible scroll bar takes its own width from
    // this.
    centre->addStretch(0);
    centre->addWidget(content_, 1);
    centre->addStretch(0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);
}

// Only creates and labels the inputs. They stay unconnected to the model until bindFields(), and
// their texts come later from fill().
void ProductFormScreen::buildFields(const AppLocalizations& t, const AppColorScheme& c) {
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("productName"));
    name_->setPlaceholderText(t.eGEspressoTShirt());
    nameBlock_ = makeField(t.name(), name_);
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("productDescription"));
    description_->setPlaceholderText(t.optionalShortDescription());
    // Without this the Tab key would type a tab into the description instead of moving on to the
    // price.
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(72);
    descBlock_ = makeField(t.description(), description_);
    price_ = new QLineEdit;
    price_->setObjectName(QStringLiteral("productPrice"));
    price_->setPlaceholderText(QStringLiteral("0.00"));
    priceBlock_ = makeField(t.price(), price_);
    cost_ = new QLineEdit;
    cost_->setObjectName(QStringLiteral("productCost"));
    cost_->setPlaceholderText(QStringLiteral("0.00"));
    costBlock_ = makeField(t.costPrice(), cost_, t.forProfitTracking());
    stock_ = new QLineEdit;
    stock_->setObjectName(QStringLiteral("productStock"));
    stockBlock_ = makeField(t.stockQuantity(), stock_, t.savedAsOpeningStockAdjustment());
    sku_ = new QLineEdit;
    sku_->setObjectName(QStringLiteral("productSku"));
    sku_->setPlaceholderText(QStringLiteral("SKU-001"));
    skuBlock_ = makeField(t.sku(), sku_);
    barcode_ = new QLineEdit;
    barcode_->setObjectName(QStringLiteral("productBarcode"));
    barcodeBlock_ = makeField(t.barcode(), barcode_);
    // The block is only a first parent; adding the button to the layout inside the line edit below
    // makes it a child of that edit.
    scan_ = new QToolButton(barcodeBlock_.block);
    scan_->setObjectName(QStringLiteral("productScanBarcode"));
    scan_->setAutoRaise(true);
    scan_->setIcon(catalogueIcon(CatalogueIcon::scanner, c.onSurfaceVariant, 20));
    scan_->setToolTip(t.scanWithCamera());
    scan_->setAccessibleName(t.scanWithCamera());
    scan_->setCursor(Qt::PointingHandCursor);
    {
        // A layout inside the line edit keeps the button at its right end at every width. The text
        // margin of 28 stops a long code from running underneath it.
        auto* inner = new QHBoxLayout(barcode_);
        inner->setContentsMargins(0, 0, 4, 0);
        inner->addStretch();
        inner->addWidget(scan_);
        barcode_->setTextMargins(0, 0, 28, 0);
    }
    connect(scan_, &QToolButton::clicked, this, &ProductFormScreen::scanBarcode);
}

// Connects the inputs to the model before they hold any text, so the texts set by fill() pass
// through the same path as typed ones.
void ProductFormScreen::bindFields() {
    for (QLineEdit* field : {name_, price_, cost_, stock_, sku_, barcode_})
        field->setMinimumHeight(40);
    using Field = ProductFormModel::Field;
    for (auto [field, which] : {std::pair{name_, Field::name}, std::pair{price_, Field::price},
                                std::pair{cost_, Field::cost}, std::pair{stock_, Field::stock},
                                std::pair{sku_, Field::sku}, std::pair{barcode_, Field::barcode}})
        bind(field, which);
    // The plain text edit has another change signal and cannot go through bind(). The answer of
    // setText() is ignored because the model keeps a description exactly as typed.
    connect(description_, &QPlainTextEdit::textChanged, this, [this] {
        model_->setText(ProductFormModel::Field::description, description_->toPlainText());
    });
    // Return moves on to the next input for the name and the SKU; it does not save.
    connect(name_, &QLineEdit::returnPressed, description_, [this] { description_->setFocus(); });
    connect(sku_, &QLineEdit::returnPressed, barcode_, [this] { barcode_->setFocus(); });
}

// Moves the finished blocks into shared rows, so arrange() handles each pair as a single widget.
void ProductFormScreen::buildFieldRows() {
    auto pair = [this](QWidget* left, QWidget* right) {
        auto* row = new QWidget(content_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        left->setParent(row);
        right->setParent(row);
        // Equal stretch gives both halves the same share. Aligned to the top, the inputs stay
        // level when only one of them shows an error or a help line below.
        layout->addWidget(left, 1, Qt::AlignTop);
        layout->addWidget(right, 1, Qt::AlignTop);
        return row;
    };
    pricingRow_ = pair(priceBlock_.block, costBlock_.block);
    skuRow_ = pair(skuBlock_.block, barcodeBlock_.block);
}

// The list (or its state) and the new category button.
void ProductFormScreen::buildCategoryRow(const AppLocalizations& t, const AppTheme& theme) {
    const AppColorScheme& c = theme.colorScheme;
    category_ = new QComboBox;
    category_->setObjectName(QStringLiteral("productCategory"));
    category_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated comes from a choice by the person and not from setCurrentIndex(), so refilling the
    // list does not overwrite the chosen category. The first row carries an empty string, which
    // the model takes as no category.
    connect(category_, &QComboBox::activated, this,
            [this](int index) { model_->setCategoryId(category_->itemData(index).toString()); });
    categoryStack_ = new QStackedWidget;
    auto* loading = new QProgressBar(categoryStack_);
    // A range of 0 to 0 makes the bar show activity without a percentage.
    loading->setRange(0, 0);
    loading->setFixedHeight(4);
    loading->setTextVisible(false);
    categoryStack_->addWidget(loading);
    categoryError_ =
        makeLabel(theme, QString(), theme.textTheme.bodySmall, categoryStack_, Tone::error);
    categoryError_->setObjectName(QStringLiteral("productCategoryError"));
    categoryError_->setWordWrap(true);
    categoryStack_->addWidget(categoryError_);
    category_->setParent(categoryStack_);
    categoryStack_->addWidget(category_);
    // One height for the progress bar, the error and the combo box, so the form below does not
    // jump when the list arrives.
    categoryStack_->setFixedHeight(44);
    categoryBlock_ = makeField(t.category(), categoryStack_);
    categoryRow_ = new QWidget(content_);
    {
        auto* row = new QHBoxLayout(categoryRow_);
        row->setContentsMargins(0, 0, 0, 0);
        categoryBlock_.block->setParent(categoryRow_);
        row->addWidget(categoryBlock_.block, 1);
        newCategory_ = new QToolButton(categoryRow_);
        newCategory_->setObjectName(QStringLiteral("productNewCategory"));
        newCategory_->setIcon(catalogueIcon(CatalogueIcon::add, c.onSecondaryContainer, 20));
        newCategory_->setIconSize(QSize(20, 20));
        newCategory_->setFixedSize(40, 40);
        newCategory_->setToolTip(t.newCategory());
        newCategory_->setAccessibleName(t.newCategory());
        newCategory_->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }")
                .arg(c.secondaryContainer.name()));
        row->addWidget(newCategory_, 0, Qt::AlignVCenter);
        // The dialog answers through a callback that may come after this form is gone. The
        // callback holds this pointer instead of this and does nothing once it is null.
        QPointer<ProductFormScreen> guard(this);
        // Without a service to create categories the button is not offered.
        newCategory_->setVisible(bool(services_.newCategory));
        connect(newCategory_, &QToolButton::clicked, this, [this, guard] {
            if (!services_.newCategory) return;
            services_.newCategory(container_, model_->businessId(), this,
                                  [guard](const std::optional<QString>& id) {
                                      if (!guard || !id) return;
                                      // The id is stored first and the list refreshed after it. If
                                      // the new category is not in the list yet, the first row is
                                      // shown for the moment, but the model keeps the id, and the
                                      // next update of the list selects it.
                                      guard->model_->setCategoryId(id);
                                      guard->refreshCategories();
                                  });
        });
    }
}

// Creates all headers and switches for both flavours and both arrangements; arrange() and
// updateFlags() hide the ones that do not apply.
void ProductFormScreen::buildHeadersAndToggles(const AppLocalizations& t, const AppColorScheme& c) {
    // Without the service switch only stock tracking is left under this header, hence the other
    // title.
    typeHeader_ = makeHeader(restaurant_ ? t.inventory() : t.type());
    visibilityHeader_ = makeHeader(t.visibility());
    basicHeader_ = makeHeader(t.basicInformation());
    pricingHeader_ = makeHeader(t.pricing());
    inventoryHeader_ = makeHeader(t.inventory());
    organizationHeader_ = makeHeader(t.organization());
    imageHeader_ = makeHeader(t.productImage());

    serviceToggle_ =
        makeToggle(service_, catalogueIcon(CatalogueIcon::services, c.tertiary, 22), c.tertiary,
                   t.serviceProduct(), t.servicesDoNotTrackStockQuantity());
    service_->setObjectName(QStringLiteral("productServiceSwitch"));
    const QColor amber(0xF5, 0x9E, 0x0B), green(0x10, 0xB9, 0x81);
    trackToggle_ = makeToggle(track_, catalogueIcon(CatalogueIcon::inventory, amber, 22), amber,
                              t.trackStockQuantity(),
                              restaurant_ ? t.restaurantTrackStockQuantityDescription()
                                          : t.trackStockQuantityDescription());
    track_->setObjectName(QStringLiteral("productTrackSwitch"));
    visibilityToggle_ =
        makeToggle(available_, catalogueIcon(CatalogueIcon::store, green, 22), green,
                   t.availableOnPos(), t.whenOffThisProductIsHiddenFromTheRegister());
    available_->setObjectName(QStringLiteral("productAvailableSwitch"));
    // A toggle reaches the model, whose changed() runs refresh(), which sets the switches again
    // with their signals blocked. Without that block the two would answer each other.
    connect(service_, &QCheckBox::toggled, model_, &ProductFormModel::setService);
    connect(track_, &QCheckBox::toggled, model_, &ProductFormModel::setTracksStock);
    connect(available_, &QCheckBox::toggled, model_, &ProductFormModel::setAvailable);
}

// Sits outside the scroll area, so the button stays in view on a long form. Width and margins are
// only a start; placeBottomButton() replaces them.
void ProductFormScreen::buildBottomBar(QVBoxLayout* column) {
    bottomBar_ = new QWidget(formPage_);
    bottomBar_->setObjectName(QStringLiteral("productFormBottomBar"));
    auto* bottomRow = new QHBoxLayout(bottomBar_);
    bottomRow->setContentsMargins(16, 8, 16, 12);
    bottom_ = new QPushButton(bottomBar_);
    bottom_->setObjectName(QStringLiteral("productFormSave"));
    setButtonVariant(bottom_, AppButtonVariant::filled);
    bottom_->setFixedHeight(54);
    connect(bottom_, &QPushButton::clicked, this, &ProductFormScreen::save);
    bottomRow->addWidget(bottom_);
    column->addWidget(bottomBar_);
}

// The model decides what a field may hold, and the field is corrected only when the answer
// differs. For a new product's stock, "12a" is kept as "12"; setting that text runs this handler
// again, the answer now equals the text, and it stops there. This relies on the filters leaving
// their own result unchanged.
void ProductFormScreen::bind(QLineEdit* field, ProductFormModel::Field which) {
    connect(field, &QLineEdit::textChanged, this, [this, field, which](const QString& text) {
        const QString kept = model_->setText(which, text);
        // Setting the text moves the cursor to the end, so accepted input must be left alone or
        // typing in the middle of a text would be disturbed.
        if (kept != text) field->setText(kept);
    });
}

// Takes over everything the model holds when it reports loaded(). It is meant to run once for a
// form: for an edited product a second run would add a second lock icon to the stock field.
void ProductFormScreen::fill() {
    using Field = ProductFormModel::Field;
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme c = container_.read(appThemeProvider).colorScheme;
    const bool editing = model_->isEditing();
    title_->setText(editing ? t.editProduct() : t.addProduct());
    appBarSave_->setText(buttonLabel(editing ? t.save() : t.add()));
    bottom_->setText(buttonLabel(editing ? t.saveChanges() : t.addProduct()));
    bottom_->setIcon(
        catalogueIcon(editing ? CatalogueIcon::check : CatalogueIcon::add, c.onPrimary, 20));
    if (editing) {
        // The stock of an existing product is only shown here. write() takes the count from the
        // loaded product and not from this text.
        stock_->setReadOnly(true);
        stock_->setEnabled(false);
        stock_->addAction(catalogueIcon(CatalogueIcon::lock, c.onSurfaceVariant, 18),
                          QLineEdit::TrailingPosition);
        stockBlock_.helpText = t.useStockAdjustmentToChangeInventory();
        stockBlock_.help->setText(stockBlock_.helpText);
    }
    // Read before any widget is changed, so no handler that runs in between can alter what is
    // shown at the end.
    const QString tracked = model_->text(Field::stock);
    for (auto [field, which] : {std::pair{name_, Field::name}, std::pair{price_, Field::price},
                                std::pair{cost_, Field::cost}, std::pair{sku_, Field::sku},
                                std::pair{barcode_, Field::barcode}})
        field->setText(model_->text(which));
    description_->setPlainText(model_->text(Field::description));
    {
        // Signals are held back because the toggles are not neutral: tracking going from on to
        // off, or a service going on, would make the model replace the loaded stock text with 0.
        const QSignalBlocker a(service_), b(track_), d(available_);
        service_->setChecked(model_->isService());
        track_->setChecked(model_->tracksStock());
        available_->setChecked(model_->isAvailable());
    }
    // This passes through bind() and back into the model. A stored count of -3 survives it, since
    // the stock is filtered only while no product is loaded.
    stock_->setText(tracked);
    refresh();
    // The categories may have arrived before the product. The list is filled again so that the
    // loaded category becomes the selected row.
    refreshCategories();
    arrange();
}

// Brings the widgets in line with the model and can be run at any time after buildForm(), as often
// as wanted. It does not write to the name, price or other typed fields, so a change elsewhere
// cannot disturb them.
void ProductFormScreen::refresh() {
    switch (model_->page()) {
        case Page::loading:
            pages_->setCurrentWidget(loadingPage_);
            break;
        case Page::notFound:
            pages_->setCurrentWidget(notFoundPage_);
            break;
        case Page::form:
            pages_->setCurrentWidget(formPage_);
            break;
    }
    {
        // The model may change one switch because of the other: turning the service on also ends
        // tracking. The available switch is left out because nothing but the person changes it
        // after fill().
        const QSignalBlocker a(service_), b(track_);
        service_->setChecked(model_->isService());
        track_->setChecked(model_->tracksStock());
    }
    const QString stock = model_->text(ProductFormModel::Field::stock);
    // Shows the 0 that the model puts in when tracking ends. The comparison keeps the cursor in
    // place while the texts agree.
    if (stock_->text() != stock) stock_->setText(stock);
    using Field = ProductFormModel::Field;
    setFieldError(nameBlock_, model_->check(Field::name));
    setFieldError(priceBlock_, model_->check(Field::price));
    setFieldError(stockBlock_, model_->check(Field::stock));
    const bool saving = model_->isSaving();
    // Both save buttons are out of reach while a save runs, the upper one also giving way to the
    // spinner.
    action_->setCurrentIndex(saving ? 1 : 0);
    bottom_->setEnabled(!saving);
    appBarSave_->setEnabled(!saving);
    updateFlags();
    refreshImage();
}

// Decides only what depends on the flavour and the switches. What depends on the width, such as
// the type and image headers, belongs to arrange().
void ProductFormScreen::updateFlags() {
    const bool isService = model_->isService();
    serviceToggle_->setVisible(!restaurant_);
    trackToggle_->setVisible(!isService);
    // Reads the switch and not the model, so refresh() has to set the switch before it calls this.
    // The header and the field go together, so no title is left above an empty section.
    const bool stocked = track_->isChecked() && !isService;
    inventoryHeader_->setVisible(stocked);
    stockBlock_.block->setVisible(stocked);
}

// Sorts the existing widgets into a new layout for the current width. Texts, focus targets and
// connections belong to the widgets and are not affected.
void ProductFormScreen::arrange() {
    twoColumns_ = width() >= kTwoColumnWidth;
    if (contentLayout_) {
        // Widgets stay with the content; only their arrangement is made again.
        std::function<void(QLayout*)> drop = [&](QLayout* layout) {
            while (QLayoutItem* item = layout->takeAt(0)) {
                if (item->layout()) drop(item->layout());
                delete item;
            }
        };
        // The old layout has to be gone before the next one is made, because a widget accepts only
        // one layout. Deleting an item frees the item or a nested column, but not the widget it
        // stood for.
        drop(contentLayout_);
        delete contentLayout_;
    }
    if (twoColumns_) {
        auto* row = new QHBoxLayout(content_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(32);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        for (QWidget* w :
             {static_cast<QWidget*>(imageCard_), typeHeader_, static_cast<QWidget*>(serviceToggle_),
              static_cast<QWidget*>(trackToggle_), visibilityHeader_,
              static_cast<QWidget*>(visibilityToggle_)}) {
            left->addWidget(w);
        }
        left->addStretch();
        for (QWidget* w :
             {basicHeader_, nameBlock_.block, descBlock_.block, pricingHeader_, pricingRow_,
              inventoryHeader_, stockBlock_.block, organizationHeader_, categoryRow_, skuRow_}) {
            right->addWidget(w);
        }
        right->addStretch();
        row->addLayout(left, 0);
        // The left column keeps its 280 and the right one takes the rest. At a page width of 720
        // that is 720 less 32 for the margins, 280 for the left column and 32 for the gap, so 376
        // without a scroll bar.
        row->addLayout(right, 1);
        imageCard_->setFixedWidth(280);
        for (QWidget* w :
             {static_cast<QWidget*>(serviceToggle_), static_cast<QWidget*>(trackToggle_),
              static_cast<QWidget*>(visibilityToggle_), typeHeader_, visibilityHeader_}) {
            w->setFixedWidth(280);
        }
        contentLayout_ = row;
        // This header is in neither column. Left visible, it would stay at its old place on top of
        // the others.
        imageHeader_->hide();
        typeHeader_->show();
    } else {
        auto* list = new QVBoxLayout(content_);
        list->setContentsMargins(0, 0, 0, 0);
        // One column asks for another order: the switches follow the basic information they belong
        // to, and the image moves down below the organization fields under its own header.
        for (QWidget* w :
             {basicHeader_, nameBlock_.block, descBlock_.block,
              static_cast<QWidget*>(serviceToggle_), static_cast<QWidget*>(trackToggle_),
              pricingHeader_, pricingRow_, inventoryHeader_, stockBlock_.block, organizationHeader_,
              categoryRow_, skuRow_, imageHeader_, imageCard_, visibilityHeader_,
              static_cast<QWidget*>(visibilityToggle_)}) {
            list->addWidget(w);
        }
        list->addStretch();
        for (QWidget* w :
             {imageCard_, static_cast<QWidget*>(serviceToggle_),
              static_cast<QWidget*>(trackToggle_), static_cast<QWidget*>(visibilityToggle_),
              typeHeader_, visibilityHeader_}) {
            // setFixedWidth() sets both limits, so both have to be lifted. Otherwise the cards
            // would remain 280 wide after the window was made narrow.
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        contentLayout_ = list;
        imageHeader_->show();
        typeHeader_->hide();
    }
    updateFlags();
    placeBottomButton();
}

// The row of the wide button is centred and at most 1080 wide at every width, not only at
// the width where the columns came.
void ProductFormScreen::placeBottomButton() {
    // The cast relies on buildBottomBar() having given the bar a horizontal layout. twoColumns_
    // must be current, so arrange() sets it before it calls this.
    auto* bottomRow = static_cast<QHBoxLayout*>(bottomBar_->layout());
    if (twoColumns_) {
        bottom_->setFixedWidth(260);
        // Half of what exceeds 1080, but at least 16. A page 1400 wide gives 160 and lines the
        // button up with the content; one 900 wide would give -90 and gets 16.
        const int side = std::max(16, (width() - 1080) / 2);
        bottomRow->setContentsMargins(side, 8, side, 12);
        bottomRow->setAlignment(bottom_, Qt::AlignRight);
    } else {
        // Undoes the fixed 260 of the wide form. With no alignment set, the button fills the row.
        bottom_->setMinimumWidth(0);
        bottom_->setMaximumWidth(QWIDGETSIZE_MAX);
        bottomRow->setContentsMargins(16, 8, 16, 12);
        bottomRow->setAlignment(bottom_, Qt::Alignment());
    }
    // A new alignment alone does not lay the row out again.
    bottomRow->invalidate();
}

// Shows one of three states: an error, the progress bar or the list. It runs when the subscription
// reports, after fill() and after a new category, and each run reads the selection from the model.
void ProductFormScreen::refreshCategories() {
    const AppLocalizations& t = textsFor(this);
    // An error counts only when no new attempt is running. During a retry the old list stays if
    // there is one, and otherwise the progress bar is shown.
    if (categories_.hasError() && !categories_.isLoading()) {
        categoryError_->setText(t.categoriesError(userFacingErrorText(categories_.error())));
        categoryStack_->setCurrentWidget(categoryError_);
        return;
    }
    if (!categories_.hasValue()) {
        categoryStack_->setCurrentIndex(0);
        return;
    }
    // Clearing and refilling move the current row several times; those steps are not to be
    // reported as changes.
    const QSignalBlocker block(category_);
    category_->clear();
    category_->addItem(
        catalogueIcon(CatalogueIcon::folder,
                      container_.read(appThemeProvider).colorScheme.onSurfaceVariant, 18),
        t.noCategory(), QString());
    // Row 0 stays selected when the model's category is missing from the list. The model keeps its
    // id even so, and write() drops it if it is still missing at the save.
    int current = 0;
    for (const CategoryEntity& category : categories_.value()) {
        category_->addItem(category.name, category.id);
        // The row just added is the last one. If the second category matches, the combo box holds
        // three rows with the first one for no category, so the index is 2.
        if (model_->categoryId() == category.id) current = category_->count() - 1;
    }
    category_->setCurrentIndex(current);
    categoryStack_->setCurrentWidget(category_);
}

// The preview and the placeholder share one place, so one of the two is visible at a time. An
// empty path counts as no image, as it does when the product is written.
void ProductFormScreen::refreshImage() {
    const std::optional<QString>& path = model_->imagePath();
    const bool has = path.has_value() && !path->isEmpty();
    preview_->setStoredValue(path);
    preview_->setVisible(has);
    imagePlaceholder_->setVisible(!has);
    removeImage_->setVisible(has);
    // The spinner takes the place of the buttons, so no second pick and no removal can be started
    // while an image is being stored.
    imageActions_->setCurrentIndex(model_->isImageBusy() ? 1 : 0);
}

// A new product is arranged inside the constructor, when the page may not have its final size yet;
// the resize that follows corrects it.
void ProductFormScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout is made again only when the width crosses 720 or none exists. Within the same
    // arrangement only the bottom button is placed anew, since its side margins depend on the
    // width.
    if ((width() >= kTwoColumnWidth) != twoColumns_ || !contentLayout_) {
        arrange();
    } else {
        placeBottomButton();
    }
}

// Escape and the back key act like the back button of the bar. Other keys go on to the base class,
// which keeps its usual handling.
void ProductFormScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gives the message shown below an input, or an empty string when there is none or the widget is
// not one of the listed inputs.
QString ProductFormScreen::fieldError(const QWidget* field) const {
    for (const FieldBlock* f : {&nameBlock_, &descBlock_, &priceBlock_, &costBlock_, &stockBlock_,
                                &skuBlock_, &barcodeBlock_}) {
        // isHidden() tells whether the label itself was hidden. isVisible() would also be false
        // while the whole form is not on screen, and the message would seem to be missing.
        if (f->input == field) return f->error->isHidden() ? QString() : f->error->text();
    }
    return {};
}

// The error takes the place of the help line and the help returns once the check passes. A check
// that is none of the three named ones gives an empty message, which clears the label and the mark
// on the input.
void ProductFormScreen::setFieldError(FieldBlock& field, FieldCheck check) {
    const AppLocalizations& t = textsFor(this);
    const QString message = check == FieldCheck::required      ? t.required()
                            : check == FieldCheck::invalid     ? t.invalidValue()
                            : check == FieldCheck::wholeNumber ? t.wholeNumberRequired()
                                                               : QString();
    field.error->setText(message);
    field.error->setVisible(!message.isEmpty());
    field.help->setVisible(message.isEmpty() && !field.helpText.isEmpty());
    setInputError(field.input, !message.isEmpty());
}

// The staff member is read at the moment of the press and not when the form was opened. Without a
// session the save still goes ahead, with no user noted for the opening stock.
void ProductFormScreen::save() {
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    model_->save(staff ? std::optional<QString>(staff->id) : std::nullopt);
}

void ProductFormScreen::pickImage(ImagePickerSource source) {
    // Set before the picker opens, so that the buttons are out of reach while it is at work.
    // storePickedImage() ends this state for a cancelled pick as well.
    model_->setImageBusy(true);
    QPointer<ProductFormScreen> guard(this);
    QFuture<std::optional<QString>> picked =
        futureOf([&] { return services_.imagePicker->pick(this, source); });
    // The form may have been closed by the time pick() returns. After that neither the model nor
    // any other member may be touched.
    if (!guard) return;
    model_->storePickedImage(std::move(picked));
}

void ProductFormScreen::removeImage() { model_->removeImage(); }

// The scanned code is set as the text of the field, from where bind() passes it to the model like
// a typed one. The callback does nothing when the scan gave no code or the form is gone by then.
void ProductFormScreen::scanBarcode() {
    QPointer<ProductFormScreen> guard(this);
    openBarcodeScanner(container_.read(appThemeProvider), this, services_.scannerFactory,
                       [guard](const std::optional<QString>& code) {
                           if (guard && code) guard->barcode_->setText(*code);
                       });
}

// The page becomes a child of the caller's window, so Qt deletes it with that window at the
// latest. The returned pointer does not own it, and a caller who keeps it has to allow for the
// page being closed.
ProductFormScreen* openProductFormScreen(QWidget* from, ProviderContainer& container,
                                         const QString& businessId,
                                         const std::optional<QString>& productId,
                                         const ProductFormServices& services) {
    auto* page = new ProductFormScreen(container, businessId, productId, services, from->window());
    pushPage(from, page);
    return page;
}
