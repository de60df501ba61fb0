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

#include "core/assets/product_image_storage.h"
#include "core/diagnostics/crash_logger.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/app_config_provider.h"
#include "core/providers/clock_provider.h"
#include "core/state/listen_into.h"
#include "core/utils/when_finished.h"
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
#include "shared/button_label.h"
#include "shared/catalogue_icons.h"
#include "shared/circular_progress_indicator.h"
#include "shared/product_image_preview.h"
#include "shared/pushed_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

using namespace product_form_input;

namespace {

constexpr int kTwoColumnWidth = 720;
const char* const kOpeningStockNote = "Opening stock when product was created";

template <class T>
QFuture<T> guarded(const std::function<QFuture<T>()>& start) {
    try {
        return start();
    } catch (...) {
        return QtFuture::makeExceptionalFuture<T>(std::current_exception());
    }
}

QToolButton* iconButton(const AppTheme& theme, CatalogueIcon icon, const QString& tip,
                        QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setIcon(catalogueIcon(icon, theme.colorScheme.onSurface, 22));
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

QWidget* appBar(const AppTheme& theme, QWidget* parent, QLabel** title, QToolButton** back) {
    auto* bar = new QWidget(parent);
    bar->setMinimumHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 12, 4);
    *back = iconButton(theme, CatalogueIcon::back, textsFor(parent).back(), bar);
    (*back)->setObjectName(QStringLiteral("productFormBack"));
    row->addWidget(*back);
    const AppTextTheme& text = theme.textTheme;
    *title = makeLabel(theme, QString(), text.titleLarge, bar);
    (*title)->setFont(fontOf(text.titleLarge, true));
    row->addWidget(*title, 1);
    return bar;
}

}  // namespace

ProductFormScreen::ProductFormScreen(ProviderContainer& container, QString businessId,
                                     std::optional<QString> productId, ProductFormServices services,
                                     QWidget* parent)
    : QWidget(parent),
      container_(container),
      businessId_(std::move(businessId)),
      productId_(std::move(productId)),
      services_(services.withDefaults()) {
    setObjectName(QStringLiteral("productFormScreen"));
    restaurant_ = container_.read(appConfigProvider).isRestaurant();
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
    buildForm();
    pages_->addWidget(formPage_);

    categoriesSubscription_ = listenInto(container_, categoriesForBusinessProvider(businessId_),
                                         categories_, [this] { refreshCategories(); });

    if (!productId_) {
        fill(ProductEntity{});
        pages_->setCurrentWidget(formPage_);
        return;
    }
    pages_->setCurrentWidget(loadingPage_);
    const QString id = *productId_;
    auto repository = container_.read(productRepositoryProvider);
    QPointer<ProductFormScreen> guard(this);
    whenFinished(guarded<std::optional<ProductEntity>>([&] { return repository->getById(id); }),
                 this, [guard](QFuture<std::optional<ProductEntity>> done) {
                     if (!guard) return;
                     std::optional<ProductEntity> product;
                     try {
                         product = done.result();
                     } catch (...) {
                         // A failed load reads as a missing product.
                     }
                     if (!product) {
                         guard->pages_->setCurrentWidget(guard->notFoundPage_);
                         return;
                     }
                     guard->loaded_ = product;
                     guard->fill(*product);
                     guard->pages_->setCurrentWidget(guard->formPage_);
                 });
}

ProductFormScreen::~ProductFormScreen() = default;

