// Renders the shared UI kit to PNG files: ui_gallery <output folder>
// Each component is drawn offscreen in the light and dark themes, left-to-right in English and
// right-to-left in Arabic. The pictures assert nothing; they are for a person to look at.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "shared/app_error_panel.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_snack_bar.h"
#include "shared/on_screen_keyboard.h"
#include "ui/theme/app_style_roles.h"
#include "ui/theme/apply_app_theme.h"

namespace {

// One set of display strings for a pass of the gallery, with the layout direction that goes with
// it. The code is not shown on any page; it becomes part of the picture file names.
struct Language {
    QString code;
    Qt::LayoutDirection direction;
    QString saved, failed, lowStock, syncing, longText, loadFailed, retry, fieldError;
    QString name, email;
    QString primary, tonal, outlined, text, chipAll, chipOpen, sounds;
    // Only arabic() fills in labels here; english() leaves the member as OnScreenKeyboardTexts
    // initialises it, so the English keyboard picture shows the defaults of that type.
    OnScreenKeyboardTexts keyboard;
};

Language english() {
    Language l;
    l.code = QStringLiteral("en");
    l.direction = Qt::LeftToRight;
    l.saved = QStringLiteral("Product saved");
    l.failed = QStringLiteral("Could not reach the printer");
    l.lowStock = QStringLiteral("Only 2 left in stock");
    l.syncing = QStringLiteral("Syncing in the background");
    l.longText = QStringLiteral(
        "The sale was stored on this device, but the receipt could not be printed because the "
        "printer did not answer in time. Check that it is switched on and try again.");
    l.loadFailed = QStringLiteral("Could not load the products.");
    l.retry = QStringLiteral("Retry");
    l.fieldError = QStringLiteral("Enter a price greater than zero");
    l.name = QStringLiteral("Business name");
    l.email = QStringLiteral("owner@example.com");
    l.primary = QStringLiteral("Charge");
    l.tonal = QStringLiteral("Hold order");
    l.outlined = QStringLiteral("Discount");
    l.text = QStringLiteral("Cancel");
    l.chipAll = QStringLiteral("All");
    l.chipOpen = QStringLiteral("Open");
    l.sounds = QStringLiteral("Sounds");
    return l;
}

Language arabic() {
    Language l;
    l.code = QStringLiteral("ar");
    l.direction = Qt::RightToLeft;
    l.saved = QStringLiteral("تم حفظ المنتج");
    l.failed = QStringLiteral("تعذر الوصول إلى الطابعة");
    l.lowStock = QStringLiteral("بقي ٢ فقط في المخزون");
    l.syncing = QStringLiteral("تجري المزامنة في الخلفية");
    l.longText = QStringLiteral(
        "تم حفظ عملية البيع على هذا الجهاز، لكن تعذرت طباعة الإيصال لأن الطابعة لم تستجب في "
        "الوقت المحدد. تأكد من أنها قيد التشغيل ثم حاول مرة أخرى.");
    l.loadFailed = QStringLiteral("تعذر تحميل المنتجات.");
    l.retry = QStringLiteral("Retry");
    l.fieldError = QStringLiteral("أدخل سعرًا أكبر من صفر");
    l.name = QStringLiteral("اسم النشاط التجاري");
    l.email = QStringLiteral("owner@example.com");
    l.primary = QStringLiteral("تحصيل");
    l.tonal = QStringLiteral("تعليق الطلب");
    l.outlined = QStringLiteral("خصم");
    l.text = QStringLiteral("إلغاء");
    l.chipAll = QStringLiteral("الكل");
    l.chipOpen = QStringLiteral("مفتوح");
    l.sounds = QStringLiteral("الأصوات");
    l.keyboard.clear = QStringLiteral("مسح");
    l.keyboard.space = QStringLiteral("مسافة");
    l.keyboard.done = QStringLiteral("تم");
    l.keyboard.deleteLabel = QStringLiteral("حذف");
    return l;
}

// Blocks the caller for about the given time while a nested event loop keeps running, so that
// pending layout, paint and animation events are handled before a picture is taken. A plain sleep
// would hold those events back.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Draws the pages for one theme and language at a time. render() stores the theme and the file
// name prefix in members, the page methods build their widgets from them, and save() turns each
// window into a file and keeps the tally.
class Gallery {
public:
    explicit Gallery(QDir out) : out_(std::move(out)) {}

