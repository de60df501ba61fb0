/*
 * Declares the page widget that shows a ProductFormModel. The page kind, the busy flags, the image
 * path, the chosen category and the created product id are read straight from the model, so the
 * widget keeps no second copy of them. What it holds itself is the view side: the child widgets,
 * the column layout flag and the latest category list with its subscription. Callers can drive the
 * form through the field accessors and through save(), pickImage(), removeImage() and
 * scanBarcode().
 */
#pragma once

#include <QWidget>
#include <optional>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/categories/domain/entities/category_entity.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/repositories/product_writes.h"
#include "features/products/presentation/product_form_model.h"
#include "features/products/presentation/product_form_services.h"

// Forward declarations are enough because this header uses these types only through pointers and
// references; code that calls into them needs their full headers.
class AppLocalizations;
struct AppColorScheme;
struct AppTheme;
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
class QVBoxLayout;

// Adds one product to a business, or edits one. Saving writes the product through the
// product repository and, for a new stocked product, its opening stock as an
// "initial_stock" adjustment; then the page closes. Editing never moves the stock. The view
// of a ProductFormModel, which holds the form's state and rules.
class ProductFormScreen : public QWidget {
    Q_OBJECT
public:
    using Page = ProductFormModel::Page;

    // An empty `productId` means a new product, and a set one names the product to edit.
    // `services` may be left out, which hands in a set with empty members. The container is taken
    // by reference and kept, so it must outlive the screen.
    ProductFormScreen(ProviderContainer& container, QString businessId,
                      std::optional<QString> productId, ProductFormServices services = {},
                      QWidget* parent = nullptr);
    ~ProductFormScreen() override;

    ProductFormModel* model() const { return model_; }
    Page page() const { return model_->page(); }
    bool isEditing() const { return model_->isEditing(); }
    bool isSaving() const { return model_->isSaving(); }
    bool isImageBusy() const { return model_->isImageBusy(); }
    // Returns a reference into the model, not a copy: take a copy before calling anything that may
    // change the image.
    const std::optional<QString>& imagePath() const { return model_->imagePath(); }
    const std::optional<QString>& selectedCategoryId() const { return model_->categoryId(); }
    // The product the form wrote before its opening stock failed, when that happened.
    const std::optional<QString>& createdProductId() const { return model_->createdProductId(); }
    bool isTwoColumns() const { return twoColumns_; }

    // These accessors hand out the form's own widgets, so a change made through them is a change
    // to the live form. The pointers are good only while the screen exists.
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
    // One labelled input with the texts that belong to it. The pointers start null and `helpText`
    // starts empty, so a default block is an unfilled one. Keeping the help string beside its
    // label means the text is still at hand when the label shows something else.
    struct FieldBlock {
        QWidget* block = nullptr;
        QWidget* input = nullptr;
        QLabel* help = nullptr;
        QLabel* error = nullptr;
        QString helpText;
    };

    void buildForm();
    void buildAppBar(const AppTheme& theme, QVBoxLayout* column);
    void buildScroll(QVBoxLayout* column);
    void buildFields(const AppLocalizations& t, const AppColorScheme& c);
    void bindFields();
    void buildFieldRows();
    void buildCategoryRow(const AppLocalizations& t, const AppTheme& theme);
    void buildHeadersAndToggles(const AppLocalizations& t, const AppColorScheme& c);
    void buildBottomBar(QVBoxLayout* column);
    // Hands the block back by value, so the caller stores it in one of the `...Block_` members.
    // `help` may be left out, which passes an empty string.
    FieldBlock makeField(const QString& label, QWidget* input, const QString& help = QString());
    QWidget* makeHeader(const QString& title);
    // `box` is a reference to a pointer, so the call can set the caller's own member, such as
    // `service_`, while the frame around it is the return value.
    QFrame* makeToggle(QCheckBox*& box, const QIcon& icon, const QColor& accent,
                       const QString& title, const QString& description);
    QWidget* makeImageCard();
    void fill();
    // Takes a QLineEdit only, so the description, which is a QPlainTextEdit, cannot be passed
    // here.
    void bind(QLineEdit* field, ProductFormModel::Field which);
    void arrange();
    void placeBottomButton();
    void refresh();
    void updateFlags();
    void refreshCategories();
    void refreshImage();
    void setFieldError(FieldBlock& field, product_form_input::FieldCheck check);

    // A reference, not an owner; it cannot be pointed at another container after construction.
    ProviderContainer& container_;
    ProductFormServices services_;
    ProductFormModel* model_;
    bool restaurant_ = false;
    bool twoColumns_ = false;
    // Starts as loading rather than as an empty list, so "no answer yet" can be told apart from
    // "this business has no categories".
    AsyncValue<std::vector<CategoryEntity>> categories_ =
        AsyncValue<std::vector<CategoryEntity>>::loading();

    // The widget pointers without an initializer hold no usable value until they are assigned, so
    // nothing may read them before the form is built.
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

    // Held by value, so the blocks live as long as the screen; the widgets inside them are only
    // pointed to.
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

    // Declared last, so it is the first member to be destroyed, while `categories_` and the other
    // members still exist.
    ProviderSubscription categoriesSubscription_;
};

// Pushes the form as a full page over `from`'s window: a new product without a product id.
ProductFormScreen* openProductFormScreen(QWidget* from, ProviderContainer& container,
                                         const QString& businessId,
                                         const std::optional<QString>& productId,
                                         const ProductFormServices& services = {});