ProductFormScreen::Page ProductFormScreen::page() const {
    if (pages_->currentWidget() == formPage_) return Page::form;
    if (pages_->currentWidget() == notFoundPage_) return Page::notFound;
    return Page::loading;
}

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
    f.help =
        makeLabel(container_.read(appThemeProvider), help, text.bodySmall, f.block, Tone::muted);
    f.help->setWordWrap(true);
    f.help->setVisible(!help.isEmpty());
    column->addWidget(f.help);
    f.error = makeLabel(container_.read(appThemeProvider), QString(), text.bodySmall, f.block,
                        Tone::error);
    f.error->setObjectName(QStringLiteral("fieldError"));
    f.error->hide();
    column->addWidget(f.error);
    return f;
}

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
    row->addWidget(label);
    auto* line = new QFrame(header);
    markAsDivider(line);
    line->setFixedHeight(1);
    row->addWidget(line, 1, Qt::AlignVCenter);
    return header;
}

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
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(withOpacity(accent, 0.12).name(QColor::HexArgb)));
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* heading = makeLabel(container_.read(appThemeProvider), title, text.titleSmall, card);
    heading->setFont(fontOf(text.titleSmall, true));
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
    imageActions_ = new QStackedWidget(card);
    auto* buttons = new QWidget(imageActions_);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    const QColor fg = theme.colorScheme.primary;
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
    row->addStretch();
    imageActions_->addWidget(buttons);
    auto* busy = new QWidget(imageActions_);
    busy->setObjectName(QStringLiteral("imageBusy"));
    (new QHBoxLayout(busy))
        ->addWidget(new CircularProgressIndicator(theme.colorScheme, 20, busy), 0, Qt::AlignCenter);
    imageActions_->addWidget(busy);
    imageActions_->setFixedHeight(44);
    column->addWidget(imageActions_);
    return card;
}

void ProductFormScreen::buildForm() {
    const AppLocalizations& t = textsFor(parentWidget());
    const AppTheme theme = container_.read(appThemeProvider);
    const AppColorScheme& c = theme.colorScheme;
    auto* column = new QVBoxLayout(formPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QToolButton* back = nullptr;
    QWidget* bar = appBar(theme, formPage_, &title_, &back);
    connect(back, &QToolButton::clicked, this, &QWidget::close);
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
    action_->setFixedWidth(96);
    bar->layout()->addWidget(action_);
    column->addWidget(bar);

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
    centre->addStretch(0);
    centre->addWidget(content_, 1);
    centre->addStretch(0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    // Fields.
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("productName"));
    name_->setPlaceholderText(t.eGEspressoTShirt());
    nameBlock_ = makeField(t.name(), name_);
    description_ = new QPlainTextEdit;
    description_->setObjectName(QStringLiteral("productDescription"));
    description_->setPlaceholderText(t.optionalShortDescription());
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
    for (QLineEdit* field : {price_, cost_}) {
        connect(field, &QLineEdit::textChanged, this, [field](const QString& text) {
            const QString kept = filterDecimal(text);
            if (kept != text) field->setText(kept);
        });
    }
    stock_ = new QLineEdit;
    stock_->setObjectName(QStringLiteral("productStock"));
    connect(stock_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only typing is filtered: a stored count shown read-only may be below zero.
        if (stock_->isReadOnly()) return;
        const QString kept = filterDigits(text);
        if (kept != text) stock_->setText(kept);
    });
    stockBlock_ = makeField(t.stockQuantity(), stock_, t.savedAsOpeningStockAdjustment());
    sku_ = new QLineEdit;
    sku_->setObjectName(QStringLiteral("productSku"));
    sku_->setPlaceholderText(QStringLiteral("SKU-001"));
    skuBlock_ = makeField(t.sku(), sku_);
    barcode_ = new QLineEdit;
    barcode_->setObjectName(QStringLiteral("productBarcode"));
    barcodeBlock_ = makeField(t.barcode(), barcode_);
    scan_ = new QToolButton(barcodeBlock_.block);
    scan_->setObjectName(QStringLiteral("productScanBarcode"));
    scan_->setAutoRaise(true);
    scan_->setIcon(catalogueIcon(CatalogueIcon::scanner, c.onSurfaceVariant, 20));
    scan_->setToolTip(t.scanWithCamera());
    scan_->setAccessibleName(t.scanWithCamera());
    scan_->setCursor(Qt::PointingHandCursor);
    {
        auto* inner = new QHBoxLayout(barcode_);
        inner->setContentsMargins(0, 0, 4, 0);
        inner->addStretch();
        inner->addWidget(scan_);
        barcode_->setTextMargins(0, 0, 28, 0);
    }
    connect(scan_, &QToolButton::clicked, this, &ProductFormScreen::scanBarcode);
    for (QLineEdit* field : {name_, price_, cost_, stock_, sku_, barcode_})
        field->setMinimumHeight(40);
    connect(name_, &QLineEdit::returnPressed, description_, [this] { description_->setFocus(); });
    connect(sku_, &QLineEdit::returnPressed, barcode_, [this] { barcode_->setFocus(); });

    auto pair = [this](QWidget* left, QWidget* right) {
        auto* row = new QWidget(content_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        left->setParent(row);
        right->setParent(row);
        layout->addWidget(left, 1, Qt::AlignTop);
        layout->addWidget(right, 1, Qt::AlignTop);
        return row;
    };
    pricingRow_ = pair(priceBlock_.block, costBlock_.block);
    skuRow_ = pair(skuBlock_.block, barcodeBlock_.block);

    // Category row: the list (or its state) and the new category button.
    category_ = new QComboBox;
    category_->setObjectName(QStringLiteral("productCategory"));
    category_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(category_, &QComboBox::activated, this, [this](int index) {
        const QString id = category_->itemData(index).toString();
        selectedCategoryId_ = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    });
    categoryStack_ = new QStackedWidget;
    auto* loading = new QProgressBar(categoryStack_);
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
        QPointer<ProductFormScreen> guard(this);
        newCategory_->setVisible(bool(services_.newCategory));
        connect(newCategory_, &QToolButton::clicked, this, [this, guard] {
            if (!services_.newCategory) return;
            services_.newCategory(container_, businessId_, this,
                                  [guard](const std::optional<QString>& id) {
                                      if (!guard || !id) return;
                                      guard->selectedCategoryId_ = id;
                                      guard->refreshCategories();
                                  });
        });
    }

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
    connect(service_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const QSignalBlocker block(track_);
            track_->setChecked(false);
            stock_->setText(QStringLiteral("0"));
        }
        updateFlags();
    });
    connect(track_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) stock_->setText(QStringLiteral("0"));
        updateFlags();
    });

    imageCard_ = makeImageCard();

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

