#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

#include "shared/app_icon.h"

class AppLocalizations;
class QLabel;
class QLineEdit;
class QObject;
class QScrollArea;
class QWidget;
struct AppColorScheme;
struct AppTheme;

// The small pieces every page and the chrome of the first-run wizard are made of.
namespace onboarding {

using Translate = std::function<void(const AppLocalizations&)>;
using Text = std::function<QString(const AppLocalizations&)>;

// Every text of the wizard is set through one of these, so a language change renews it.
struct Translations {
    std::vector<Translate> all;
    void add(Translate t) { all.push_back(std::move(t)); }
    void apply(const AppLocalizations& texts) const {
        for (const Translate& t : all) t(texts);
    }
};
// The wizard's one set of translations, held by `owner`.
Translations& translationsOf(QObject* owner);

QColor tertiaryOrSecondary(const AppColorScheme& scheme);
QColor emerald();
QColor amber();

// One feature of the welcome page.
QWidget* FeatureRow(const AppTheme& theme, AppIcon glyph, const QColor& color, Text title,
                    Text description, Translations& translations, QWidget* parent);
// The head of pages 1 to 3.
QWidget* PageHeader(const AppTheme& theme, AppIcon glyph, const QColor& color, Text title,
                    Text subtitle, Translations& translations, QWidget* parent);
// A labelled field: the caption above the input, which carries a leading glyph.
QWidget* fieldBox(const AppTheme& theme, QWidget* input, AppIcon glyph, Text label,
                  Translations& translations, QWidget* parent, QLabel* error = nullptr);
// A rounded box with a glyph and a text.
QWidget* noteBox(const AppTheme& theme, AppIcon glyph, const QColor& color, Text text,
                 Translations& translations, QWidget* parent, const QString& objectName);
// `content` in a transparent vertical scroll area named `objectName`.
void makeScrollingPage(QScrollArea* scroll, QWidget* content, const QString& objectName);
// Digits only, then at most the longest PIN, for typed and pasted text alike.
void filterPinInput(QLineEdit* field);
// The trailing eye of a PIN field: an open eye while hidden, a crossed-out one while shown.
void addVisibilityToggle(const AppColorScheme& scheme, QLineEdit* field, const QString& objectName);

}  // namespace onboarding
