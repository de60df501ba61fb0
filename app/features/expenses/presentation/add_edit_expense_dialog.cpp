/*
 * Shows the form that adds an expense or edits an existing one, and saves it through the expense
 * repository. The constructor takes the starting values from the existing expense or from
 * defaults; the category, date and payment method then live in members that the widgets update,
 * while the amount, note and custom category are read from their fields on saving. submit checks
 * the input, locks the form and starts the write, and its completion either closes the dialog or
 * unlocks it for another try. showAddEditExpenseDialog is the entry point: it checks the role and
 * returns a future that finishes when the dialog closes.
 */
#include "features/expenses/presentation/add_edit_expense_dialog.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <cmath>

#include "core/diagnostics/user_facing_error_text.h"
#include "core/providers/clock_provider.h"
#include "core/state/listen_into.h"
#include "core/utils/english_dates.h"
#include "core/utils/local_day.h"
#include "core/utils/when_finished.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/expenses/presentation/expense_category_localization.h"
#include "features/expenses/providers/expense_repository_provider.h"
#include "features/payments/providers/payment_methods_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/dialog_actions.h"
#include "shared/management_page.h"
#include "shared/ui_support.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/app_theme_provider.h"

namespace {

// Compared with the dialog's width less 40, so the pairs stand side by side from a width of 600.
constexpr int kPairsSideBySide = 560;

QString formatExpenseDate(const QDateTime& date) {
    return formatEnglishDate(date, QStringLiteral("MMM d, yyyy"));
}

// A name outside the fixed list is one the user typed; the dialog shows it in the custom field
// instead of the category box.
bool isFixedCategory(const QString& name) {
    return std::find(expenseCategoryNames.begin(), expenseCategoryNames.end(), name) !=
           expenseCategoryNames.end();
}

// A caption above a field.
QWidget* labelled(const AppTheme& theme, const QString& caption, QWidget* field, QWidget* parent) {
    // The caption and its field share this box, so hiding the box hides both, as is done for the
    // custom category and the payment method.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(makeLabel(theme, caption, theme.textTheme.bodySmall, box, Tone::muted));
    field->setParent(box);
    column->addWidget(field);
    return box;
}

}  // namespace

