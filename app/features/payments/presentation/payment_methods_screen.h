#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/async_value.h"
#include "core/state/provider_container.h"
#include "features/payments/domain/entities/payment_method_entity.h"
#include "shared/keyed_widget_list.h"
#include "ui/theme/app_theme.h"

class AppErrorHost;
class Avatar;
class ManagementPage;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

// One active payment method: its position, its shown name, rename and remove.
class PaymentMethodTile : public QFrame {
    Q_OBJECT

public:
    PaymentMethodTile(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const PaymentMethodEntity& method, int position);
    using QFrame::show;

    const PaymentMethodEntity& method() const { return method_; }
    QString positionText() const;
    QString nameText() const;
    QToolButton* renameButton() const { return rename_; }
    QToolButton* removeButton() const { return remove_; }

signals:
    void renameRequested(const PaymentMethodEntity& method);
    void removeRequested(const PaymentMethodEntity& method);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PaymentMethodEntity method_;
    Avatar* position_;
    QLabel* name_;
    QToolButton* rename_;
    QToolButton* remove_;
};

// The administrator's page for the payment methods offered at checkout, in their order:
// add, rename and remove (a soft removal; past sales keep their label).
class PaymentMethodsScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideLayout = 980;

    explicit PaymentMethodsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void addMethod();
    void editMethod(const PaymentMethodEntity& method);
    void confirmDelete(const PaymentMethodEntity& method);

    QList<PaymentMethodTile*> tiles() const;
    ManagementPage* page() const { return page_; }
    bool isWideLayout() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void subscribeBusiness(const std::optional<QString>& businessId);
    void refreshBody();
    void relayout();

    ProviderContainer& container_;
    std::optional<QString> businessId_;
    AsyncValue<std::vector<PaymentMethodEntity>> methods_ =
        AsyncValue<std::vector<PaymentMethodEntity>>::loading();
    bool wide_ = false;
    bool laidOut_ = false;

    QStackedWidget* modes_;
    QLabel* noBusiness_;
    ManagementPage* page_;
    QLabel* refusedText_;
    QStackedWidget* body_;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* refused_;
    QWidget* content_;
    QFrame* sideCard_;
    QLabel* sideTitle_;
    QLabel* sideText_;
    QScrollArea* listScroll_;
    QWidget* tilesHost_;
    QGridLayout* tilesGrid_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    std::unique_ptr<KeyedWidgetList<PaymentMethodTile>> tiles_;

    ProviderSubscription authSubscription_;
    ProviderSubscription businessSubscription_;
    ProviderSubscription methodsSubscription_;
};

QWidget* createPaymentMethodsScreen(ProviderContainer& container, QWidget* parent);
