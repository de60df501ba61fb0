#pragma once

#include <QWidget>
#include <functional>

// Asks `keep` on every Tab and Shift+Tab that reaches `widget`: when it answers true the key
// is taken there and the focus stays; otherwise the focus moves on as usual. A reader set to
// end its codes with a Tab sends it into a search field this way.
void keepTabWhen(QWidget* widget, std::function<bool()> keep);
