#pragma once

#include <QTabBar>

// A tab bar whose tabs show their icon right before their label, the two centred together in
// the tab (mirrored right to left), where the style puts the icon at the tab's far edge once
// the tabs are stretched over the bar.
class CentredTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;

    // Where tab `index` draws its icon, in the bar's coordinates; empty without an icon.
    QRect iconRect(int index) const;
    // The middle of the room tab `index` gives its label.
    QPoint labelCentre(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kGap = 8;
};
