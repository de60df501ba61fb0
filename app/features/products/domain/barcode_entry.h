#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

#include "features/products/domain/entities/product_entity.h"

class CatalogueModel;
class QTimer;

// A search field that takes barcodes from a reader typing like a keyboard: a change of the
// text that completes a product's barcode takes that product, and the barcode is cleared from
// the field once the change has finished. A reader sends its digits and its Enter (or Tab) in
// one burst, before that clear, so what follows a taken barcode is judged on its own:
//  - an Enter or a Tab on a text already taken (or waiting to be) takes nothing more, and the
//    Tab leaves the focus in the field, where the next scan goes;
//  - characters typed after it are kept when the barcode is cleared, and are a barcode or a
//    search of their own.
// A code that another product's code begins with ("12" beside "1234567890128") is not taken
// while its burst may still be coming: it is taken by the Enter or Tab that ends the burst, or
// once the keys have rested for kRestMilliseconds.
// Until the catalogue's index is in, the changes, Enters and Tabs wait and are then taken in
// the order they came, so the outcome does not depend on when the index comes.
class BarcodeEntry : public QObject {
    Q_OBJECT
public:
    // A reader sends its keys a few milliseconds apart, a person a few keys a second; a pause
    // this long ends a reader's burst, while a person typing a longer code has mostly gone on.
    static constexpr int kRestMilliseconds = 600;

    struct Field {
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
    };
    struct Actions {
        // A barcode matched one product.
        std::function<void(const ProductEntity&)> barcode;
        // Enter matched one shown product; none: Enter takes nothing but barcodes.
        std::function<void(const ProductEntity&)> enter;
        // The text changed without taking a barcode: the shown products follow it.
        std::function<void()> filter;
    };

    BarcodeEntry(CatalogueModel* catalogue, Field field, Actions actions, QObject* parent);

    // The field's text changed to `text`.
    void textChanged(const QString& text);
    // Enter was pressed in the field.
    void entered();
    // Tab (or Shift+Tab) was pressed in the field. True when it ends a scan: the field keeps
    // it, and the focus. False when the focus is to move on as usual.
    bool tabPressed();

private:
    // `ended`: the burst is over (an Enter, a Tab, a rest), so a code that begins another's
    // is taken too.
    bool change(const QString& text, bool ended);
    void enter(const QString& text);
    void take(const QString& text, const ProductEntity& product);
    // A Tab, or the rest after the keys: takes a code that waited for its burst to end.
    bool endBurst(const QString& text);
    // What `text` holds past the barcode taken last, while that one waits for its clear.
    QString afterTaken(const QString& text) const;
    // Takes `taken` off the start of the field, keeping what was typed after it; a field
    // edited otherwise is left alone.
    void removeFromField(const QString& taken);
    void whenComplete(std::function<void()> step);

    CatalogueModel* catalogue_;
    Field field_;
    Actions actions_;
    // The field's text when a barcode was taken, until the barcode is cleared from it.
    QString taken_;
    // Runs while a code that begins another's waits for the end of its burst.
    QTimer* rest_;
    // Since the last barcode was taken: a Tab that ends its burst may come after its clear.
    QElapsedTimer sinceTaken_;
};
