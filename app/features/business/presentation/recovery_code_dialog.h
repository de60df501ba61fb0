#pragma once

#include <QDialog>
#include <QFuture>
#include <QString>

class ProviderContainer;
class QLabel;
class QPushButton;
class QScrollArea;

// Hands out a business's recovery code once. Only "I saved it" closes it: Escape, the
// window's close button and a click beside it do nothing, so nobody leaves it without having
// been asked to keep the code. Copy puts the code on the clipboard and keeps it open.
class RecoveryCodeDialog : public QDialog {
    Q_OBJECT

public:
    RecoveryCodeDialog(ProviderContainer& container, const QString& code, QWidget* parent);

    QString code() const { return code_; }
    QPushButton* copyButton() const { return copy_; }
    QPushButton* confirmButton() const { return confirm_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void copyCode();

    ProviderContainer& container_;
    QString code_;
    QScrollArea* scroll_;
    QPushButton* copy_;
    QPushButton* confirm_;
};

// Shows the dialog window-modal over `parent`; true once the user confirmed with "I saved
// it", false when the dialog went away without that (its parent was closed).
QFuture<bool> showRecoveryCodeDialog(ProviderContainer& container, QWidget* parent,
                                     const QString& code);
