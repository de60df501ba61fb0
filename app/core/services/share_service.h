#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <functional>

class QWidget;

// Hands a file to the user: on the desktop a save dialog with the suggested name.
// Raises ServiceMissingError or PlatformServiceError when it cannot. Returns where the file
// was saved, for the screen to confirm; empty when nothing was saved (a cancelled dialog) or
// the file went somewhere without a path.
class ShareService {
public:
    virtual ~ShareService() = default;
    virtual QString shareFile(QWidget* context, const QByteArray& bytes, const QString& fileName,
                              const QString& mimeType, const QString& subject,
                              const QRect& anchor) = 0;
};

// Keeps letters, digits, ".", "_" and "-" of a file name, so a name built from synced
// data can never point outside the folder it is saved in. Never empty, never hidden.
QString safeShareFileName(const QString& name);

// The folder the save dialog opens in: "Tallymar exports" inside `documents`, made when
// missing, so exports are not saved beside the shop's database file; `documents` itself when
// the folder cannot be made.
QString exportsFolderIn(const QString& documents);

// The save dialog's type filter for a file of `mimeType` named `fileName`: its own type
// first ("PDF document (*.pdf)", "CSV file (*.csv)"), then every file.
QString saveDialogFilter(const QString& mimeType, const QString& fileName);

// Asks where to save with QFileDialog (or the given chooser), starting in the exports folder
// of the user's documents (or of `documents`), and writes the file atomically. A cancelled
// dialog saves nothing and is not an error.
class DesktopShareService : public ShareService {
public:
    // `filter`: the dialog's type filter, the file's own type first.
    using ChooseSavePath = std::function<QString(QWidget* parent, const QString& caption,
                                                 const QString& suggested, const QString& filter)>;
    explicit DesktopShareService(ChooseSavePath choose = {}, QString documents = {});
    QString shareFile(QWidget* context, const QByteArray& bytes, const QString& fileName,
                      const QString& mimeType, const QString& subject,
                      const QRect& anchor) override;

private:
    ChooseSavePath choose_;
    QString documents_;
};
