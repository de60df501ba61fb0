#pragma once

#include <QFrame>
#include <functional>

#include "core/printing/printer_settings.h"

class AppLocalizations;

// A sketch of a receipt template in grey bars, 76 high.
class TemplateMiniPreview : public QWidget {
public:
    TemplateMiniPreview(ReceiptTemplate kind, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ReceiptTemplate kind_;
};

// One selectable template: sketch, name and a two-line description.
class TemplateCard : public QFrame {
public:
    TemplateCard(ReceiptTemplate kind, const AppLocalizations& texts, std::function<void()> onTap,
                 QWidget* parent);
    ReceiptTemplate kind() const { return kind_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ReceiptTemplate kind_;
    std::function<void()> onTap_;
    bool selected_ = false;
};
