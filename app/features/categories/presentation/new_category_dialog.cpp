/*
 * Asks for a category's name and icon, writes the category through the repository and closes
 * itself once the write has succeeded. Create and Enter in the name field both lead to submit(),
 * which checks the name, starts the write and handles its end in a callback. Success stores
 * createdId_ and accepts; failure shows a snack bar and leaves the dialog open.
 * showNewCategoryDialog wraps this for callers: it opens the dialog and passes the outcome to
 * done.
 */
#include "features/categories/presentation/new_category_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async/future_of.h"
#include "core/diagnostics/user_facing_error_text.h"
#include "core/errors/app_exception.h"
#include "core/providers/clock_provider.h"
#include "core/utils/when_finished.h"
#include "features/categories/presentation/category_icon_picker.h"
#include "features/categories/providers/category_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_snack_bar.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// The content scrolls only beyond this height: a name and both rows of icons fit below it.
constexpr int kMostContentHeight = 360;

}  // namespace

NewCategoryDialog::NewCategoryDialog(ProviderContainer& container, QString businessId,
                                     QWidget* parent)
    : QDialog(parent), container_(container), businessId_(std::move(businessId)) {
    setObjectName(QStringLiteral("newCategoryDialog"));
    const AppLocalizations& t = textsFor(parent);
    const AppTextTheme text = container_.read(appThemeProvider).textTheme;
    setWindowTitle(t.newCategory());
    auto* column = new QVBoxLayout(this);
    QLabel* title =
        makeLabel(container_.read(appThemeProvider), t.newCategory(), text.titleLarge, this);
    title->setFont(fontOf(text.titleLarge, true));
    column->addWidget(title);
    auto* body = new QWidget(this);
    body->setFixedWidth(400);
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 8, 0, 0);
    fields->addWidget(makeLabel(container_.read(appThemeProvider), t.categoryName(),
                                text.labelLarge, body, Tone::muted));
    name_ = new QLineEdit(body);
    name_->setObjectName(QStringLiteral("categoryNameField"));
    name_->setAccessibleName(t.categoryName());
    name_->setMinimumHeight(40);
    fields->addWidget(name_);
    error_ =
        makeLabel(container_.read(appThemeProvider), QString(), text.bodySmall, body, Tone::error);
    error_->setObjectName(QStringLiteral("categoryNameError"));
    error_->hide();
    fields->addWidget(error_);
    fields->addSpacing(20);
    // The picker only reports clicks, so the callback both keeps the key for submit() and hands it
    // back with setSelectedKey; without the second step the old tile would stay marked. icon_ has
    // a starting value, so a category gets an icon even if nobody touches the picker.
    picker_ = new CategoryIconPicker(
        container_.read(appThemeProvider), icon_,
        [this](const QString& key) {
            icon_ = key;
            picker_->setSelectedKey(key);
        },
        t.categoryIcon(), body);
    fields->addWidget(picker_);
    // The room the scroll area keeps beyond the content stays under the second row of icons.
    fields->addStretch(1);
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    scroll->setMinimumWidth(420);
    column->addWidget(scroll, 1);
    cancel_ = new QPushButton(buttonLabel(t.cancel()), this);
    cancel_->setObjectName(QStringLiteral("categoryCancel"));
    // Enter in the name submits (below); as the dialog's first button Cancel would otherwise be
    // its default and take the same Enter, closing the dialog over "Enter a name".
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    create_ = new QPushButton(buttonLabel(t.create()), this);
    create_->setObjectName(QStringLiteral("categoryCreate"));
    // Enter in the name field already submits through returnPressed; as a default button, Create
    // would be clicked by the same key press as well.
    create_->setAutoDefault(false);
    connect(create_, &QPushButton::clicked, this, &NewCategoryDialog::submit);
    column->addLayout(makeDialogActions(cancel_, create_));
    connect(name_, &QLineEdit::returnPressed, this, &NewCategoryDialog::submit);
    name_->setFocus();
}

// A size hint of 300 gives a minimum height of 308, while one of 400 gives 408 and is cut to 360.
void NewCategoryDialog::showEvent(QShowEvent* event) {
    // Before the first showing the style sheet has not sized the fields and labels yet.
    const int content = scroll_->widget()->sizeHint().height() + 8;
    scroll_->setMinimumHeight(std::min(kMostContentHeight, content));
    QDialog::showEvent(event);
}

// isHidden() tells whether the label itself was hidden, so this also works before the dialog is on
// screen. The check matters because submit() hides the label without clearing its old text.
QString NewCategoryDialog::nameError() const {
    return error_->isHidden() ? QString() : error_->text();
}

void NewCategoryDialog::submit() {
    // Disabling Create doesn't stop Enter in the name field, so this flag is what blocks a second
    // write while one runs.
    if (creating_) return;
    const AppLocalizations& t = textsFor(this);
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        error_->setText(t.enterAName());
        error_->show();
        setInputError(name_, true);
        return;
    }
    error_->hide();
    setInputError(name_, false);
    CategoryEntity category;
    category.businessId = businessId_;
    category.name = name;
    category.iconName = icon_;
    category.createdAt = container_.read(clockProvider)->now();
    creating_ = true;
    create_->setEnabled(false);
    const QFuture<QString> write =
        futureOf([&] { return container_.read(categoryRepositoryProvider)->create(category); });
    // The write may outlast the dialog, which deletes itself on close when opened through
    // showNewCategoryDialog; the guard is null once it is gone, and the outcome is dropped.
    QPointer<NewCategoryDialog> guard(this);
    whenFinished(write, this, [guard](QFuture<QString> done) {
        if (!guard) return;
        guard->creating_ = false;
        guard->create_->setEnabled(true);
        // result() rethrows what the write failed with. The flag and the button are already reset,
        // so the user can press Create again with the name and icon intact.
        try {
            guard->createdId_ = done.result();
        } catch (...) {
            AppSnackBar::error(
                guard->parentWidget() ? guard->parentWidget() : guard.data(), guard->container_,
                textsFor(guard).couldNotCreate(userFacingErrorText(std::current_exception())));
            return;
        }
        // createdId_ has to be set by now: accept() emits finished, whose handler in
        // showNewCategoryDialog reads it.
        guard->accept();
    });
}

// open() returns at once, so the answer comes later through finished. A result other than
// Accepted, such as after Cancel, gives none, and done itself may be empty.
NewCategoryDialog* showNewCategoryDialog(ProviderContainer& container, const QString& businessId,
                                         QWidget* parent,
                                         std::function<void(const std::optional<QString>&)> done) {
    auto* dialog = new NewCategoryDialog(container, businessId, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done](int result) {
        if (done) done(result == QDialog::Accepted ? dialog->createdId() : std::nullopt);
    });
    dialog->open();
    return dialog;
}
