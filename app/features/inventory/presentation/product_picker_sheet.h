#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "features/products/domain/entities/product_entity.h"
#include "ui/theme/app_theme.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The sheet in which products are ticked for a stock adjustment. It works on a copy of the
// selection; the page takes that copy back however the sheet is closed.
class ProductPickerSheet : public QDialog {
    Q_OBJECT

public:
    ProductPickerSheet(const AppTheme& theme, std::vector<ProductEntity> offered,
                       QStringList selection, QWidget* parent = nullptr);

    // Ticked ids: those selected before first, then the newly ticked in ticking order.
    const QStringList& pendingSelection() const { return pending_; }
    void setTicked(const QString& productId, bool ticked);
    void clearPending();

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* okButton() const { return ok_; }
    // The names listed for the search, in order.
    QStringList listedNames() const;

private:
    void refill();
    void showCount();

    std::vector<ProductEntity> offered_;
    QStringList pending_;
    QString query_;
    bool filling_ = false;
    QLineEdit* search_;
    QLabel* count_;
    QListWidget* list_;
    QLabel* none_;
    QPushButton* clear_;
    QPushButton* ok_;
};
