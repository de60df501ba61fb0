/*
 * Turns a stored product into editable texts and switches, and turns them back into an entity on
 * save. start() either reads the product or prepares an empty form, and loaded() then tells the
 * view to take the texts over. From there the setters change the state and emit changed() where
 * another part of the form depends on it. save() checks the fields and goes on to write(), whose
 * outcome is told by saved() or saveFailed(). The steps that wait for a store are coroutines that
 * work on the same members as the setters.
 */
#include "features/products/presentation/product_form_model.h"

#include "core/assets/logo_image_guard.h"
#include "core/assets/product_image_storage.h"
#include "core/async/future_of.h"
#include "core/diagnostics/crash_logger.h"

using namespace product_form_input;

namespace {
const char* const kOpeningStockNote = "Opening stock when product was created";
}  // namespace

ProductFormModel::ProductFormModel(QString businessId, std::optional<QString> productId,
                                   bool restaurant, ProductFormStores stores, QObject* parent)
    : QObject(parent),
      businessId_(std::move(businessId)),
      productId_(std::move(productId)),
      restaurant_(restaurant),
      stores_(std::move(stores)) {
    // write() uses the clock without testing it, so one has to be in place from the start.
    if (!stores_.clock) stores_.clock = Clock::system();
}

void ProductFormModel::start() {
    if (productId_) {
        read(*productId_);
        return;
    }
    texts_[int(Field::stock)] = QStringLiteral("0");
    page_ = Page::form;
    emit loaded();
}

// The id is taken by value so that it lives in the coroutine frame. The lambda below refers to it,
// and a reference to the caller's string could be left dangling during the wait.
Task<void> ProductFormModel::read(QString productId) {
    std::optional<ProductEntity> product;
    try {
        QFuture<std::optional<ProductEntity>> reading =
            futureOf([&] { return stores_.products->getById(productId); });
        product = co_await awaitFuture(reading, this);
    } catch (...) {
        // A failed read reads as a missing product.
    }
    if (!product) {
        page_ = Page::notFound;
        emit changed();
        co_return;
    }
    // From here isEditing() is true, which also switches off the digit filter and the check of the
    // stock text. It has to precede loaded(), since the view chooses its titles and locks the
    // stock field by it.
    loaded_ = product;
    const ProductEntity& p = *product;
    texts_[int(Field::name)] = p.name;
    texts_[int(Field::description)] = p.description.value_or(QString());
    texts_[int(Field::price)] = formatAmount(p.price);
    texts_[int(Field::cost)] = formatAmount(p.costPrice);
    texts_[int(Field::stock)] = QString::number(p.stockQty);
    texts_[int(Field::sku)] = p.sku.value_or(QString());
    texts_[int(Field::barcode)] = p.barcode.value_or(QString());
    categoryId_ = p.categoryId;
    service_ = p.isService;
    tracks_ = p.tracksStock;
    available_ = p.isAvailable;
    imagePath_ = optionalText(p.image.value_or(QString()));
    page_ = Page::form;
    emit loaded();
}

QString ProductFormModel::text(Field field) const { return texts_[int(field)]; }

QString ProductFormModel::setText(Field field, const QString& typed) {
    QString kept = typed;
    if (field == Field::price || field == Field::cost) kept = filterDecimal(typed);
    // An edited product's stock is the stored count, which may be below zero.
    if (field == Field::stock && !loaded_) kept = filterDigits(typed);
    texts_[int(field)] = kept;
    return kept;
}

// An empty id counts as no category; that is what the view's "no category" row carries.
void ProductFormModel::setCategoryId(std::optional<QString> id) {
    categoryId_ = id && !id->isEmpty() ? std::move(id) : std::nullopt;
}

// Switching off again restores nothing: with tracking on and 12 typed, turning the service on and
// off leaves tracking off and the text at 0.
void ProductFormModel::setService(bool on) {
    service_ = on;
    if (on) {
        tracks_ = false;
        texts_[int(Field::stock)] = QStringLiteral("0");
    }
    emit changed();
}

void ProductFormModel::setTracksStock(bool on) {
    tracks_ = on;
    if (!on) texts_[int(Field::stock)] = QStringLiteral("0");
    emit changed();
}

// No changed() here, as no other field depends on this switch.
void ProductFormModel::setAvailable(bool on) { available_ = on; }

void ProductFormModel::setImageBusy(bool busy) {
    imageBusy_ = busy;
    emit changed();
}

// The busy state is ended on both paths, here for a cancelled pick and at the end of storeImage()
// otherwise. resultCount() is asked before result(), which needs a result to exist; a finished
// future without one goes on to storeImage().
void ProductFormModel::storePickedImage(QFuture<std::optional<QString>> picked) {
    // A cancelled pick ends at once; a stored one waits for its file.
    if (picked.isFinished() && picked.resultCount() > 0 && !picked.result()) {
        setImageBusy(false);
        return;
    }
    imageBusy_ = true;
    storeImage(std::move(picked));
}

