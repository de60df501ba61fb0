// A stand-in for the app library. TALLYMAR_STUB_MODE chooses what the entry point does:
//   view (default) attach a view and stay up
//   close          attach a view, close the window once it is shown
//   crash          attach a view, then fault on a null pointer once the window is shown
//   fail           answer 1 without a view
//   noview         answer 0 without a view
// Each call writes TALLYMAR_LOG_DIR, the arguments and the services to
// $TALLYMAR_LOG_DIR/stub_report.txt.
#include <QFile>
#include <QLabel>
#include <QTimer>

#include "main_entry.h"

namespace {

void writeReport(TallymarHost* host, int argc, const char* const* argv) {
    const QByteArray folder = qgetenv("TALLYMAR_LOG_DIR");
    if (folder.isEmpty()) return;
    QFile report(QString::fromUtf8(folder) + QStringLiteral("/stub_report.txt"));
    if (!report.open(QIODevice::WriteOnly)) return;
    report.write("log_dir=" + folder + "\n");
    for (int i = 0; i < argc; ++i) report.write(QByteArray("arg=") + argv[i] + "\n");
    report.write("argv_end=" + QByteArray(argv[argc] == nullptr ? "null" : "set") + "\n");
    report.write("services=" + host->platformServices().join(',').toUtf8() + "\n");
    // Where the window lands in device pixels (truncated): its outer origin and its client size.
    const QWidget* window = host->mainWindow();
    const qreal ratio = window->devicePixelRatioF();
    report.write(QStringLiteral("device_geometry=%1,%2,%3x%4\n")
                     .arg(static_cast<int>(window->frameGeometry().x() * ratio))
                     .arg(static_cast<int>(window->frameGeometry().y() * ratio))
                     .arg(static_cast<int>(window->width() * ratio))
                     .arg(static_cast<int>(window->height() * ratio))
                     .toUtf8());
}

void afterShown(QWidget* window, void (*action)(QWidget*)) {
    QTimer::singleShot(0, window, [window, action] {
        QTimer::singleShot(0, window, [window, action] { action(window); });
    });
}

}  // namespace

extern "C" Q_DECL_EXPORT int tallymarAppMain(TallymarHost* host, int argc,
                                             const char* const* argv) {
    writeReport(host, argc, argv);
    const QByteArray mode = qgetenv("TALLYMAR_STUB_MODE");
    if (mode == "fail") return 1;
    if (mode == "noview") return 0;
    auto* view = new QLabel(QStringLiteral("stub"));
    view->setObjectName(QStringLiteral("stubView"));
    host->attachChildContent(view);
    if (mode == "close") afterShown(host->mainWindow(), [](QWidget* w) { w->close(); });
    if (mode == "crash") {
        afterShown(host->mainWindow(), [](QWidget*) {
            volatile int* volatile nowhere = nullptr;
            *nowhere = 42;
        });
    }
    return 0;
}