void ProductFormScreen::fill(const ProductEntity& product) {
    const AppLocalizations& t = textsFor(this);
    const AppColorScheme c = container_.read(appThemeProvider).colorScheme;
    const bool editing = loaded_.has_value();
    title_->setText(editing ? t.editProduct() : t.addProduct());
    appBarSave_->setText(buttonLabel(editing ? t.save() : t.add()));
    bottom_->setText(buttonLabel(editing ? t.saveChanges() : t.addProduct()));
    bottom_->setIcon(
        catalogueIcon(editing ? CatalogueIcon::check : CatalogueIcon::add, c.onPrimary, 20));
    if (editing) {
        name_->setText(product.name);
        description_->setPlainText(product.description.value_or(QString()));
        price_->setText(formatAmount(product.price));
        cost_->setText(formatAmount(product.costPrice));
        sku_->setText(product.sku.value_or(QString()));
        barcode_->setText(product.barcode.value_or(QString()));
        selectedCategoryId_ = product.categoryId;
        available_->setChecked(product.isAvailable);
        {
            const QSignalBlocker a(service_), b(track_);
            service_->setChecked(product.isService);
            track_->setChecked(product.tracksStock);
        }
        imagePath_ = optionalText(product.image.value_or(QString()));
        stock_->setReadOnly(true);
        stock_->setEnabled(false);
        stock_->setText(QString::number(product.stockQty));
        stock_->addAction(catalogueIcon(CatalogueIcon::lock, c.onSurfaceVariant, 18),
                          QLineEdit::TrailingPosition);
        stockBlock_.helpText = t.useStockAdjustmentToChangeInventory();
        stockBlock_.help->setText(stockBlock_.helpText);
    } else {
        stock_->setText(QStringLiteral("0"));
        available_->setChecked(true);
        const QSignalBlocker a(service_), b(track_);
        service_->setChecked(false);
        track_->setChecked(true);
    }
    updateFlags();
    refreshCategories();
    refreshImage();
    arrange();
}

