#pragma once

#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/async/task.h"
#include "core/state/provider_container.h"
#include "features/business/domain/entities/business_entity.h"
#include "features/business/presentation/onboarding/onboarding_steps.h"
#include "features/staff/domain/entities/staff_entity.h"

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;

// The first-run wizard: welcome, business name and currency, contact details and the stock
// rule, then the administrator's name and PIN. Its submit creates the business and its
// administrator in one transaction, selects the business and signs the administrator in; the
// session gate then shows the shell by itself. At 900 wide or more a step sidebar stands beside
// a card, below that a step header sits above the pages and an action bar below them.
class FirstBusinessOnboardingScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWideBreakpoint = 900;
    static constexpr int kStepCount = onboarding::kStepCount;

    // Signs the new administrator in; the session belongs to the layer that hosts the wizard.
    // It is called after the wizard may already be gone, so it must not need the wizard.
    using SignIn = std::function<QFuture<void>(const StaffEntity& admin)>;

    FirstBusinessOnboardingScreen(ProviderContainer& container, SignIn signIn,
                                  QWidget* parent = nullptr);
    // Signs everybody out after a business was joined or recovered, so that the PIN login
    // follows; like SignIn, it must not need the wizard.
    using SignOut = std::function<QFuture<void>()>;
    void setSignOut(SignOut signOut) { signOut_ = std::move(signOut); }
    ~FirstBusinessOnboardingScreen() override;

    int pageIndex() const { return pageIndex_; }
    bool isWideLayout() const { return wide_; }
    bool isSubmitting() const { return submitting_; }
    QString currency() const { return currency_; }
    // The length of the slide between pages; zero moves at once.
    static void setPageSlideDurationMs(int ms);
    bool blockSaleWhenOutOfStock() const { return blockSale_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend struct OnboardingTestAccess;

    void _next();
    void _back();
    void _submit();
    void _restoreFromSyncCode();
    void _restoreFromRecoveryCode();
    // Asks for the pairing or recovery code and restores with it; after a failure the dialog
    // comes again with the code sent and the reason, so that nothing is typed twice.
    void askCodeAndRestore(bool recovery, const QString& code = {}, const QString& error = {});
    // Waits for the import, then lists the businesses and signs everybody out, telling the
    // outcome in a notice; `recovery` names the flag the path holds meanwhile.
    Task<void> runRestore(QFuture<int> restore, bool recovery, QString code);
    // Creates the business and its administrator and signs them in; it goes on when the
    // wizard is taken down meanwhile.
    Task<void> runCreate(QString adminName, BusinessEntity business, QString pin);
    void endRestore(bool recovery);
    void closeRestoreProgress();

    void buildPages();
    void buildChrome();
    void applyLayout(bool force = false);
    void goTo(int index, bool fadeAfterSlide);
    void fadeIn();
    void refresh();
    void retranslate();
    bool validateBusinessName();

    ProviderContainer& container_;
    SignIn signIn_;
    int pageIndex_ = 0;
    QString currency_ = QStringLiteral("USD");
    bool blockSale_ = true;
    bool submitting_ = false;
    SignOut signOut_;
    bool joining_ = false;
    bool recovering_ = false;
    // The dialog shown while a join or recovery runs, and whether its Cancel was pressed.
    QPointer<QDialog> restoreProgress_;
    bool restoreCancelled_ = false;
    bool wide_ = false;
    bool laidOut_ = false;

    QStackedWidget* pages_ = nullptr;
    QPointer<QWidget> slide_;
    QLineEdit* businessName_ = nullptr;
    QLabel* businessNameError_ = nullptr;
    QComboBox* currencyPicker_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QPlainTextEdit* address_ = nullptr;
    QCheckBox* stockSwitch_ = nullptr;
    QLineEdit* adminName_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QLineEdit* confirmPin_ = nullptr;

    QWidget* wideRoot_ = nullptr;
    QWidget* narrowRoot_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QWidget* stepCard_ = nullptr;
    QBoxLayout* cardLayout_ = nullptr;
    QBoxLayout* narrowLayout_ = nullptr;
    QWidget* mobileHeader_ = nullptr;
    QWidget* actions_ = nullptr;
    QWidget* welcomeRestoreEntries_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
};
