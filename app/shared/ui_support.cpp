#include "shared/ui_support.h"

#include <QEvent>
#include <QPointer>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"

namespace {

constexpr const char* kUnmountedProperty = "tallymarUnmounted";

// The scope AppLocalizations::of reads for `context`: up the parents, then anywhere in the
// window, since a pushed page or a dialog lies beside the root view that holds the scope.
AppLocalizationsScope* scopeFor(const QObject* context) {
    const QObject* top = nullptr;
    for (const QObject* object = context; object; object = object->parent()) {
        if (auto* scope = qobject_cast<AppLocalizationsScope*>(const_cast<QObject*>(object))) {
            return scope;
        }
        if (auto* scope =
                object->findChild<AppLocalizationsScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
        top = object;
    }
    return top != nullptr ? top->findChild<AppLocalizationsScope*>() : nullptr;
}

}  // namespace

const AppLocalizations& textsFor(const QObject* context) {
    if (const AppLocalizations* texts = AppLocalizations::of(context)) return *texts;
    static const std::unique_ptr<AppLocalizations> english =
        lookupAppLocalizations(QLocale(QLocale::English));
    return *english;
}

namespace {

// Connects a widget to the language scope of its window as soon as it has one, and fills its
// texts then when that is later than its build: screens are often made before they are
// placed (pushed pages beside the root view), and then speak the scope's language from their
// first showing.
class LanguageHook : public QObject {
public:
    LanguageHook(QWidget* widget, std::function<void()> onChange)
        : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
        // A widget built inside its scope's tree fills its texts itself, while it is built.
        if (!tryConnect()) widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ &&
            (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) &&
            tryConnect()) {
            widget_->removeEventFilter(this);
            onChange_();
        }
        return false;
    }

private:
    bool tryConnect() {
        AppLocalizationsScope* scope = scopeFor(widget_);
        if (scope == nullptr) return false;
        QObject::connect(scope, &AppLocalizationsScope::languageChanged, this,
                         [this] { onChange_(); });
        return true;
    }

    QWidget* widget_;
    std::function<void()> onChange_;
};

}  // namespace

void onLanguageChanged(QWidget* widget, std::function<void()> onChange) {
    new LanguageHook(widget, std::move(onChange));
}

void markUnmounted(QWidget* widget) { widget->setProperty(kUnmountedProperty, true); }

bool isMounted(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property(kUnmountedProperty).toBool()) return false;
    }
    return widget != nullptr;
}