void ProductFormScreen::updateFlags() {
    const bool isService = !restaurant_ && service_->isChecked();
    serviceToggle_->setVisible(!restaurant_);
    trackToggle_->setVisible(!isService);
    const bool stocked = track_->isChecked() && !isService;
    inventoryHeader_->setVisible(stocked);
    stockBlock_.block->setVisible(stocked);
}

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
        row->addLayout(right, 1);
        imageCard_->setFixedWidth(280);
        for (QWidget* w :
             {static_cast<QWidget*>(serviceToggle_), static_cast<QWidget*>(trackToggle_),
              static_cast<QWidget*>(visibilityToggle_), typeHeader_, visibilityHeader_}) {
            w->setFixedWidth(280);
        }
        contentLayout_ = row;
        imageHeader_->hide();
        typeHeader_->show();
    } else {
        auto* list = new QVBoxLayout(content_);
        list->setContentsMargins(0, 0, 0, 0);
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
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        contentLayout_ = list;
        imageHeader_->show();
        typeHeader_->hide();
    }
    updateFlags();
    auto* bottomRow = static_cast<QHBoxLayout*>(bottomBar_->layout());
    if (twoColumns_) {
        bottom_->setFixedWidth(260);
        const int side = std::max(16, (width() - 1080) / 2);
        bottomRow->setContentsMargins(side, 8, side, 12);
        bottomRow->setAlignment(bottom_, Qt::AlignRight);
    } else {
        bottom_->setMinimumWidth(0);
        bottom_->setMaximumWidth(QWIDGETSIZE_MAX);
        bottomRow->setContentsMargins(16, 8, 16, 12);
        bottomRow->setAlignment(bottom_, Qt::Alignment());
    }
}

void ProductFormScreen::refreshCategories() {
    const AppLocalizations& t = textsFor(this);
    if (categories_.hasError() && !categories_.isLoading()) {
        categoryError_->setText(t.categoriesError(userFacingErrorText(categories_.error())));
        categoryStack_->setCurrentWidget(categoryError_);
        return;
    }
    if (!categories_.hasValue()) {
        categoryStack_->setCurrentIndex(0);
        return;
    }
    const QSignalBlocker block(category_);
    category_->clear();
    category_->addItem(
        catalogueIcon(CatalogueIcon::folder,
                      container_.read(appThemeProvider).colorScheme.onSurfaceVariant, 18),
        t.noCategory(), QString());
    int current = 0;
    for (const CategoryEntity& category : categories_.value()) {
        category_->addItem(category.name, category.id);
        if (selectedCategoryId_ == category.id) current = category_->count() - 1;
    }
    category_->setCurrentIndex(current);
    categoryStack_->setCurrentWidget(category_);
}

void ProductFormScreen::refreshImage() {
    const bool has = imagePath_.has_value() && !imagePath_->isEmpty();
    preview_->setStoredValue(imagePath_);
    preview_->setVisible(has);
    imagePlaceholder_->setVisible(!has);
    removeImage_->setVisible(has);
    imageActions_->setCurrentIndex(imageBusy_ ? 1 : 0);
}

void ProductFormScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((width() >= kTwoColumnWidth) != twoColumns_ || !contentLayout_) arrange();
}

void ProductFormScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QString ProductFormScreen::fieldError(const QWidget* field) const {
    for (const FieldBlock* f : {&nameBlock_, &descBlock_, &priceBlock_, &costBlock_, &stockBlock_,
                                &skuBlock_, &barcodeBlock_}) {
        if (f->input == field) return f->error->isHidden() ? QString() : f->error->text();
    }
    return {};
}

void ProductFormScreen::setFieldError(FieldBlock& field, const QString& message) {
    field.error->setText(message);
    field.error->setVisible(!message.isEmpty());
    field.help->setVisible(message.isEmpty() && !field.helpText.isEmpty());
    setInputError(field.input, !message.isEmpty());
}