    // Shows the window, gives it 30 ms to lay out and paint, then writes the grab as prefix plus
    // name, such as light_en_controls.png. A file of the same name is overwritten. A failed write
    // is noted and the run goes on, so one bad picture does not cost the others.
    void save(QWidget& window, const QString& name) {
        window.show();
        settle(30);
        const QString path = out_.filePath(prefix_ + name + QStringLiteral(".png"));
        if (window.grab().save(path)) {
            ++written_;
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            failed_ = true;
        }
    }

    // Sets the prefix and theme first because the page methods read both. It applies neither the
    // theme nor the layout direction to the application; the caller must do that beforehand. A
    // pass makes nine pictures: one of controls, five notices, two panels and one keyboard.
    void render(const QString& themeName, const AppTheme& theme, const Language& lang) {
        prefix_ = themeName + QLatin1Char('_') + lang.code + QLatin1Char('_');
        theme_ = theme;
        controls(lang);
        notices(lang);
        panels(lang);
        keyboard(lang);
    }

    int written() const { return written_; }
    bool failed() const { return failed_; }

private:
    // The page lives on the stack and owns what is put in its layouts: widgets created without a
    // parent get one once their layout is attached, so they are all destroyed when the method
    // returns.
    void controls(const Language& lang) {
        QWidget page;
        page.resize(560, 700);
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(24, 24, 24, 24);
        auto* card = new QFrame;
        markAsCard(card);
        auto* inCard = new QVBoxLayout(card);
        inCard->setContentsMargins(16, 16, 16, 16);
        inCard->addWidget(new QLabel(lang.name));
        auto* plain = new QLineEdit(lang.email);
        auto* focused = new QLineEdit;
        focused->setPlaceholderText(lang.name);
        auto* wrong = new QLineEdit(QStringLiteral("0.00"));
        setInputError(wrong, true);
        inCard->addWidget(plain);
        inCard->addWidget(focused);
        inCard->addWidget(wrong);
        inCard->addWidget(new AppInlineErrorText(theme_, lang.fieldError));
        auto* pickers = new QHBoxLayout;
        auto* combo = new QComboBox;
        combo->addItems({lang.chipAll, lang.chipOpen});
        auto* spin = new QSpinBox;
        spin->setValue(3);
        pickers->addWidget(combo, 1);
        pickers->addWidget(spin, 1);
        inCard->addLayout(pickers);
        column->addWidget(card);

        auto* buttons = new QHBoxLayout;
        // With nullopt the variant is never set, so the first button shows how a plain QPushButton
        // looks under the theme.
        auto add = [&](const QString& text, std::optional<AppButtonVariant> variant, bool enabled) {
            auto* b = new QPushButton(text);
            if (variant) setButtonVariant(b, *variant);
            b->setEnabled(enabled);
            buttons->addWidget(b);
        };
        add(lang.primary, std::nullopt, true);
        add(lang.tonal, AppButtonVariant::tonal, true);
        add(lang.outlined, AppButtonVariant::outlined, true);
        add(lang.text, AppButtonVariant::text, true);
        column->addLayout(buttons);

        auto* second = new QHBoxLayout;
        auto* all = new QPushButton(lang.chipAll);
        setButtonVariant(all, AppButtonVariant::chip);
        // QPushButton ignores setChecked unless it is checkable, and nothing else in this method
        // makes it so; keep this after the variant call.
        all->setChecked(true);
        auto* open = new QPushButton(lang.chipOpen);
        setButtonVariant(open, AppButtonVariant::chip);
        auto* disabled = new QPushButton(lang.primary);
        disabled->setEnabled(false);
        auto* sw = new QCheckBox(lang.sounds);
        sw->setProperty("appRole", QStringLiteral("switch"));
        sw->setChecked(true);
        second->addWidget(all);
        second->addWidget(open);
        second->addWidget(disabled);
        second->addWidget(sw);
        // The stretch takes the spare width, so the row keeps to its leading edge: left in
        // English, right in Arabic.
        second->addStretch();
        column->addLayout(second);

        auto* line = new QFrame;
        markAsDivider(line);
        column->addWidget(line);
        auto* progress = new QProgressBar;
        progress->setValue(60);
        progress->setTextVisible(false);
        column->addWidget(progress);
        column->addStretch();

        // Keyboard focus takes effect only in an active window, so the page is shown and activated
        // before the field asks for focus. The show() inside save() then changes nothing.
        page.show();
        page.activateWindow();
        QApplication::setActiveWindow(&page);
        focused->setFocus();
        save(page, QStringLiteral("controls"));
    }

