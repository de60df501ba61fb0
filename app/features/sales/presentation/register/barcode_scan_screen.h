#pragma once

#include "features/business/domain/entities/business_entity.h"
#include "shared/overlay_page.h"
#include "ui/theme/app_theme.h"

class QLabel;
class QToolButton;

// The page behind the register's scan button. A desktop register has no camera scanner: the
// page says so; barcodes come from a reader that types into the register's search field.
// It closes by its back button or Escape and changes nothing of the register.
class BarcodeScanScreen : public OverlayPage {
    Q_OBJECT
public:
    // The business is taken for the page's signature; the page does not use it.
    BarcodeScanScreen(const AppTheme& theme, QWidget* host, const BusinessEntity& business);
    QToolButton* backButton() const { return back_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showBackArrow();

    AppTheme theme_;
    QToolButton* back_;
    QLabel* title_;
    QLabel* message_;
};