bool ProductFormScreen::validate() {
    const AppLocalizations& t = textsFor(this);
    auto message = [&](FieldCheck check) {
        switch (check) {
            case FieldCheck::ok:
                return QString();
            case FieldCheck::required:
                return t.required();
            case FieldCheck::invalid:
                return t.invalidValue();
            case FieldCheck::wholeNumber:
                return t.wholeNumberRequired();
        }
        return QString();
    };
    const bool isService = !restaurant_ && service_->isChecked();
    const QString nameError = message(checkName(name_->text()));
    const QString priceError = message(checkPrice(price_->text()));
    // An edited product's stock is not an input; it is not checked.
    const QString stockError = loaded_ ? QString() : message(checkStock(stock_->text(), isService));
    setFieldError(nameBlock_, nameError);
    setFieldError(priceBlock_, priceError);
    setFieldError(stockBlock_, stockError);
    return nameError.isEmpty() && priceError.isEmpty() && stockError.isEmpty();
}

void ProductFormScreen::setSaving(bool saving) {
    saving_ = saving;
    action_->setCurrentIndex(saving ? 1 : 0);
    bottom_->setEnabled(!saving);
    appBarSave_->setEnabled(!saving);
}

void ProductFormScreen::save() {
    if (saving_ || page() != Page::form) return;
    if (!validate()) return;
    setSaving(true);
    auto repository = container_.read(categoryRepositoryProvider);
    const QString business = businessId_;
    QPointer<ProductFormScreen> guard(this);
    // A category deleted while the form was open is dropped.
    whenFinished(
        guarded<std::vector<CategoryEntity>>([&] { return repository->listByBusiness(business); }),
        this, [guard](QFuture<std::vector<CategoryEntity>> done) {
            if (!guard) return;
            std::optional<QString> categoryId;
            try {
                for (const CategoryEntity& c : done.result()) {
                    if (guard->selectedCategoryId_ == c.id) categoryId = c.id;
                }
            } catch (...) {
                guard->finishSave(std::current_exception());
                return;
            }
            guard->writeProduct(categoryId);
        });
}

void ProductFormScreen::writeProduct(std::optional<QString> categoryId) {
    const bool isService = !restaurant_ && service_->isChecked();
    const bool tracks = track_->isChecked() && !isService;
    const QDateTime now = container_.read(clockProvider)->now();
    int64_t opening = 0;
    if (tracks) opening = std::max<int64_t>(0, parseWholeNumber(stock_->text()).value_or(0));

    ProductEntity p;
    p.businessId = businessId_;
    p.name = name_->text().trimmed();
    p.description = optionalText(description_->toPlainText());
    p.price = parseDecimal(price_->text()).value_or(0);
    p.costPrice = parseDecimal(cost_->text()).value_or(0);
    p.sku = optionalText(sku_->text());
    p.barcode = optionalText(barcode_->text());
    p.image = imagePath_ ? optionalText(*imagePath_) : std::nullopt;
    p.categoryId = categoryId;
    p.isAvailable = available_->isChecked();
    p.isService = isService;
    p.tracksStock = tracks;
    p.updatedAt = now;

    auto products = container_.read(productRepositoryProvider);
    QPointer<ProductFormScreen> guard(this);
    if (loaded_ || createdId_) {
        // An edit, or the product written by an earlier press whose opening stock failed: the
        // product is brought up to the form and, for the latter, only the stock is retried.
        p.id = loaded_ ? loaded_->id : *createdId_;
        p.stockQty = loaded_ ? loaded_->stockQty : 0;
        p.createdAt = loaded_ ? loaded_->createdAt : createdAt_;
        const bool retryStock = !loaded_ && opening > 0;
        const QString id = p.id;
        whenFinished(guarded<void>([&] { return products->update(p); }), this,
                     [guard, retryStock, id, opening](QFuture<void> done) {
                         if (!guard) return;
                         try {
                             done.waitForFinished();
                         } catch (...) {
                             guard->finishSave(std::current_exception());
                             return;
                         }
                         if (retryStock) {
                             guard->writeOpeningStock(id, opening);
                         } else {
                             guard->finishSave(nullptr);
                         }
                     });
        return;
    }
    p.stockQty = 0;
    p.createdAt = now;
    // The product and its opening stock in one job; the product stays when the stock fails.
    whenFinished(guarded<ProductCreation>(
                     [&] { return products->createWithOpeningStock(p, openingStock(opening)); }),
                 this, [guard, now](QFuture<ProductCreation> done) {
                     if (!guard) return;
                     ProductCreation created;
                     try {
                         created = done.result();
                     } catch (...) {
                         guard->finishSave(std::current_exception());
                         return;
                     }
                     guard->createdId_ = created.id;
                     guard->createdAt_ = now;
                     guard->finishSave(created.stockFailure);
                 });
}

