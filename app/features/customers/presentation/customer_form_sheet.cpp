/*
 * Builds the dialog that adds or edits one customer and writes the result through the customer
 * repository. Whether a customer was passed in decides the titles, the fields' first texts and the
 * choice between update and create. Submitting checks the name, locks the sheet and starts the
 * write, whose future brings the outcome: success accepts the dialog, failure unlocks it and shows
 * an error with the input still in place. The saving flag keeps a second write from starting while
 * one runs.
 */
#include "features/customers/presentation/customer_form_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "core/utils/when_finished.h"
#include "features/customers/providers/customer_repository_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/management_page.h"
#include "shared/outside_tap_dismiss.h"
#include "shared/text_box_lines.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Blank input becomes none, which the repository stores as NULL, so the sheet never saves an empty
// string in an optional field: "  " gives none and " 555 " gives "555".
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

QLabel* caption(const AppTheme& theme, const QString& text, QWidget* parent) {
    return makeLabel(theme, text, theme.textTheme.bodySmall, parent, Tone::muted);
}

}  // namespace

// The form is built once, and its widgets have the sheet as parent, so Qt deletes them with it.
// The sheet keeps its own copy of the edited customer, from which submit() later takes what the
// form does not show.
CustomerFormSheet::CustomerFormSheet(ProviderContainer& container, QString businessId,
                                     std::optional<CustomerEntity> customer, QWidget* parent)
    : QDialog(parent),
      container_(container),
      businessId_(std::move(businessId)),
      customer_(std::move(customer)) {
    setObjectName(QStringLiteral("customerFormSheet"));
    const AppLocalizations& texts = textsFor(parent);
    const AppTheme theme = container_.read(appThemeProvider);
    const bool edit = customer_.has_value();
    setWindowTitle(edit ? texts.editCustomer() : texts.newCustomer());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 24);
    column->setSpacing(8);
    auto* handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                              .arg(theme.colorScheme.outlineVariant.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    auto* title = makeLabel(theme, edit ? texts.editCustomer() : texts.newCustomer(),
                            theme.textTheme.titleLarge, this);
    title->setObjectName(QStringLiteral("customerSheetTitle"));
    title->setFont(fontOf(theme.textTheme.titleLarge, true));
    header->addWidget(title, 1);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("customerSheetClose"));
    close_->setAutoRaise(true);
    close_->setIcon(appIcon(AppIcon::close, theme.colorScheme.onSurface, 20));
    close_->setToolTip(QDialog::tr("Close"));
    close_->setAccessibleName(QDialog::tr("Close"));
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);

    column->addWidget(caption(theme, texts.fullName(), this));
    name_ = new QLineEdit(edit ? customer_->name : QString(), this);
    name_->setObjectName(QStringLiteral("customerNameField"));
    column->addWidget(name_);
    nameError_ = makeLabel(theme, QString(), theme.textTheme.bodySmall, this, Tone::error);
    nameError_->setObjectName(QStringLiteral("customerNameError"));
    nameError_->hide();
    column->addWidget(nameError_);
    column->addWidget(caption(theme, texts.phone(), this));
    phone_ = new QLineEdit(edit ? customer_->phone.value_or(QString()) : QString(), this);
    phone_->setObjectName(QStringLiteral("customerPhoneField"));
    // The hints only steer an on-screen keyboard; the format of neither the phone nor the email is
    // checked.
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(phone_);
    column->addWidget(caption(theme, texts.email(), this));
    email_ = new QLineEdit(edit ? customer_->email.value_or(QString()) : QString(), this);
    email_->setObjectName(QStringLiteral("customerEmailField"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    column->addWidget(email_);
    column->addWidget(caption(theme, texts.note(), this));
    note_ = new QPlainTextEdit(edit ? customer_->note.value_or(QString()) : QString(), this);
    note_->setObjectName(QStringLiteral("customerNoteField"));
    fitTextBoxToLines(note_, 2);
    column->addWidget(note_);
    column->addSpacing(8);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    cancel_ = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel_->setObjectName(QStringLiteral("customerCancelButton"));
    setButtonVariant(cancel_, AppButtonVariant::outlined);
    cancel_->setMinimumHeight(44);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel_, 1);
    submit_ = new BusyButton(theme.colorScheme, this);
    submit_->setIdle(edit ? texts.saveChanges() : texts.addCustomer());
    submit_->setObjectName(QStringLiteral("customerSubmitButton"));
    setButtonVariant(submit_, AppButtonVariant::filled);
    submit_->setMinimumHeight(44);
    // Enter in a field saves, as the button does; a focused Cancel still takes its own.
    submit_->setDefault(true);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    actions->addWidget(submit_, 2);
    column->addLayout(actions);
    setMinimumWidth(420);
}

void CustomerFormSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    name_->setFocus();
    // The sheet rises from the bottom of the page it was opened over.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const QRect area = host->geometry();
        // The sheet is 640 wide, or as wide as the window if that is narrower, and centred: over a
        // window 1000 wide at x 0 it gets 640 at x 180.
        const int width = qMin(area.width(), qMax(minimumWidth(), 640));
        resize(width, sizeHint().height());
        // Comes after the resize because it needs the new height to keep a gap of 24 pixels under
        // the sheet.
        move(area.x() + (area.width() - width) / 2, area.bottom() - height() - 24);
    }
}

// Switches the flag and the buttons together. The flag is needed besides the disabled button
// because submit() is public and can be called without a click.
void CustomerFormSheet::setSaving(bool saving) {
    saving_ = saving;
    cancel_->setEnabled(!saving);
    close_->setEnabled(!saving);
    submit_->setEnabled(!saving);
    submit_->setBusy(saving);
}

void CustomerFormSheet::submit() {
    if (saving_) return;
    const AppLocalizations& texts = textsFor(parentWidget());
    const QString name = name_->text().trimmed();
    // The text is set on each attempt but shows only while the name is empty, so the next submit
    // with a name clears both the message and the field's error mark.
    nameError_->setText(texts.nameIsRequired());
    nameError_->setVisible(name.isEmpty());
    setInputError(name_, name.isEmpty());
    if (name.isEmpty()) return;
    setSaving(true);
    CustomerEntity values;
    values.businessId = businessId_;
    values.name = name;
    values.phone = trimmedOrNone(phone_->text());
    values.email = trimmedOrNone(email_->text());
    values.note = trimmedOrNone(note_->toPlainText());
    QFuture<void> write;
    // Reading the provider or starting the write can throw before there is a future, and such an
    // error is reported here at once; a failure of the write itself arrives through the future
    // below.
    try {
        auto repository = container_.read(customerRepositoryProvider);
        if (customer_) {
            // The update rewrites the whole row, so what the form does not show is carried over;
            // left out, the id would be empty, the walk-in mark lost and the creation time
            // invalid.
            values.id = customer_->id;
            values.isWalkIn = customer_->isWalkIn;
            values.createdAt = customer_->createdAt;
            write = repository->update(values);
        } else {
            values.isWalkIn = false;
            values.createdAt = container_.read(clockProvider)->now();
            // The new id is not needed here, and dropping it gives both branches the same type of
            // future; an exception in the create passes on through the continuation.
            write = repository->create(values).then([](const QString&) {});
        }
    } catch (...) {
        AppSnackBar::error(
            parentWidget(), container_,
            texts.couldNotSaveCustomer(userFacingErrorText(std::current_exception())));
        setSaving(false);
        return;
    }
    whenFinished(write, this, [this](QFuture<void> done) {
        if (!isVisible()) return;
        try {
            // Rethrows the exception of a failed write, which is what leads to the catch below.
            done.waitForFinished();
            setSaving(false);
            accept();
        } catch (...) {
            setSaving(false);
            AppSnackBar::error(
                parentWidget(), container_,
                textsFor(parentWidget())
                    .couldNotSaveCustomer(userFacingErrorText(std::current_exception())));
        }
    });
}

// The returned pointer is good only until the sheet closes, since closing deletes it; whoever
// keeps it longer needs a QPointer.
CustomerFormSheet* openCustomerFormSheet(ProviderContainer& container, const QString& businessId,
                                         std::optional<CustomerEntity> customer, QWidget* parent) {
    auto* sheet = new CustomerFormSheet(container, businessId, std::move(customer), parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A bottom sheet: a tap beside it, Cancel, the close button or Escape leave it unsaved.
    showDismissibleDialog(sheet);
    return sheet;
}
