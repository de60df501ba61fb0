#include "features/products/domain/barcode_entry.h"

#include <QPointer>
#include <QTimer>
#include <optional>
#include <utility>

#include "features/products/domain/catalogue_model.h"

BarcodeEntry::BarcodeEntry(CatalogueModel* catalogue, Field field, Actions actions, QObject* parent)
    : QObject(parent),
      catalogue_(catalogue),
      field_(std::move(field)),
      actions_(std::move(actions)) {}

void BarcodeEntry::whenComplete(std::function<void()> step) {
    QPointer<BarcodeEntry> guard(this);
    catalogue_->afterComplete([guard, step = std::move(step)] {
        if (guard) step();
    });
}

void BarcodeEntry::textChanged(const QString& text) {
    if (!catalogue_->isComplete()) {
        whenComplete([this, text] { (void)change(text); });
        if (actions_.filter) actions_.filter();
        return;
    }
    if (!change(text) && actions_.filter) actions_.filter();
}

void BarcodeEntry::entered() {
    const QString text = field_.text();
    if (text.trimmed().isEmpty()) return;
    whenComplete([this, text] { enter(text); });
}

QString BarcodeEntry::afterTaken(const QString& text) const {
    return !taken_.isEmpty() && text.startsWith(taken_) ? text.mid(taken_.size()) : text;
}

bool BarcodeEntry::change(const QString& text) {
    // Edited before its clear (a backspace, a new text): that barcode is no longer waiting.
    if (!taken_.isEmpty() && !text.startsWith(taken_)) taken_.clear();
    const std::optional<ProductEntity> match = catalogue_->uniqueBarcode(afterTaken(text));
    if (!match) return false;
    const bool clearWaits = !taken_.isEmpty();
    taken_ = text;
    if (actions_.barcode) actions_.barcode(*match);
    // Cleared once this change has finished: clearing inside it would lose the next key of
    // the burst.
    if (!clearWaits) {
        QTimer::singleShot(0, this, [this] { removeFromField(std::exchange(taken_, QString())); });
    }
    return true;
}

void BarcodeEntry::enter(const QString& text) {
    if (!actions_.enter) return;
    // Nothing past a barcode taken: this Enter ended the scan.
    const QString rest = afterTaken(text).trimmed();
    if (rest.isEmpty()) return;
    const std::optional<ProductEntity> match = catalogue_->uniqueSearchMatch(rest);
    if (!match) return;
    actions_.enter(*match);
    taken_.clear();
    removeFromField(text);
}

void BarcodeEntry::removeFromField(const QString& taken) {
    if (taken.isEmpty()) return;
    const QString now = field_.text();
    if (now.startsWith(taken)) field_.setText(now.mid(taken.size()));
}
