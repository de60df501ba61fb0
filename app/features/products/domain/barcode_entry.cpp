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
      actions_(std::move(actions)),
      rest_(new QTimer(this)) {
    rest_->setSingleShot(true);
    rest_->setInterval(kRestMilliseconds);
    connect(rest_, &QTimer::timeout, this,
            [this] { whenComplete([this] { (void)endBurst(field_.text()); }); });
}

void BarcodeEntry::whenComplete(std::function<void()> step) {
    QPointer<BarcodeEntry> guard(this);
    catalogue_->afterComplete([guard, step = std::move(step)] {
        if (guard) step();
    });
}

void BarcodeEntry::textChanged(const QString& text) {
    if (!catalogue_->isComplete()) {
        whenComplete([this, text] { (void)change(text, false); });
        if (actions_.filter) actions_.filter();
        return;
    }
    if (!change(text, false) && actions_.filter) actions_.filter();
}

void BarcodeEntry::entered() {
    const QString text = field_.text();
    if (text.trimmed().isEmpty()) return;
    whenComplete([this, text] { enter(text); });
}

bool BarcodeEntry::tabPressed() {
    const QString text = field_.text();
    if (!catalogue_->isComplete()) {
        // Whether the text is a barcode is known once the index is in; a text typed this
        // early comes from a reader far more often than from a person.
        if (text.trimmed().isEmpty()) return false;
        whenComplete([this, text] { (void)endBurst(text); });
        return true;
    }
    // The scan's barcode was taken (and maybe cleared already): this Tab ended it.
    const bool justTaken = sinceTaken_.isValid() && sinceTaken_.elapsed() < kRestMilliseconds;
    if (justTaken && afterTaken(text).trimmed().isEmpty()) {
        sinceTaken_.invalidate();
        return true;
    }
    return endBurst(text);
}

QString BarcodeEntry::afterTaken(const QString& text) const {
    return !taken_.isEmpty() && text.startsWith(taken_) ? text.mid(taken_.size()) : text;
}

bool BarcodeEntry::change(const QString& text, bool ended) {
    // Edited before its clear (a backspace, a new text): that barcode is no longer waiting.
    if (!taken_.isEmpty() && !text.startsWith(taken_)) taken_.clear();
    const QString code = afterTaken(text);
    // New keys begin a burst of their own.
    if (!code.trimmed().isEmpty()) sinceTaken_.invalidate();
    const std::optional<ProductEntity> match = catalogue_->uniqueBarcode(code);
    if (!match) {
        rest_->stop();
        return false;
    }
    // The burst may be on its way to a longer code that begins with this one.
    if (!ended && catalogue_->barcodeContinues(code)) {
        rest_->start();
        return false;
    }
    take(text, *match);
    return true;
}

void BarcodeEntry::take(const QString& text, const ProductEntity& product) {
    rest_->stop();
    const bool clearWaits = !taken_.isEmpty();
    taken_ = text;
    sinceTaken_.start();
    if (actions_.barcode) actions_.barcode(product);
    // Cleared once this change has finished: clearing inside it would lose the next key of
    // the burst.
    if (!clearWaits) {
        QTimer::singleShot(0, this, [this] { removeFromField(std::exchange(taken_, QString())); });
    }
}

bool BarcodeEntry::endBurst(const QString& text) {
    if (afterTaken(text).trimmed().isEmpty()) return false;
    return change(text, true);
}

void BarcodeEntry::enter(const QString& text) {
    // Nothing past a barcode taken: this Enter ended the scan.
    const QString rest = afterTaken(text).trimmed();
    if (rest.isEmpty()) return;
    // A code that begins another's waited for this Enter.
    if (endBurst(text)) return;
    if (!actions_.enter) return;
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
