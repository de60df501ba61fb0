/*
 * Declares the page that lists a business's active payment methods and the tile that shows one of
 * them. The page takes the methods from a feed over the provider family and keeps a keyed list of
 * tiles beside the grid and scroll area that make up its layout. Each tile holds its own entity,
 * and its rename and remove signals carry an entity rather than an id.
 */
#pragma once

#include <QFrame>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/provider_container.h"
#include "features/payments/domain/entities/payment_method_entity.h"
#include "features/payments/providers/payment_methods_stream_provider.h"
#include "shared/keyed_widget_list.h"
#include "shared/list_page.h"
#include "ui/theme/app_theme.h"

class Avatar;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;

// One active payment method: its position, its shown name, rename and remove.
class PaymentMethodTile : public TapCard {
    Q_OBJECT

public:
    PaymentMethodTile(const AppTheme& theme, QWidget* parent = nullptr);
    // Hides the inherited show() by sharing its name; the using-declaration below brings the
    // version without arguments back.
    void show(const PaymentMethodEntity& method, int position);
    using QFrame::show;

    // The reference points into the tile, so copy the entity if it must outlive the tile.
    const PaymentMethodEntity& method() const { return method_; }
    QString positionText() const;
    QString nameText() const;
    QToolButton* renameButton() const { return rename_; }
    QToolButton* removeButton() const { return remove_; }

signals:
    void renameRequested(const PaymentMethodEntity& method);
    void removeRequested(const PaymentMethodEntity& method);

private:
    PaymentMethodEntity method_;
    Avatar* position_;
    QLabel* name_;
    QToolButton* rename_;
    QToolButton* remove_;
};

// The administrator's page for the payment methods offered at checkout, in their order:
// add, rename and remove (a soft removal; past sales keep their label).
class PaymentMethodsScreen : public ListPage {
    Q_OBJECT

public:
    static constexpr int kWideLayout = 980;

    explicit PaymentMethodsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void addMethod();
    void editMethod(const PaymentMethodEntity& method);
    void confirmDelete(const PaymentMethodEntity& method);

    QList<PaymentMethodTile*> tiles() const;
    QScrollArea* listPanel() const { return listScroll_; }
    bool isWideLayout() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshBody();
    void relayout();

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    ListFeed<ActivePaymentMethodsForBusinessFamily> methods_{
        activePaymentMethodsForBusinessProvider};
    bool wide_ = false;
    bool laidOut_ = false;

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
    // Destroyed before the QWidget base deletes its children, so child widgets still exist while
    // this list goes.
    std::unique_ptr<KeyedWidgetList<PaymentMethodTile>> tiles_;
};

QWidget* createPaymentMethodsScreen(ProviderContainer& container, QWidget* parent);
