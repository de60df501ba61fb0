#pragma once

#include <QFrame>
#include <functional>

#include "core/config/printer_settings.h"
#include "ui/theme/app_color_scheme.h"

class AppLocalizations;
class ElidedLinesLabel;
class LookBlend;
class QLabel;

// A sketch of a receipt template in grey bars, 76 high.
class TemplateMiniPreview : public QWidget {
public:
    TemplateMiniPreview(ReceiptTemplate kind, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ReceiptTemplate kind_;
};

// One selectable template: sketch, name and a two-line description. A change of selection
// moves its border, fill and text colours over 150 ms.
class TemplateCard : public QFrame {
public:
    TemplateCard(const AppColorScheme& colors, ReceiptTemplate kind, const AppLocalizations& texts,
                 std::function<void()> onTap, QWidget* parent);
    ReceiptTemplate kind() const { return kind_; }
    // A change moves over 150 ms when `animate`; the first look of a screen shows at once.
    void setSelected(bool selected, bool animate = true);
    bool isSelected() const { return selected_; }
    void retranslate(const AppLocalizations& texts);
    // How far the look has moved towards the selected one, 0 to 1.
    qreal selection() const;

    static constexpr int kSelectionMilliseconds = 150;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSelection();

    AppColorScheme cs_;
    ReceiptTemplate kind_;
    std::function<void()> onTap_;
    bool selected_ = false;
    QLabel* name_ = nullptr;
    ElidedLinesLabel* description_ = nullptr;
    LookBlend* look_ = nullptr;
};
