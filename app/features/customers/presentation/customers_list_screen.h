#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/customers/domain/entities/customer_entity.h"
#include "shared/keyed_widget_list.h"
#include "ui/theme/app_theme.h"

class AppErrorHost;
class ManagementPage;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

// One customer: name, phone and email; the walk-in customer has a "Default" badge and
// neither actions nor a reaction to taps.
class CustomerTile : public QFrame {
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

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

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
class CustomersListScreen : public QWidget {
    Q_OBJECT

public:
    explicit CustomersListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void showEditSheet(std::optional<CustomerEntity> customer = std::nullopt);
    void confirmDelete(const CustomerEntity& customer);

    ManagementPage* page() const { return page_; }
    QList<CustomerTile*> tiles() const;
    QPushButton* emptyAddButton() const { return emptyAdd_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void subscribeBusiness(const std::optional<QString>& businessId);
    void refreshBody();

    ProviderContainer& container_;
    std::optional<QString> businessId_;
    AsyncValue<std::vector<CustomerEntity>> customers_ =
        AsyncValue<std::vector<CustomerEntity>>::loading();

    QStackedWidget* modes_;
    QLabel* noBusiness_;
    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QPushButton* emptyAdd_;
    QWidget* list_;
    QVBoxLayout* listColumn_;
    QGridLayout* tilesGrid_;
    std::unique_ptr<KeyedWidgetList<CustomerTile>> tiles_;

    ProviderSubscription businessSubscription_;
    ProviderSubscription customersSubscription_;
};

QWidget* createCustomersListScreen(ProviderContainer& container, QWidget* parent);
