#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "features/products/domain/entities/product_entity.h"

class CatalogueModel;

// A search field that takes barcodes from a reader typing like a keyboard: a change of the
// text that completes a product's barcode takes that product, and the barcode is cleared from
// the field once the change has finished. A reader sends its digits and its Enter (or Tab) in
// one burst, before that clear, so what follows a taken barcode is judged on its own:
//  - an Enter on a text already taken (or waiting to be) takes nothing more;
//  - characters typed after it are kept when the barcode is cleared, and are a barcode or a
//    search of their own.
// Until the catalogue's index is in, the changes and Enters wait and are then taken in the
// order they came, so the outcome does not depend on when the index comes.
class BarcodeEntry : public QObject {
    Q_OBJECT
public:
    struct Field {
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
    };
    struct Actions {
        // A barcode matched one product.
        std::function<void(const ProductEntity&)> barcode;
        // Enter matched one shown product; none: Enter takes nothing.
        std::function<void(const ProductEntity&)> enter;
        // The text changed without taking a barcode: the shown products follow it.
        std::function<void()> filter;
    };

    BarcodeEntry(CatalogueModel* catalogue, Field field, Actions actions, QObject* parent);

    // The field's text changed to `text`.
    void textChanged(const QString& text);
    // Enter was pressed in the field.
    void entered();

private:
    bool change(const QString& text);
    void enter(const QString& text);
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
};
