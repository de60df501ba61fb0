#pragma once

#include <QWidget>
#include <optional>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/repositories/product_writes.h"
#include "features/products/presentation/product_form_services.h"

class ProductImagePreview;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// Adds one product to a business, or edits one. Saving writes the product through the
// product repository and, for a new stocked product, its opening stock as an
// "initial_stock" adjustment; then the page closes. Editing never moves the stock.
class ProductFormScreen : public QWidget {
    Q_OBJECT
public:
    enum class Page { loading, notFound, form };

    ProductFormScreen(ProviderContainer& container, QString businessId,
                      std::optional<QString> productId, ProductFormServices services = {},
                      QWidget* parent = nullptr);
    ~ProductFormScreen() override;

    Page page() const;
    bool isEditing() const { return loaded_.has_value(); }
    bool isSaving() const { return saving_; }
    bool isImageBusy() const { return imageBusy_; }
    const std::optional<QString>& imagePath() const { return imagePath_; }
    const std::optional<QString>& selectedCategoryId() const { return selectedCategoryId_; }
    // The product the form wrote before its opening stock failed, when that happened.
    const std::optional<QString>& createdProductId() const { return createdId_; }
    bool isTwoColumns() const { return twoColumns_; }

    QLineEdit* nameField() const { return name_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QLineEdit* priceField() const { return price_; }
    QLineEdit* costField() const { return cost_; }
    QLineEdit* stockField() const { return stock_; }
    QLineEdit* skuField() const { return sku_; }
    QLineEdit* barcodeField() const { return barcode_; }
    QComboBox* categoryBox() const { return category_; }
    QCheckBox* serviceSwitch() const { return service_; }
    QCheckBox* trackSwitch() const { return track_; }
    QCheckBox* availableSwitch() const { return available_; }
    QPushButton* bottomButton() const { return bottom_; }
    QPushButton* appBarSave() const { return appBarSave_; }
    QToolButton* scanButton() const { return scan_; }
    QToolButton* newCategoryButton() const { return newCategory_; }
    // The message under a field (empty when it passed).
    QString fieldError(const QWidget* field) const;

    void save();
    void pickImage(ImagePickerSource source);
    void removeImage();
    void scanBarcode();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct FieldBlock {
        QWidget* block = nullptr;
        QWidget* input = nullptr;
        QLabel* help = nullptr;
        QLabel* error = nullptr;
        QString helpText;
    };

    void buildForm();
    FieldBlock makeField(const QString& label, QWidget* input, const QString& help = QString());
    QWidget* makeHeader(const QString& title);
    QFrame* makeToggle(QCheckBox*& box, const QIcon& icon, const QColor& accent,
                       const QString& title, const QString& description);
    QWidget* makeImageCard();
    void fill(const ProductEntity& product);
    void arrange();
    void updateFlags();
    void refreshCategories();
    void refreshImage();
    void setSaving(bool saving);
    void setFieldError(FieldBlock& field, const QString& message);
    bool validate();
    void finishSave(std::exception_ptr error);
    void writeProduct(std::optional<QString> categoryId);
    void writeOpeningStock(const QString& productId, int64_t quantity);
    OpeningStock openingStock(int64_t quantity) const;

    ProviderContainer& container_;
    QString businessId_;
    std::optional<QString> productId_;
    ProductFormServices services_;
    bool restaurant_ = false;

    std::optional<ProductEntity> loaded_;
    std::optional<QString> createdId_;
    QDateTime createdAt_;
    std::optional<QString> selectedCategoryId_;
    std::optional<QString> imagePath_;
    bool saving_ = false;
    bool imageBusy_ = false;
    bool twoColumns_ = false;
    AsyncValue<std::vector<CategoryEntity>> categories_ =
        AsyncValue<std::vector<CategoryEntity>>::loading();

    QStackedWidget* pages_;
    QWidget* loadingPage_;
    QWidget* notFoundPage_;
    QWidget* formPage_;
    QLabel* title_;
    QStackedWidget* action_;
    QPushButton* appBarSave_;
    QWidget* content_;
    QBoxLayout* contentLayout_ = nullptr;
    QWidget* bottomBar_;
    QPushButton* bottom_;

    QLineEdit* name_;
    QPlainTextEdit* description_;
    QLineEdit* price_;
    QLineEdit* cost_;
    QLineEdit* stock_;
    QLineEdit* sku_;
    QLineEdit* barcode_;
    QComboBox* category_;
    QCheckBox* service_ = nullptr;
    QCheckBox* track_ = nullptr;
    QCheckBox* available_ = nullptr;
    QToolButton* scan_;
    QToolButton* newCategory_;
    QStackedWidget* categoryStack_;
    QLabel* categoryError_;

    FieldBlock nameBlock_, descBlock_, priceBlock_, costBlock_, stockBlock_, skuBlock_,
        barcodeBlock_, categoryBlock_;
    QWidget* pricingRow_;
    QWidget* skuRow_;
    QWidget* categoryRow_;
    QWidget *typeHeader_, *visibilityHeader_, *basicHeader_, *pricingHeader_, *inventoryHeader_,
        *organizationHeader_, *imageHeader_;
    QFrame *serviceToggle_, *trackToggle_, *visibilityToggle_;
    QWidget* imageCard_;
    ProductImagePreview* preview_;
    QWidget* imagePlaceholder_;
    QStackedWidget* imageActions_;
    QPushButton* removeImage_;

    ProviderSubscription categoriesSubscription_;
};

// Pushes the form as a full page over `from`'s window: a new product without a product id.
ProductFormScreen* openProductFormScreen(QWidget* from, ProviderContainer& container,
                                         const QString& businessId,
                                         const std::optional<QString>& productId,
                                         const ProductFormServices& services = {});
