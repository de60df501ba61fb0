#pragma once

#include <QWidget>
#include <memory>

#include "core/state/provider_container.h"
#include "shared/image_file_picker.h"

class BusinessSettingsBody;
class ManagementPage;
class QLabel;
class QStackedWidget;

// The administrator's page for the current business's settings: the refusal for everybody
// else, "No business selected." without a business, else the form of that business. The
// form belongs to one business id: a switch to another business starts a fresh form, while a
// newer value of the same business keeps the edits.
class BusinessSettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit BusinessSettingsScreen(ProviderContainer& container,
                                    std::shared_ptr<ImageFilePicker> imagePicker = nullptr,
                                    QWidget* parent = nullptr);

    ManagementPage* page() const { return page_; }
    // The form shown, or none.
    BusinessSettingsBody* body() const;
    QString messageText() const;

private:
    void refresh();

    ProviderContainer& container_;
    std::shared_ptr<ImageFilePicker> imagePicker_;
    ManagementPage* page_;
    QStackedWidget* modes_;
    QLabel* refused_;
    QLabel* noBusiness_;
    QWidget* bodyHost_;
    BusinessSettingsBody* body_ = nullptr;
    ProviderSubscription authSubscription_;
    ProviderSubscription businessSubscription_;
};

QWidget* createBusinessSettingsScreen(ProviderContainer& container, QWidget* parent);
