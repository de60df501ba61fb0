#pragma once

#include <QFrame>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "features/customers/providers/customers_stream_provider.h"
#include "shared/lazy_row_list.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// One customer: name, phone and email; the walk-in customer has a "Default" badge and
// neither actions nor a reaction to taps.
class CustomerTile : public TapCard {
    Q_OBJECT

public:
    CustomerTile(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const CustomerEntity& customer);
    using QFrame::show;

    const CustomerEntity& customer() const { return customer_; }
    QString nameText() const;
    QStringList detailLines() const;
    QLabel* badge() const { return badge_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

signals:
    void editRequested(const CustomerEntity& customer);
    void deleteRequested(const CustomerEntity& customer);

private:
    AppTheme theme_;
    CustomerEntity customer_;
    QLabel* icon_;
    QLabel* name_;
    QLabel* badge_;
    QLabel* phone_;
    QLabel* email_;
    QToolButton* edit_;
    QToolButton* delete_;
};

// The customers of the current business, the walk-in customer first: add, edit and delete
// through the customer sheet and a confirmation. Whoever reaches it may use it.
class CustomersListScreen : public ListPage {
    Q_OBJECT

public:
    explicit CustomersListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void showEditSheet(std::optional<CustomerEntity> customer = std::nullopt);
    void confirmDelete(const CustomerEntity& customer);

    // The tiles made now: those of the customers in sight.
    QList<CustomerTile*> tiles() const;
    LazyRowList* list() const { return list_; }
    QPushButton* emptyAddButton() const { return emptyAdd_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBody();

    ProviderContainer& container_;
    ListFeed<CustomersForBusinessFamily> customers_{customersForBusinessProvider};
    RowsModel<CustomerEntity> rows_{[](const CustomerEntity& c) { return c.id; }};

    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QPushButton* emptyAdd_;
    QVBoxLayout* listColumn_;
    LazyRowList* list_;
};

QWidget* createCustomersListScreen(ProviderContainer& container, QWidget* parent);
