/*
 * Shows a camera's live view in a dialog and takes one still from it. The camera starts at the end
 * of the constructor and stops in the destructor. The shutter asks for a still asynchronously: an
 * image is stored and accepts the dialog, while a reported camera failure shows its text and
 * disables the shutter.
 */
#include "shared/camera_capture_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/qt_camera_frame_source.h"
#include "l10n/app_localizations.h"
#include "shared/dialog_actions.h"
#include "shared/ui_support.h"

CameraCaptureDialog::CameraCaptureDialog(std::unique_ptr<CameraFrameSource> camera, QWidget* parent)
    : QDialog(parent), camera_(std::move(camera)) {
    setObjectName(QStringLiteral("cameraCaptureDialog"));
    const AppLocalizations& t = textsFor(parent);
    setWindowTitle(t.camera());
    resize(720, 540);
    auto* root = new QVBoxLayout(this);
    // A camera may have no view; the dialog then has just the error label and the buttons.
    if (QWidget* view = camera_->view()) {
        view->setParent(this);
        view->setMinimumSize(320, 240);
        root->addWidget(view, 1);
    }
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("cameraCaptureError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->hide();
    root->addWidget(error_);
    auto* cancel = new QPushButton(t.cancel(), this);
    cancel->setObjectName(QStringLiteral("cameraCaptureCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    shutter_ = new QPushButton(t.camera(), this);
    shutter_->setObjectName(QStringLiteral("cameraCaptureShutter"));
    shutter_->setDefault(true);
    connect(shutter_, &QPushButton::clicked, this, &CameraCaptureDialog::shoot);
    root->addLayout(makeDialogActions(cancel, shutter_));
    // Connected before the camera starts, so a failure reported during the start is shown too.
    connect(camera_.get(), &CameraFrameSource::failed, this,
            [this](const std::optional<QString>& message, const QString& text) {
                // The missing camera is the one failure of ours, so it reads in the app's
                // language; the camera's own messages are shown as it gives them.
                if (message == noCameraMessage()) {
                    error_->setText(textsFor(this).noCameraAvailable());
                } else {
                    error_->setText(message && !message->isEmpty() ? *message : text);
                }
                error_->show();
                shutter_->setEnabled(false);
            });
    camera_->start();
}

CameraCaptureDialog::~CameraCaptureDialog() { camera_->stop(); }

QString CameraCaptureDialog::errorText() const {
    // Tests the label's own hidden flag rather than its visibility, so the text is also returned
    // while the dialog itself is not on screen.
    return error_->isHidden() ? QString() : error_->text();
}

void CameraCaptureDialog::shoot() {
    // Stays disabled while the still is pending, so a second click cannot ask for another.
    shutter_->setEnabled(false);
    // The still may arrive after the dialog is gone; the guarded pointer is then null and the
    // result is dropped.
    QPointer<CameraCaptureDialog> self(this);
    camera_->captureStill([self](const QImage& image) {
        if (!self) return;
        // No image came: the dialog stays open and the shutter can be pressed again.
        if (image.isNull()) {
            self->shutter_->setEnabled(true);
            return;
        }
        // Stored before accepting, so whoever reacts to the accepted dialog already finds the
        // image.
        self->still_ = image;
        self->accept();
    });
}