Task<void> ProductFormModel::storeImage(QFuture<std::optional<QString>> picked) {
    try {
        const std::optional<QString> file = co_await awaitFuture(picked, this);
        if (file) {
            QFuture<std::optional<QString>> storing =
                futureOf([&] { return persistProductImage(*file); });
            const std::optional<QString> path = co_await awaitFuture(storing, this);
            if (path)
                imagePath_ = path;
            else if (!isReadablePictureFile(*file))
                emit imageFormatRefused();
            else
                emit imageRefused();
        }
    } catch (const PictureTooLarge& tooLarge) {
        emit imageTooLarge(tooLarge.size());
    } catch (...) {
        CrashLogger::recordError(std::current_exception(), QString(),
                                 QStringLiteral("product image"));
    }
    // Reached after success, refusal and failure alike. Its changed() is also what makes the view
    // show the new path.
    setImageBusy(false);
}

void ProductFormModel::removeImage() {
    imagePath_.reset();
    emit changed();
}

FieldCheck ProductFormModel::check(Field field) const { return checks_[int(field)]; }

// The cost is not checked: text that does not parse is written as 0 by productOf().
bool ProductFormModel::validate() {
    checks_[int(Field::name)] = checkName(text(Field::name));
    checks_[int(Field::price)] = checkPrice(text(Field::price));
    // An edited product's stock is not an input; it is not checked.
    checks_[int(Field::stock)] =
        loaded_ ? FieldCheck::ok : checkStock(text(Field::stock), isService());
    return checks_[int(Field::name)] == FieldCheck::ok &&
           checks_[int(Field::price)] == FieldCheck::ok &&
           checks_[int(Field::stock)] == FieldCheck::ok;
}

void ProductFormModel::save(std::optional<QString> userId) {
    if (saving_ || page_ != Page::form) return;
    const bool valid = validate();
    // Set before changed(), so the view already sees the save running, and before write(), so a
    // second press is turned away.
    if (valid) saving_ = true;
    emit changed();
    if (valid) write(std::move(userId));
}

// Leaves id, stockQty and createdAt to write(), because they differ between a new product and a
// stored one.
ProductEntity ProductFormModel::productOf(const std::optional<QString>& categoryId,
                                          const QDateTime& now) const {
    ProductEntity p;
    p.businessId = businessId_;
    p.name = text(Field::name).trimmed();
    p.description = optionalText(text(Field::description));
    p.price = parseDecimal(text(Field::price)).value_or(0);
    p.costPrice = parseDecimal(text(Field::cost)).value_or(0);
    p.sku = optionalText(text(Field::sku));
    p.barcode = optionalText(text(Field::barcode));
    p.image = imagePath_ ? optionalText(*imagePath_) : std::nullopt;
    p.categoryId = categoryId;
    p.isAvailable = available_;
    p.isService = isService();
    p.tracksStock = showsStock();
    p.updatedAt = now;
    return p;
}

Task<void> ProductFormModel::write(std::optional<QString> userId) {
    std::exception_ptr failure;
    try {
        // A category deleted while the form was open is dropped.
        QFuture<std::vector<CategoryEntity>> listing =
            futureOf([&] { return stores_.categories->listByBusiness(businessId_); });
        const std::vector<CategoryEntity> categories = co_await awaitFuture(listing, this);
        // Stays empty unless the chosen id is in the fresh list.
        std::optional<QString> categoryId;
        for (const CategoryEntity& c : categories)
            if (categoryId_ == c.id) categoryId = c.id;
        const QDateTime now = stores_.clock->now();
        // With 12 typed this is 12 for a stocked good and 0 for a service or an untracked product,
        // whatever the text says.
        const int64_t opening =
            showsStock() ? std::max<int64_t>(0, parseWholeNumber(text(Field::stock)).value_or(0))
                         : 0;
        ProductEntity p = productOf(categoryId, now);
        if (loaded_ || createdId_) {
            // An edit, or the product written by an earlier press whose opening stock failed:
            // the product is brought up to the form and, for the latter, only the stock is
            // retried.
            p.id = loaded_ ? loaded_->id : *createdId_;
            p.stockQty = loaded_ ? loaded_->stockQty : 0;
            p.createdAt = loaded_ ? loaded_->createdAt : createdAt_;
            QFuture<void> updating = futureOf([&] { return stores_.products->update(p); });
            co_await awaitFuture(updating, this);
            if (!loaded_ && opening > 0) {
                QFuture<void> stocking = futureOf([&] {
                    return stores_.journal->apply(businessId_,
                                                  QString::fromLatin1(kOpeningStockNote), p.id,
                                                  opening, QStringLiteral("initial_stock"), userId);
                });
                co_await awaitFuture(stocking, this);
            }
        } else {
            // The count starts at 0 because the opening amount travels separately in OpeningStock.
            p.stockQty = 0;
            p.createdAt = now;
            const OpeningStock stock{opening, QString::fromLatin1(kOpeningStockNote), userId};
            // The product and its opening stock in one job; the product stays when the stock
            // fails.
            QFuture<ProductCreation> creating =
                futureOf([&] { return stores_.products->createWithOpeningStock(p, stock); });
            const ProductCreation created = co_await awaitFuture(creating, this);
            // Kept even when the stock failed, so that the next press takes the update branch
            // instead of creating a second product.
            createdId_ = created.id;
            createdAt_ = now;
            failure = created.stockFailure;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Success and failure meet here, so the form is usable again before either signal is sent.
    saving_ = false;
    emit changed();
    if (failure)
        emit saveFailed(failure);
    else
        emit saved();
}
