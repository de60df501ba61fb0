#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/state/async_value.h"
#include "core/state/listen_into.h"
#include "core/state/provider_container.h"

class AppErrorHost;
class AppLocalizations;
struct AppTheme;
class ManagementPage;
class QLabel;
class QStackedWidget;

// What a list screen may show now: nothing but "no business", a refusal for the signed-in
// role, or its own content for one business.
struct ListGate {
    enum class Kind { noBusiness, refused, open };
    Kind kind = Kind::noBusiness;
    std::optional<QString> businessId;

    static ListGate noBusiness() { return {Kind::noBusiness, std::nullopt}; }
    static ListGate refused() { return {Kind::refused, std::nullopt}; }
    static ListGate open(QString businessId) { return {Kind::open, std::move(businessId)}; }
    // Open for the business when there is one.
    static ListGate forBusiness(const std::optional<QString>& businessId) {
        return businessId ? open(*businessId) : noBusiness();
    }
};

// Where a notice (no business, refusal) stands: over the whole screen, in the body below
// the app bar, or on a page of its own with the screen's title and a back button.
enum class ListNoticePlace { screen, body, ownPage };

// The frame every list screen composes: the app bar page (ManagementPage), the notices for
// "no business" and a refused role, and the body's loading, error, empty and content pages.
// The screen says how it decides (`gate`), what its texts are (`retranslate`), which
// business its data follows (`follow`) and how its body fills (`showBody`); the kit runs
// them in that order whenever a provider given to refreshOn changes, the language changes
// or refresh() is called. Object names: "<name>NoBusinessText", "<name>RefusedText",
// "<name>RefusedPage", "<name>ErrorPanel" unless the screen names its error panel.
class ListPage : public QWidget {
    Q_OBJECT

public:
    struct Flow {
        std::function<ListGate()> gate;
        std::function<void(const AppLocalizations&)> retranslate;
        std::function<void(const std::optional<QString>& businessId)> follow;
        std::function<void()> showBody;
    };

    ListPage(ProviderContainer& container, const QString& name, QWidget* parent);

    ManagementPage* page() const { return page_; }
    QLabel* noBusinessText() const { return noBusinessText_; }
    QLabel* refusedText() const { return refusedText_; }
    ManagementPage* refusedPage() const { return refusedPage_; }

    // A panel of the screen's own in place of the centred text of that notice.
    void setNoBusinessNotice(QWidget* panel, ListNoticePlace place);
    void setRefusedNotice(QWidget* panel, ListNoticePlace place);
    // The empty page (optional) and the content page of the body.
    void setEmpty(QWidget* empty);
    void setContent(QWidget* content);

    void setFlow(Flow flow);
    template <class P>
    void refreshOn(const P& provider) {
        using Value = typename P::Value;
        triggers_.push_back(
            container_.listen(provider, [this](const Value*, const Value&) { refresh(); }));
    }
    void refresh();
    // The business the content shows, while the gate is open.
    const std::optional<QString>& businessId() const { return businessId_; }

    void showLoading();
    void showError(const QString& message, std::function<void()> retry,
                   const QString& panelName = QString());
    void showEmpty();
    void showContent();
    // Loading and error states of `value` are shown here; true when it holds data.
    template <class T>
    bool showState(const AsyncValue<T>& value,
                   const std::function<QString(const QString& error)>& errorText,
                   std::function<void()> retry, const QString& panelName = QString());

    // "noBusiness", "refused", "loading", "error", "empty" or "content".
    QString mode() const;
    QWidget* currentBodyPage() const;

private:
    void placeNotice(QWidget* panel, ListNoticePlace place, QWidget*& slot);
    void showNotice(QWidget* notice);

    ProviderContainer& container_;
    QString name_;
    Flow flow_;
    std::optional<QString> businessId_;
    bool following_ = false;
    std::vector<ProviderSubscription> triggers_;

    QStackedWidget* modes_;
    ManagementPage* page_;
    QStackedWidget* body_;
    QLabel* noBusinessText_;
    QLabel* refusedText_;
    ManagementPage* refusedPage_ = nullptr;
    QWidget* noBusiness_ = nullptr;
    QWidget* refused_ = nullptr;
    QWidget* loading_;
    AppErrorHost* errorHost_;
    QWidget* empty_ = nullptr;
    QWidget* content_ = nullptr;
};

template <class T>
bool ListPage::showState(const AsyncValue<T>& value,
                         const std::function<QString(const QString& error)>& errorText,
                         std::function<void()> retry, const QString& panelName) {
    if (value.hasValue()) return true;
    if (value.hasError()) {
        showError(errorText(userFacingErrorText(value.error())), std::move(retry), panelName);
    } else {
        showLoading();
    }
    return false;
}

// The live data of a list screen: the value of one provider of a family, for the key (a
// business or a product) the screen follows now; none while it follows nothing.
template <class Family>
class ListFeed {
public:
    using Value =
        typename std::remove_cvref_t<decltype(std::declval<const Family&>()(QString()))>::Value;

    explicit ListFeed(const Family& family) : family_(family) {}

    // Follows `key` (no change when it is the key followed already); `changed` runs on
    // every new value.
    void follow(ProviderContainer& container, const std::optional<QString>& key,
                std::function<void()> changed) {
        if (started_ && key == key_) return;
        started_ = true;
        key_ = key;
        subscription_ = {};
        value_ = Value::loading();
        if (!key) return;
        subscription_ = listenInto(container, family_(*key), value_, std::move(changed));
    }
    const Value& value() const { return value_; }
    // Reloads the provider followed now.
    std::function<void()> retry(ProviderContainer& container) const {
        const std::optional<QString> key = key_;
        const Family* family = &family_;
        return [&container, key, family] {
            if (key) container.invalidate((*family)(*key));
        };
    }

private:
    const Family& family_;
    std::optional<QString> key_;
    bool started_ = false;
    Value value_ = Value::loading();
    ProviderSubscription subscription_;
};

class CentredBox;
class QScrollArea;
class QVBoxLayout;

// A card of a list that reports a tap: a left click released inside it.
class TapCard : public QFrame {
    Q_OBJECT

public:
    using QFrame::QFrame;

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The empty state of a list: `icon` above a title and a line, all centred; with `centred`
// the three stand in the middle of the panel. Object names "<name>EmptyState" and
// "<name>EmptyTitle".
struct ListEmptyState {
    QWidget* panel;
    QVBoxLayout* column;
    QLabel* title;
    QLabel* text;
};
ListEmptyState makeListEmptyState(const AppTheme& theme, const QString& name, QWidget* icon,
                                  const QMargins& margins, bool centred, QWidget* parent);

// A frameless area that scrolls its column up and down, never sideways: `column` has no
// margins, its widgets stand `spacing` apart and a stretch ends it (insert widgets before).
QScrollArea* makeScrollColumn(QWidget* parent, QVBoxLayout** column, int spacing);

// The content of a list screen, at most `maxWidth` wide and centred; `content` is the widget
// to lay the screen out in.
CentredBox* makeCentredContent(int maxWidth, QWidget* parent, QWidget** content);