    // All five notices are raised over the same window, which is shown up front so that each one
    // appears on a visible parent.
    void notices(const Language& lang) {
        QWidget window;
        window.resize(760, 240);
        window.setAutoFillBackground(true);
        window.show();
        // The calls are wrapped in functions so that each notice is raised in its own turn of the
        // loop, not while the table is built. They capture by reference, which holds because they
        // run before this method returns.
        const std::pair<const char*, std::function<void()>> shows[] = {
            {"notice_success", [&] { AppSnackBar::success(&window, theme_, lang.saved); }},
            {"notice_error", [&] { AppSnackBar::error(&window, theme_, lang.failed); }},
            {"notice_warning", [&] { AppSnackBar::warning(&window, theme_, lang.lowStock); }},
            {"notice_info", [&] { AppSnackBar::info(&window, theme_, lang.syncing); }},
            {"notice_long", [&] { AppSnackBar::error(&window, theme_, lang.longText); }},
        };
        for (const auto& [name, raise] : shows) {
            raise();
            // With the 30 ms in save(), a notice is about 290 ms old when it is grabbed.
            settle(260);  // past the entrance
            save(window, QString::fromLatin1(name));
        }
    }

    void panels(const Language& lang) {
        QWidget withRetry;
        withRetry.resize(640, 360);
        auto* a = new QVBoxLayout(&withRetry);
        // The retry callback does nothing, as nobody presses the button; it is passed along with
        // its label to get the variant with a retry action.
        a->addWidget(new AppErrorPanel(
            theme_, lang.loadFailed, [] {}, lang.retry));
        save(withRetry, QStringLiteral("error_panel_retry"));

        QWidget without;
        without.resize(640, 360);
        auto* b = new QVBoxLayout(&without);
        b->addWidget(new AppErrorPanel(theme_, lang.longText));
        save(without, QStringLiteral("error_panel_plain"));
    }

    void keyboard(const Language& lang) {
        QWidget window;
        window.resize(1200, 340);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        // The stretch above and the zero margins press the keyboard against the bottom edge of the
        // window.
        column->addStretch();
        column->addWidget(
            new OnScreenKeyboard([](const QString&) {}, [] {}, [] {}, [] {}, lang.keyboard));
        save(window, QStringLiteral("keyboard"));
    }

    QDir out_;
    AppTheme theme_ = AppTheme::light();
    QString prefix_;
    int written_ = 0;
    // Never reset, so a single failed write in any pass decides the exit code.
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, since the platform plugin is chosen there. A
    // value already set by the caller is kept, so the windows can still be watched on a real
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication has removed the options it knows from argc and argv: "ui_gallery
    // -platform offscreen out" arrives here with argc 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_gallery <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates missing parent folders too, and succeeds when the folder already exists; files in it
    // stay.
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    Gallery gallery(out);
    const std::pair<QString, AppTheme> themes[] = {{QStringLiteral("light"), AppTheme::light()},
                                                   {QStringLiteral("dark"), AppTheme::dark()}};
    for (const auto& [name, theme] : themes) {
        // The theme and the layout direction are application-wide and are set before render()
        // creates its widgets, so that these start out with both. Two themes in two languages make
        // four passes, 36 pictures when every write succeeds.
        applyAppTheme(theme);
        for (const Language& lang : {english(), arabic()}) {
            QApplication::setLayoutDirection(lang.direction);
            gallery.render(name, theme, lang);
        }
    }
    std::printf("wrote %d pictures to %s\n", gallery.written(), qPrintable(out.absolutePath()));
    return gallery.failed() ? 1 : 0;
}
