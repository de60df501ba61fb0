#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "ui/theme/app_theme.h"

class QToolButton;

// The twelve category icon keys in picker order.
const QStringList& categoryIconKeys();

// The label, then a grid of six columns with one square tile per icon key. It holds no
// selection of its own: its owner passes the selected key back in after each change.
class CategoryIconPicker : public QWidget {
    Q_OBJECT
public:
    CategoryIconPicker(const AppTheme& theme, const QString& selectedKey,
                       std::function<void(const QString&)> onChanged, const QString& label,
                       QWidget* parent = nullptr);
    void setSelectedKey(const QString& key);
    const QString& selectedKey() const { return selected_; }
    QToolButton* tile(const QString& key) const;

private:
    void restyle();

    AppTheme theme_;
    QString selected_;
    std::function<void(const QString&)> onChanged_;
    QList<QToolButton*> tiles_;
};
