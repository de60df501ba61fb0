#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class AppLocalizations;

// The words on the keyboard, in the app's language.
struct OnScreenKeyboardTexts {
    QString clear = QStringLiteral("Clear");
    QString space = QStringLiteral("Space");
    QString done = QStringLiteral("Done");
    // Read out for the backspace key; empty: the toolkit's own word for delete.
    QString deleteLabel;
};

// The keyboard's words from the app's text catalogue.
OnScreenKeyboardTexts onScreenKeyboardTexts(const AppLocalizations& l10n);

// A keyboard drawn by the app: digits, capital Latin letters and the hyphen, backspace, Clear,
// Space and Done. It types into nothing itself and keeps no text; it reports each key to its
// owner through the four callbacks.
class OnScreenKeyboard : public QWidget {
    Q_OBJECT

public:
    OnScreenKeyboard(std::function<void(const QString&)> onKey, std::function<void()> onBackspace,
                     std::function<void()> onClear, std::function<void()> onDone,
                     const OnScreenKeyboardTexts& texts = {}, QWidget* parent = nullptr);

    // The key rows, top to bottom.
    static constexpr int kRowCount = 5;
    static constexpr int kMaxWidth = 1000;
    static constexpr int kKeyHeight = 48;

    // New words after a language change; the keys stay.
    void setTexts(const OnScreenKeyboardTexts& texts);

    // The toolkit's localized word for delete, as on its own delete actions.
    static QString toolkitDeleteLabel();

protected:
    void changeEvent(QEvent* event) override;

private:
    void showDeleteLabel();

    std::function<void(const QString&)> onKey_;
    std::function<void()> onBackspace_;
    std::function<void()> onClear_;
    std::function<void()> onDone_;
    QString deleteLabel_;
};
