#pragma once

#include <QWidget>
#include <functional>

#include "core/state/provider_container.h"

class AppLocalizations;
class QLabel;

// A plain page that only names its screen, standing in until the real screen exists: an app
// bar with the title (and the account menu, as the main screens have), the name in its body.
// A closable page has a back button that closes it. The title follows the app's language.
class PlaceholderPage : public QWidget {
    Q_OBJECT

public:
    using Title = std::function<QString(const AppLocalizations&)>;

    PlaceholderPage(ProviderContainer& container, Title title, bool closable,
                    QWidget* parent = nullptr);

    QString title() const;

private:
    void retranslate();

    Title title_;
    QLabel* heading_;
    QLabel* body_;
    QWidget* back_ = nullptr;
};