AddEditExpenseDialog::AddEditExpenseDialog(ProviderContainer& container, QString businessId,
                                           QString currencyCode,
                                           std::optional<ExpenseEntity> existing, QWidget* parent)
    : QDialog(parent),
      container_(container),
      businessId_(std::move(businessId)),
      currencyCode_(std::move(currencyCode)),
      existing_(std::move(existing)) {
    setObjectName(QStringLiteral("addEditExpenseDialog"));
    const AppLocalizations& texts = textsFor(parent);
    const AppTheme theme = container_.read(appThemeProvider);
    const bool edit = existing_.has_value();
    setWindowTitle(edit ? texts.editExpense() : texts.addExpense());
    setMaximumWidth(760);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // At most nine tenths of the screen's free height, 900 of 1000 pixels for example; the
        // form between the header and the buttons scrolls when it needs more.
        setMaximumHeight(int(screen->availableGeometry().height() * 0.9));
    }

    // Initial values.
    if (!edit) {
        selectedCategory_ = expenseCategoryNames[0];
        // A new expense carries the current moment, time of day included, until a day is picked;
        // after that it carries the start of that day.
        expenseDate_ = container_.read(clockProvider)->now();
    } else {
        // Entry 7 is the choice that opens the custom field. A stored category outside the fixed
        // list selects it here, and its text is put into that field further down.
        selectedCategory_ =
            isFixedCategory(existing_->category) ? existing_->category : expenseCategoryNames[7];
        expenseDate_ = existing_->expenseDate;
        paymentMethod_ = existing_->paymentMethod;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 12, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* badge = new QLabel(this);
    badge->setPixmap(
        appIcon(edit ? AppIcon::edit : AppIcon::receiptLong, theme.colorScheme.primary, 22)
            .pixmap(22, 22));
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    auto* title = makeLabel(theme, edit ? texts.editExpense() : texts.addExpense(),
                            theme.textTheme.titleLarge, this);
    title->setObjectName(QStringLiteral("expenseDialogTitle"));
    title->setFont(fontOf(theme.textTheme.titleLarge, true));
    titles->addWidget(title);
    auto* subtitle = makeLabel(theme, texts.trackRentUtilitiesAndOtherOutgoings(),
                               theme.textTheme.bodyMedium, this, Tone::muted);
    subtitle->setWordWrap(true);
    // Holds the wrapped subtitle to two lines, with 2 pixels to spare.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("expenseDialogClose"));
    close_->setAutoRaise(true);
    close_->setIcon(appIcon(AppIcon::close, theme.colorScheme.onSurface, 20));
    close_->setToolTip(QDialog::tr("Close"));
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close_, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The body is resized to the width of the scroll area, so only the height ever needs
    // scrolling.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(14);

    category_ = new QComboBox(body);
    category_->setObjectName(QStringLiteral("expenseCategoryField"));
    for (const QString& name : expenseCategoryNames) {
        // The translated name is what the user sees, and the fixed name goes along as item data.
        // The fixed one is what gets selected and saved, so stored categories do not depend on the
        // language.
        category_->addItem(localizedExpenseCategory(texts, name), name);
    }
    category_->setCurrentIndex(category_->findData(selectedCategory_));
    // activated fires only for a choice by the user, so setting the index above does not run this.
    // That matters because customBox_ and customCategory_ are not created yet at this point.
    connect(category_, &QComboBox::activated, this, [this](int index) {
        selectedCategory_ = category_->itemData(index).toString();
        refreshCategory();
        // Focus moves only after refreshCategory has shown or hidden the box, since a hidden field
        // cannot take it.
        if (customBox_->isVisible()) customCategory_->setFocus();
    });
    amount_ = new QLineEdit(body);
    amount_->setObjectName(QStringLiteral("expenseAmountField"));
    // Only a hint to on-screen keyboards; it does not restrict what can be typed, so submit still
    // has to check the text.
    amount_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // QString::number writes a point in every locale, which is the form submit reads back: 12.5
    // appears as "12.50".
    if (edit) amount_->setText(QString::number(existing_->amount, 'f', 2));
    firstPair_ = new QBoxLayout(QBoxLayout::LeftToRight);
    firstPair_->setSpacing(14);
    firstPair_->addWidget(labelled(theme, texts.category(), category_, body), 1);
    firstPair_->addWidget(labelled(theme, texts.amountWithCurrency(currencyCode_), amount_, body),
                          1);
    rows->addLayout(firstPair_);

    customCategory_ = new QLineEdit(body);
    customCategory_->setObjectName(QStringLiteral("expenseCustomCategoryField"));
    if (edit && !isFixedCategory(existing_->category))
        customCategory_->setText(existing_->category);
    customBox_ = labelled(theme, texts.customCategory(), customCategory_, body);
    rows->addWidget(customBox_);

    date_ = new QPushButton(body);
    date_->setObjectName(QStringLiteral("expenseDateField"));
    setButtonVariant(date_, AppButtonVariant::outlined);
    connect(date_, &QPushButton::clicked, this, [this] { pickDate(); });
    payment_ = new QComboBox(body);
    payment_->setObjectName(QStringLiteral("expensePaymentField"));
    connect(payment_, &QComboBox::activated, this, [this](int index) {
        const QVariant data = payment_->itemData(index);
        // The first item, for no method, is added without data, and that is how it is told apart
        // from a method, whatever the translated word for none may be.
        paymentMethod_ = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    paymentBox_ = labelled(theme, texts.paymentMethodOptional(), payment_, body);
    secondPair_ = new QBoxLayout(QBoxLayout::LeftToRight);
    secondPair_->setSpacing(14);
    secondPair_->addWidget(labelled(theme, texts.date(), date_, body), 1);
    secondPair_->addWidget(paymentBox_, 1);
    rows->addLayout(secondPair_);

    note_ = new QPlainTextEdit(body);
    note_->setObjectName(QStringLiteral("expenseNoteField"));
    const int line = note_->fontMetrics().lineSpacing();
    // Room for two to four lines of text, plus 16 pixels.
    note_->setMinimumHeight(line * 2 + 16);
    note_->setMaximumHeight(line * 4 + 16);
    if (edit && existing_->note) note_->setPlainText(*existing_->note);
    rows->addWidget(labelled(theme, texts.noteOptional(), note_, body));
    rows->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    cancel_ = new QPushButton(buttonLabel(texts.cancel()), this);
    cancel_->setObjectName(QStringLiteral("expenseDialogCancel"));
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    submit_ = new BusyButton(theme.colorScheme, this);
    submit_->setObjectName(QStringLiteral("expenseDialogSubmit"));
    submit_->setIdle(edit ? texts.save() : texts.add(),
                     appIcon(AppIcon::check, theme.colorScheme.onPrimary, 18));
    // Enter in a field adds or saves, as the button does, rather than falling to the first
    // button after it (the date, or Cancel); a focused button still takes its own.
    submit_->setDefault(true);
    connect(submit_, &QPushButton::clicked, this, [this] { submit(); });
    column->addLayout(makeDialogActions(cancel_, submit_));

    const auto& methods = activePaymentMethodsForBusinessProvider(businessId_);
    // The subscription is held in a member, so the form follows the business's payment methods
    // while it is open, and each change rebuilds the choices.
    methodsSubscription_ =
        listenInto(container_, methods, methods_, [this] { refreshPaymentChoices(); });
    date_->setText(formatExpenseDate(expenseDate_));
    // Brings the custom field and the payment box in line with the starting values, as nothing has
    // been chosen by hand yet and the signals above have not run.
    refreshCategory();
    refreshPaymentChoices();
    resize(640, sizeHint().height());
}

// Messages go on the parent, so that a success message is still seen after the dialog has closed.
// Without a parent the dialog itself serves; the cast is needed because this method is const but a
// message needs a widget it can change.
QWidget* AddEditExpenseDialog::notices() const {
    return parentWidget() != nullptr ? parentWidget() : const_cast<AddEditExpenseDialog*>(this);
}

QStringList AddEditExpenseDialog::paymentChoices() const {
    QStringList names;
    // After a failed load no list is offered, not even an earlier one; only a method already
    // chosen remains.
    if (methods_.hasValue() && !methods_.hasError()) {
        for (const PaymentMethodEntity& method : methods_.value()) names << method.name;
    }
    // A method removed since (or not loaded yet) stays offered while it is the chosen one.
    if (paymentMethod_ && !names.contains(*paymentMethod_)) names.prepend(*paymentMethod_);
    return names;
}

void AddEditExpenseDialog::refreshPaymentChoices() {
    const QStringList names = paymentChoices();
    const AppLocalizations& texts = textsFor(notices());
    // Clearing drops the box's selection, so it is restored from paymentMethod_, which holds the
    // real choice. These calls do not emit activated, so they cannot overwrite that member.
    payment_->clear();
    payment_->setPlaceholderText(texts.none());
    payment_->addItem(texts.none());
    for (const QString& name : names) payment_->addItem(name, name);
    // Without a method the index is -1 and the placeholder shows, worded like the first item. A
    // chosen method is always found, because paymentChoices adds it when the loaded list lacks it.
    payment_->setCurrentIndex(paymentMethod_ ? payment_->findData(*paymentMethod_) : -1);
    // The field disappears only when there is nothing to offer and nothing chosen.
    paymentBox_->setVisible(!names.isEmpty());
}

void AddEditExpenseDialog::refreshCategory() {
    // Only visibility changes. Text typed in the custom field survives a switch to another
    // category and back, and submit ignores it while a fixed category is selected.
    customBox_->setVisible(selectedCategory_ == expenseCategoryNames[7]);
}

void AddEditExpenseDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // At a width of 600 the remainder is exactly 560 and the pairs stay in a row; at 599 each pair
    // is stacked. Both pairs switch together.
    const auto direction =
        width() - 40 >= kPairsSideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    firstPair_->setDirection(direction);
    secondPair_->setDirection(direction);
}

void AddEditExpenseDialog::pickDate() {
    if (saving_) return;
    auto* picker = new QDialog(this);
    picker->setObjectName(QStringLiteral("expenseDatePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(picker);
    auto* calendar = new QCalendarWidget(picker);
    calendar->setObjectName(QStringLiteral("expenseDateCalendar"));
    // Days from the start of 2020 up to today by the app's clock can be picked, so an expense
    // cannot be given a future day here.
    calendar->setMinimumDate(QDate(2020, 1, 1));
    calendar->setMaximumDate(container_.read(clockProvider)->now().date());
    // Converted to local time first, because a time held in UTC can fall on a different calendar
    // day.
    calendar->setSelectedDate(expenseDate_.toLocalTime().date());
    layout->addWidget(calendar);
    // One click chooses the day and closes the picker. With the picker as context, the connection
    // ends when the picker is deleted.
    connect(calendar, &QCalendarWidget::clicked, picker, [this, picker](const QDate& day) {
        pickDay(day);
        picker->accept();
    });
    picker->setWindowModality(Qt::WindowModal);
    picker->open();
}

void AddEditExpenseDialog::pickDay(const QDate& day) {
    if (!day.isValid()) return;
    // A picked day is stored as its local start. The list's periods include their first moment, so
    // an expense on the first day of a period is still counted.
    expenseDate_ = startOfLocalDay(day);
    date_->setText(formatExpenseDate(expenseDate_));
}

// Locks or unlocks the whole form around a write. The flag is kept as well as the disabled
// widgets, because submit and pickDate test it themselves before doing anything.
void AddEditExpenseDialog::setSaving(bool saving) {
    saving_ = saving;
    for (QWidget* w : std::initializer_list<QWidget*>{category_, amount_, customCategory_, date_,
                                                      payment_, note_, close_, cancel_}) {
        w->setEnabled(!saving);
    }
    submit_->setEnabled(!saving);
    submit_->setBusy(saving);
}

void AddEditExpenseDialog::submit() {
    // Stops a second press or Enter from storing the same expense twice while the first write is
    // running.
    if (saving_) return;
    const AppLocalizations& texts = textsFor(notices());
    // Only typed text needs trimming and can turn out empty; a fixed category is used as it is.
    const QString category = selectedCategory_ == expenseCategoryNames[7]
                                 ? customCategory_->text().trimmed()
                                 : selectedCategory_;
    if (category.isEmpty()) {
        AppSnackBar::error(notices(), container_, texts.enterCategory());
        return;
    }
    // A point is the only decimal separator; a comma is not a number here.
    const QString amountText = amount_->text().trimmed();
    bool ok = false;
    // A comma skips the conversion and leaves ok false, so "1,50" is refused rather than guessed
    // at, while "12.50" gives 12.5.
    const double amount = amountText.contains(QLatin1Char(',')) ? 0 : amountText.toDouble(&ok);
    if (!ok || !std::isfinite(amount) || amount <= 0) {
        AppSnackBar::error(notices(), container_, texts.enterValidAmount());
        return;
    }
    // Comes after the checks, so refused input leaves the form open for editing. From here on,
    // each failure path has to call setSaving(false), or the form would stay locked.
    setSaving(true);
    const QString noteText = note_->toPlainText().trimmed();
    // A blank note becomes none here because update stores the note as given; only create trims it
    // again.
    const std::optional<QString> note =
        noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    QFuture<void> write;
    // Catches what is thrown while the write is being started. A failure of the write itself is
    // held in the future and handled when it finishes.
    try {
        auto repository = container_.read(expenseRepositoryProvider);
        if (!existing_) {
            const std::optional<StaffEntity> me = container_.read(authSessionProvider);
            write = repository
                        ->create(businessId_, category, expenseDate_, note, paymentMethod_, amount,
                                 me ? std::optional<QString>(me->id) : std::nullopt)
                        .then([](const QString&) {});
        } else {
            ExpenseEntity changed;
            // The id, user and creation time are carried over because update writes them as given;
            // an edit by someone else leaves the expense with its first user. updatedAt is
            // replaced in the repository.
            changed.id = existing_->id;
            changed.businessId = businessId_;
            changed.category = category;
            changed.amount = amount;
            changed.expenseDate = expenseDate_;
            changed.note = note;
            changed.paymentMethod = paymentMethod_;
            changed.userId = existing_->userId;
            changed.createdAt = existing_->createdAt;
            changed.updatedAt = existing_->updatedAt;
            write = repository->update(changed);
        }
    } catch (...) {
        AppSnackBar::error(
            notices(), container_,
            texts.couldNotSaveExpense(userFacingErrorText(std::current_exception())));
        setSaving(false);
        return;
    }
    const bool adding = !existing_;
    whenFinished(write, this, [this, adding](QFuture<void> done) {
        // The dialog can be dismissed while the write is running, with Escape for instance. The
        // result then brings no message and does not try to close the dialog again.
        if (!isVisible()) return;
        QWidget* context = notices();
        const AppLocalizations& t = textsFor(context);
        try {
            // The future is already finished, so this does not block; it rethrows the exception of
            // a failed write, which leads to the catch below.
            done.waitForFinished();
            accept();
            AppSnackBar::success(context, container_,
                                 adding ? t.expenseAdded() : t.expenseUpdated());
        } catch (...) {
            // The fields keep what was typed, so the user can correct it or simply try again.
            setSaving(false);
            AppSnackBar::error(
                context, container_,
                t.couldNotSaveExpense(userFacingErrorText(std::current_exception())));
        }
    });
}

// The future finishes when the dialog goes away, whether the expense was saved or the dialog
// cancelled, so it says nothing about the outcome.
QFuture<void> showAddEditExpenseDialog(QWidget* context, ProviderContainer& container,
                                       const QString& businessId, const QString& currencyCode,
                                       std::optional<ExpenseEntity> existing) {
    const std::optional<StaffEntity> me = container.read(authSessionProvider);
    // Only a signed-in admin or manager gets the dialog. For anyone else nothing opens and the
    // future is finished at once, so a caller that waits on it is not held up.
    if (!me || (me->role != StaffRole::admin && me->role != StaffRole::manager)) {
        return QtFuture::makeReadyFuture();
    }
    // Shared by the two handlers below, which may both run; the promise lasts until the later one
    // is gone.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> closed = promise->future();
    auto* dialog =
        new AddEditExpenseDialog(container, businessId, currencyCode, std::move(existing), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Covers a dialog deleted without being closed, for example together with its parent; without
    // this the future would never finish. The test avoids finishing the promise a second time
    // after the usual close.
    QObject::connect(dialog, &QObject::destroyed, [promise] {
        if (!promise->future().isFinished()) promise->finish();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [promise] {
        if (!promise->future().isFinished()) promise->finish();
    });
    // open returns at once, so the caller gets the future while the dialog is still showing.
    dialog->open();
    return closed;
}
