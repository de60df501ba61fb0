#pragma once

#include <functional>

#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "shared/overlay_page.h"

class CartPanel;
class QFrame;

// The cart in a bottom sheet for narrow windows: a scrim, a drag handle, rounded top corners
// and the cart panel in a box of cartSheetHeight. It closes with true from the panel's
// checkout button; a tap on the scrim, Escape or a drag down close it with false.
class CartSheet : public OverlayPage {
    Q_OBJECT
public:
    CartSheet(QWidget* host, ProviderContainer& container, const BusinessEntity& business,
              std::function<void(bool)> onClosed);
    ~CartSheet() override;

    CartPanel* panel() const { return panel_; }
    QFrame* sheet() const { return sheet_; }
    void finish(bool result);

protected:
    void relayout() override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(bool)> onClosed_;
    QFrame* sheet_;
    QWidget* handle_;
    CartPanel* panel_;
    bool finished_ = false;
    int dragStartY_ = -1;
};
