#include "ui/theme/text_field_start.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>

namespace {

// The logical alignment the field's code asked for, kept while ours shows.
constexpr const char* kLogicalAlignment = "appLogicalAlignment";
// The absolute alignment this helper set last.
constexpr const char* kShownAlignment = "appShownAlignment";

void apply(QLineEdit* field) {
    const QVariant shown = field->property(kShownAlignment);
    Qt::Alignment logical = field->alignment();
    if (shown.isValid() && int(field->alignment()) == shown.toInt()) {
        logical = Qt::Alignment(field->property(kLogicalAlignment).toInt());
    } else if (logical & Qt::AlignAbsolute) {
        // The code chose a side of its own.
        field->setProperty(kShownAlignment, QVariant());
        return;
    }
    const Qt::Alignment absolute =
        QStyle::visualAlignment(field->layoutDirection(), logical) | Qt::AlignAbsolute;
    field->setProperty(kLogicalAlignment, int(logical));
    field->setProperty(kShownAlignment, int(absolute));
    if (field->alignment() != absolute) field->setAlignment(absolute);
}

class DirectionFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutDirectionChange) {
            if (auto* field = qobject_cast<QLineEdit*>(watched)) apply(field);
        }
        return false;
    }
};

DirectionFollower& follower() {
    static DirectionFollower instance;
    return instance;
}

}  // namespace

void keepTextFieldAtLayoutStart(QLineEdit* field) {
    if (field == nullptr) return;
    // Installing again moves the filter to the front; it stays one filter.
    field->installEventFilter(&follower());
    apply(field);
}
