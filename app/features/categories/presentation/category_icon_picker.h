#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/theme/app_theme.h"

class LookBlend;
class QToolButton;

// The twelve category icon keys in picker order.
const QStringList& categoryIconKeys();

// The label, then a grid of six columns with one square tile per icon key. It holds no
// selection of its own: its owner passes the selected key back in after each change. A change
// of selection blends the tiles' colours over 150 ms.
class CategoryIconPicker : public QWidget {
    Q_OBJECT
public:
    CategoryIconPicker(const AppTheme& theme, const QString& selectedKey,
                       std::function<void(const QString&)> onChanged, const QString& label,
                       QWidget* parent = nullptr);
    void setSelectedKey(const QString& key);
    const QString& selectedKey() const { return selected_; }
    QToolButton* tile(const QString& key) const;
    // How far a tile's look is from unselected (0) to selected (1) at this moment.
    double shownSelection(const QString& key) const;

    static constexpr int kSelectionMilliseconds = 150;

private:
    void restyle();
    void showTile(QToolButton* tile, double selected);

    AppTheme theme_;
    QString selected_;
    std::function<void(const QString&)> onChanged_;
    QList<QToolButton*> tiles_;
    QList<LookBlend*> looks_;
};