OpeningStock ProductFormScreen::openingStock(int64_t quantity) const {
    const std::optional<StaffEntity> staff = container_.read(authSessionProvider);
    return {quantity, QString::fromLatin1(kOpeningStockNote),
            staff ? std::optional<QString>(staff->id) : std::nullopt};
}

void ProductFormScreen::writeOpeningStock(const QString& productId, int64_t quantity) {
    const OpeningStock opening = openingStock(quantity);
    auto adjustments = container_.read(productStockJournalProvider);
    const QString business = businessId_;
    QPointer<ProductFormScreen> guard(this);
    whenFinished(guarded<void>([&] {
                     return adjustments->apply(business, opening.note, productId, quantity,
                                               QStringLiteral("initial_stock"), opening.userId);
                 }),
                 this, [guard](QFuture<void> done) {
                     if (!guard) return;
                     try {
                         done.waitForFinished();
                     } catch (...) {
                         guard->finishSave(std::current_exception());
                         return;
                     }
                     guard->finishSave(nullptr);
                 });
}

void ProductFormScreen::finishSave(std::exception_ptr error) {
    setSaving(false);
    if (error) {
        AppSnackBar::error(this, container_, textsFor(this).saveFailed(userFacingErrorText(error)));
        return;
    }
    close();
}

void ProductFormScreen::pickImage(ImagePickerSource source) {
    imageBusy_ = true;
    refreshImage();
    QPointer<ProductFormScreen> guard(this);
    std::optional<QString> file;
    QFuture<std::optional<QString>> stored;
    try {
        file = services_.imagePicker->pick(this, source);
        if (!guard) return;
        if (!file) {
            imageBusy_ = false;
            refreshImage();
            return;
        }
        stored = persistProductImage(*file);
    } catch (...) {
        stored = QtFuture::makeExceptionalFuture<std::optional<QString>>(std::current_exception());
    }
    if (!guard) return;
    whenFinished(stored, this, [guard](QFuture<std::optional<QString>> done) {
        if (!guard) return;
        guard->imageBusy_ = false;
        try {
            const std::optional<QString> path = done.result();
            if (!path) {
                AppSnackBar::error(guard, guard->container_, textsFor(guard).couldNotSaveImage());
            } else {
                guard->imagePath_ = path;
            }
        } catch (...) {
            CrashLogger::recordError(std::current_exception(), QString(),
                                     QStringLiteral("product image"));
        }
        guard->refreshImage();
    });
}

void ProductFormScreen::removeImage() {
    imagePath_.reset();
    refreshImage();
}

void ProductFormScreen::scanBarcode() {
    QPointer<ProductFormScreen> guard(this);
    openBarcodeScanner(container_.read(appThemeProvider), this, services_.scannerFactory,
                       [guard](const std::optional<QString>& code) {
                           if (guard && code) guard->barcode_->setText(*code);
                       });
}

ProductFormScreen* openProductFormScreen(QWidget* from, ProviderContainer& container,
                                         const QString& businessId,
                                         const std::optional<QString>& productId,
                                         const ProductFormServices& services) {
    auto* page = new ProductFormScreen(container, businessId, productId, services, from->window());
    pushPage(from, page);
    return page;
}
