#pragma once

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSize>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "core/async/task.h"
#include "core/utils/clock.h"
#include "features/categories/domain/repositories/category_repository.h"
#include "features/products/domain/entities/product_entity.h"
#include "features/products/domain/product_form_input.h"
#include "features/products/domain/repositories/product_repository.h"
#include "features/products/domain/repositories/product_stock_journal.h"

// What the product form reads and writes.
struct ProductFormStores {
    std::shared_ptr<ProductRepository> products;
    std::shared_ptr<CategoryRepository> categories;
    std::shared_ptr<ProductStockJournal> journal;
    std::shared_ptr<Clock> clock;
};

// The state and rules of the product form, apart from its widgets: the product it edits, the
// texts and switches as typed, their checks, and the save. The view shows it and hands it what
// the person types.
class ProductFormModel : public QObject {
    Q_OBJECT

public:
    enum class Page { loading, notFound, form };
    enum class Field { name, description, price, cost, stock, sku, barcode };

    // `productId` none: a new product.
    ProductFormModel(QString businessId, std::optional<QString> productId, bool restaurant,
                     ProductFormStores stores, QObject* parent = nullptr);

    // Reads the product to edit; a new product's form is shown at once (loaded() before this
    // returns). A product that cannot be read reads as missing.
    void start();

    Page page() const { return page_; }
    bool isEditing() const { return loaded_.has_value(); }
    bool isRestaurant() const { return restaurant_; }
    const QString& businessId() const { return businessId_; }
    // The product read for editing, as it was stored.
    const std::optional<ProductEntity>& loadedProduct() const { return loaded_; }

    QString text(Field field) const;
    // Keeps what the field may hold of `typed` (amounts their number, a new product's stock
    // its digits; an edited product's stock is shown, never typed) and answers it.
    QString setText(Field field, const QString& typed);
    const std::optional<QString>& categoryId() const { return categoryId_; }
    void setCategoryId(std::optional<QString> id);
    // The restaurant flavour has no services.
    bool isService() const { return !restaurant_ && service_; }
    // A service tracks no stock; turning either on leaves the stock at 0.
    void setService(bool on);
    bool tracksStock() const { return tracks_; }
    void setTracksStock(bool on);
    bool isAvailable() const { return available_; }
    void setAvailable(bool on);
    // Whether the stock field shows: a stocked good.
    bool showsStock() const { return tracks_ && !isService(); }

    const std::optional<QString>& imagePath() const { return imagePath_; }
    bool isImageBusy() const { return imageBusy_; }
    void setImageBusy(bool busy);
    // Stores the file `picked` answers (the picker's choice, none when cancelled) as the
    // product's image; a file that is no picture in a format read here is refused
    // (imageFormatRefused()), a picture of refused proportions too (imageRefused()), and one
    // whose size cannot be decoded within bounds (imageTooLarge()).
    void storePickedImage(QFuture<std::optional<QString>> picked);
    void removeImage();

    // The last check of the field (ok before the first save).
    product_form_input::FieldCheck check(Field field) const;

    bool isSaving() const { return saving_; }
    // Checks the fields (changed() shows their messages); when they pass, writes the product
    // and, for a new stocked one, its opening stock noted as `userId`'s. Ends with saved() or
    // saveFailed(). After the opening stock failed, the next save only retries the stock.
    void save(std::optional<QString> userId);
    // The product written before its opening stock failed, when that happened.
    const std::optional<QString>& createdProductId() const { return createdId_; }

signals:
    // The product to edit was read (or the new one set up): the view fills its fields.
    void loaded();
    // A page, a switch, a check, the image or the saving state changed.
    void changed();
    void imageRefused();
    void imageFormatRefused();
    void imageTooLarge(QSize size);
    void saved();
    void saveFailed(std::exception_ptr error);

private:
    Task<void> read(QString productId);
    Task<void> write(std::optional<QString> userId);
    Task<void> storeImage(QFuture<std::optional<QString>> picked);
    bool validate();
    ProductEntity productOf(const std::optional<QString>& categoryId, const QDateTime& now) const;

    QString businessId_;
    std::optional<QString> productId_;
    bool restaurant_;
    ProductFormStores stores_;

    Page page_ = Page::loading;
    std::optional<ProductEntity> loaded_;
    std::optional<QString> createdId_;
    QDateTime createdAt_;
    QString texts_[7];
    std::optional<QString> categoryId_;
    bool service_ = false;
    bool tracks_ = true;
    bool available_ = true;
    std::optional<QString> imagePath_;
    bool imageBusy_ = false;
    bool saving_ = false;
    product_form_input::FieldCheck checks_[7] = {};
};
