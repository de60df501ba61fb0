#include "shared/ui_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/pushed_page.h"

namespace {

// A page that sets its texts only in its language hook, as several screens do.
class HookedPage : public QWidget {
public:
    explicit HookedPage(QWidget* parent = nullptr) : QWidget(parent) {
        label = new QLabel(this);
        onLanguageChanged(this, [this] {
            ++calls;
            label->setText(textsFor(this).cancel());
        });
    }
    QLabel* label;
    int calls = 0;
};

// The window as the app builds it: the language scope belongs to the root view, one level
// below the window, and pushed pages lie beside that view.
struct AppWindow {
    AppWindow() {
        auto* root = new QWidget(&window);
        root->setObjectName(QStringLiteral("rootView"));
        scope = new AppLocalizationsScope({QLocale(QStringLiteral("de"))}, root);
        window.resize(640, 480);
        window.show();
    }
    QWidget window;
    AppLocalizationsScope* scope;
};

TEST(LanguageHook, APageBuiltWithoutAParentAndPushedFindsTheScopeOfTheWindow) {
    AppWindow app;
    auto* page = new HookedPage;
    QPointer<HookedPage> watched(page);
    pushPage(&app.window, page);
    QCoreApplication::processEvents();
    ASSERT_TRUE(watched);
    EXPECT_EQ(page->calls, 1);
    EXPECT_EQ(page->label->text(), QStringLiteral("Abbrechen"));

    // It follows the language from then on.
    app.scope->setAppLocale(QLocale(QStringLiteral("ar")));
    EXPECT_EQ(page->calls, 2);
    EXPECT_EQ(page->label->text(), lookupAppLocalizations(QLocale(QStringLiteral("ar")))->cancel());
}

}  // namespace
