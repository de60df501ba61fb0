#include "features/business/presentation/onboarding/first_business_onboarding_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/providers/app_config_provider.h"
#include "core/theme/app_style_roles.h"
#include "core/theme/apply_app_theme.h"
#include "core/utils/when_finished.h"
#include "features/business/domain/entities/new_business.h"
#include "features/business/presentation/onboarding/currency_choices.h"
#include "features/business/providers/business_repository_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/pin_rules.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_snack_bar.h"
#include "shared/busy_button.h"
#include "shared/button_label.h"
#include "shared/circular_progress_indicator.h"
#include "shared/ui_support.h"

namespace {

using Translate = std::function<void(const AppLocalizations&)>;

const AppTextTheme& textTheme() { return activeAppTheme().textTheme; }
const AppColorScheme& scheme() { return activeAppTheme().colorScheme; }

QColor tertiaryOrSecondary() {
    return scheme().tertiary.isValid() ? scheme().tertiary : scheme().secondary;
}
QColor emerald() { return QColor(0x10, 0xb9, 0x81); }
QColor amber() { return QColor(0xf5, 0x9e, 0x0b); }

// Every text of the wizard is set through one of these, so a language change renews it.
struct Translations {
    std::vector<Translate> all;
    void add(Translate t) { all.push_back(std::move(t)); }
    void apply(const AppLocalizations& texts) const {
        for (const Translate& t : all) t(texts);
    }
};

// A rounded square tile in a colour at 12 % with the glyph in the full colour.
class IconTile : public QWidget {
public:
    IconTile(AppIcon glyph, std::function<QColor()> color, int size, QWidget* parent)
        : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = color_();
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, 0.12));
        painter.drawRoundedRect(rect(), 12, 12);
        const qreal inset = width() * 0.25;
        paintAppIcon(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), glyph_, color);
    }

private:
    AppIcon glyph_;
    std::function<QColor()> color_;
};

// One feature of the welcome page.
QWidget* FeatureRow(AppIcon glyph, std::function<QColor()> color,
                    std::function<QString(const AppLocalizations&)> title,
                    std::function<QString(const AppLocalizations&)> description,
                    Translations& translations, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("onboardingFeatureRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(14);
    layout->addWidget(new IconTile(glyph, std::move(color), 44, row), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* titleLabel = makeLabel(QString(), textTheme().titleSmall, row);
    titleLabel->setFont(fontOf(textTheme().titleSmall, true));
    auto* descriptionLabel = makeLabel(QString(), textTheme().bodySmall, row, Tone::muted);
    descriptionLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(descriptionLabel);
    layout->addLayout(column, 1);
    translations.add([=](const AppLocalizations& t) {
        titleLabel->setText(title(t));
        descriptionLabel->setText(description(t));
    });
    return row;
}

// The head of pages 1 to 3.
QWidget* PageHeader(AppIcon glyph, std::function<QColor()> color,
                    std::function<QString(const AppLocalizations&)> title,
                    std::function<QString(const AppLocalizations&)> subtitle,
                    Translations& translations, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("onboardingPageHeader"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(14);
    layout->addWidget(new IconTile(glyph, std::move(color), 52, header), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLabel = makeLabel(QString(), textTheme().headlineSmall, header);
    titleLabel->setObjectName(QStringLiteral("onboardingPageTitle"));
    QFont font = textTheme().headlineSmall.font();
    font.setWeight(QFont::ExtraBold);
    titleLabel->setFont(font);
    titleLabel->setWordWrap(true);
    auto* subtitleLabel = makeLabel(QString(), textTheme().bodyMedium, header, Tone::muted);
    subtitleLabel->setObjectName(QStringLiteral("onboardingPageSubtitle"));
    subtitleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addWidget(subtitleLabel);
    layout->addLayout(column, 1);
    translations.add([=](const AppLocalizations& t) {
        titleLabel->setText(title(t));
        subtitleLabel->setText(subtitle(t));
    });
    return header;
}

// A labelled field: the caption above the input, which carries a leading glyph.
QWidget* fieldBox(QWidget* input, AppIcon glyph,
                  std::function<QString(const AppLocalizations&)> label, Translations& translations,
                  QWidget* parent, QLabel* error = nullptr) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = makeLabel(QString(), textTheme().labelMedium, box, Tone::muted);
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* icon = new AppIconWidget(glyph, 22, box);
    setTone(icon, Tone::muted);
    row->addWidget(icon);
    input->setParent(box);
    row->addWidget(input, 1);
    column->addLayout(row);
    if (error != nullptr) {
        error->setParent(box);
        column->addWidget(error);
    }
    translations.add([=](const AppLocalizations& t) {
        caption->setText(label(t));
        input->setAccessibleName(label(t));
    });
    return box;
}

// A rounded box with a glyph and a text.
QWidget* noteBox(AppIcon glyph, std::function<QColor()> color,
                 std::function<QString(const AppLocalizations&)> text, Translations& translations,
                 QWidget* parent, const QString& objectName) {
    class Box : public QWidget {
    public:
        Box(std::function<QColor()> color, QWidget* parent)
            : QWidget(parent), color_(std::move(color)) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor color = color_();
            painter.setPen(QPen(withOpacity(color, 0.4), 1));
            painter.setBrush(withOpacity(color, 0.10));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }

    private:
        std::function<QColor()> color_;
    };
    auto* box = new Box(color, parent);
    box->setObjectName(objectName);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto* icon = new AppIconWidget(glyph, 20, box);
    icon->setColor(color());
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = makeLabel(QString(), textTheme().bodySmall, box);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    translations.add([=](const AppLocalizations& t) { label->setText(text(t)); });
    return box;
}

QScrollArea* scrollingPage(QWidget* content, const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Digits only, then at most 8, for typed and pasted text alike.
void filterPinInput(QLineEdit* field) {
    QObject::connect(field, &QLineEdit::textChanged, field, [field](const QString& text) {
        QString digits;
        for (const QChar c : text) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
        }
        digits.truncate(8);
        if (digits == text) return;
        const int cursor = field->cursorPosition();
        field->setText(digits);
        field->setCursorPosition(qMin(cursor, int(digits.size())));
    });
}

// The trailing eye of a PIN field: an open eye while hidden, a crossed-out one while shown.
void addVisibilityToggle(QLineEdit* field, const QString& objectName) {
    auto* toggle = field->addAction(appIcon(AppIcon::visibility, scheme().onSurfaceVariant, 20),
                                    QLineEdit::TrailingPosition);
    toggle->setObjectName(objectName);
    toggle->setCheckable(true);
    QObject::connect(toggle, &QAction::toggled, field, [field, toggle](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(appIcon(shown ? AppIcon::visibilityOff : AppIcon::visibility,
                                scheme().onSurfaceVariant, 20));
    });
}

// The step list of the wide layout, on a gradient from the primary to the tertiary colour.
class TabletSidebar : public QWidget {
public:
    TabletSidebar(const AppConfig& config, std::function<void()> back, Translations& tr,
                  QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("onboardingSidebar"));
        setFixedWidth(240);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 28, 20, 20);
        column->setSpacing(0);
        column->addWidget(makeLogoLabel(config, 56, QStringLiteral("onboardingLogo"), this));
        column->addSpacing(12);
        auto* name = makeLabel(config.displayName, textTheme().titleLarge, this, Tone::onPrimary);
        name->setObjectName(QStringLiteral("onboardingProductName"));
        name->setFont(fontOf(textTheme().titleLarge, true));
        column->addWidget(name);
        auto* setup = makeLabel(QString(), textTheme().bodySmall, this, Tone::onPrimaryFaded);
        column->addWidget(setup);
        column->addSpacing(28);
        static const AppIcon glyphs[] = {AppIcon::wavingHand, AppIcon::storefront,
                                         AppIcon::contactPhone, AppIcon::adminPanelSettings};
        for (int step = 0; step < FirstBusinessOnboardingScreen::kStepCount; ++step) {
            auto* entry = new StepEntry(glyphs[step], this);
            entry->setObjectName(QStringLiteral("onboardingSidebarStep"));
            entries_.push_back(entry);
            column->addWidget(entry);
            column->addSpacing(6);
        }
        column->addStretch();
        back_ = new QPushButton(this);
        back_->setObjectName(QStringLiteral("onboardingSidebarBack"));
        setButtonVariant(back_, AppButtonVariant::text);
        back_->setIcon(appIcon(AppIcon::arrowBack, Qt::white, 18));
        QPalette palette = back_->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        back_->setPalette(palette);
        back_->setStyleSheet(QStringLiteral("color: white;"));
        connect(back_, &QPushButton::clicked, this, [back] { back(); });
        column->addWidget(back_, 0, Qt::AlignLeft);
        tr.add([this, setup](const AppLocalizations& t) {
            setup->setText(t.quickSetup());
            entries_[0]->setText(t.welcome());
            entries_[1]->setText(t.business());
            entries_[2]->setText(t.details());
            entries_[3]->setText(t.administrator());
            back_->setText(t.back());
        });
    }
    void setPageIndex(int index) {
        for (int step = 0; step < int(entries_.size()); ++step)
            entries_[step]->setState(step, index);
        // No way back from the first page.
        back_->setVisible(index > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme().primary);
        gradient.setColorAt(1, tertiaryOrSecondary());
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 20, 20);
    }

private:
    // One step: a small circle and the label, styled as done, current or later.
    class StepEntry : public QWidget {
    public:
        StepEntry(AppIcon glyph, QWidget* parent) : QWidget(parent), glyph_(glyph) {
            setFixedHeight(44);
            animation_ = new QVariantAnimation(this);
            animation_->setDuration(250);
            animation_->setStartValue(0.0);
            animation_->setEndValue(1.0);
            connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
        }
        void setText(const QString& text) {
            text_ = text;
            setAccessibleName(text);
            update();
        }
        void setState(int step, int pageIndex) {
            const int state = step < pageIndex ? 0 : step == pageIndex ? 1 : 2;
            if (state == state_) return;
            state_ = state;
            setProperty("stepState", state == 0   ? QStringLiteral("done")
                                     : state == 1 ? QStringLiteral("current")
                                                  : QStringLiteral("later"));
            animation_->start();
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal t = animation_->state() == QAbstractAnimation::Running
                                ? animation_->currentValue().toReal()
                                : 1.0;
            painter.setOpacity(0.4 + 0.6 * t);
            if (state_ == 1) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(255, 255, 255, 56));
                painter.drawRoundedRect(rect(), 12, 12);
            }
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF circle(rtl ? width() - 36 : 8, (height() - 28) / 2.0, 28, 28);
            const QColor white(Qt::white);
            const QColor faded(255, 255, 255, 128);
            painter.setPen(Qt::NoPen);
            if (state_ == 0) {
                painter.setBrush(white);
                painter.drawEllipse(circle);
                paintAppIcon(painter, circle.adjusted(6, 6, -6, -6), AppIcon::checkCircle,
                             scheme().primary);
            } else {
                painter.setBrush(state_ == 1 ? QColor(255, 255, 255, 64)
                                             : QColor(255, 255, 255, 24));
                painter.drawEllipse(circle);
                paintAppIcon(painter, circle.adjusted(6, 6, -6, -6), glyph_,
                             state_ == 1 ? white : faded);
            }
            QFont font = textTheme().labelLarge.font();
            font.setBold(state_ == 1);
            painter.setFont(font);
            painter.setPen(state_ == 2 ? faded : white);
            const QRectF textBox =
                rtl ? QRectF(8, 0, circle.left() - 20, height())
                    : QRectF(circle.right() + 12, 0, width() - circle.right() - 16, height());
            painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                             text_);
        }

    private:
        AppIcon glyph_;
        QString text_;
        int state_ = -1;
        QVariantAnimation* animation_;
    };

    std::vector<StepEntry*> entries_;
    QPushButton* back_;
};

// Four bars: the current one long in the primary colour, done ones short and half-opaque with
// a tiny check, later ones short in the outline colour.
class StepDots : public QWidget {
public:
    explicit StepDots(QWidget* parent) : QWidget(parent), animation_(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("onboardingStepDots"));
        setFixedSize(4 * 28 + 3 * 6, 8);
        animation_->setDuration(300);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setPageIndex(int index) {
        if (index == index_) return;
        previous_ = index_;
        index_ = index;
        animation_->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal t = animation_->state() == QAbstractAnimation::Running
                            ? animation_->currentValue().toReal()
                            : 1.0;
        qreal x = 0;
        for (int step = 0; step < FirstBusinessOnboardingScreen::kStepCount; ++step) {
            const qreal before = step == previous_ ? 28 : 8;
            const qreal after = step == index_ ? 28 : 8;
            const qreal length = before + (after - before) * t;
            QColor color = step == index_  ? scheme().primary
                           : step < index_ ? withOpacity(scheme().primary, 0.5)
                                           : scheme().outline;
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawRoundedRect(QRectF(x, 0, length, 8), 4, 4);
            if (step < index_) {
                painter.setPen(QPen(scheme().onPrimary, 1.2));
                painter.drawLine(QPointF(x + 2, 4), QPointF(x + 3.5, 5.5));
                painter.drawLine(QPointF(x + 3.5, 5.5), QPointF(x + 6, 2.5));
            }
            x += length + 6;
        }
    }

private:
    QVariantAnimation* animation_;
    int index_ = 0;
    int previous_ = 0;
};

// Step header of the narrow layout.
class MobileHeader : public QWidget {
public:
    MobileHeader(std::function<void()> back, Translations& tr, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("onboardingMobileHeader"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 16, 4);
        row->setSpacing(8);
        back_ = new QToolButton(this);
        back_->setObjectName(QStringLiteral("onboardingHeaderBack"));
        back_->setAutoRaise(true);
        back_->setIconSize(QSize(22, 22));
        opacity_ = new QGraphicsOpacityEffect(back_);
        back_->setGraphicsEffect(opacity_);
        fade_ = new QVariantAnimation(this);
        fade_->setDuration(200);
        connect(fade_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { opacity_->setOpacity(v.toReal()); });
        connect(back_, &QToolButton::clicked, this, [back] { back(); });
        row->addWidget(back_);
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        dots_ = new StepDots(this);
        column->addWidget(dots_);
        step_ = makeLabel(QString(), textTheme().labelMedium, this, Tone::muted);
        step_->setObjectName(QStringLiteral("onboardingStepText"));
        column->addWidget(step_);
        row->addLayout(column, 1);
        tr.add([this](const AppLocalizations& t) {
            texts_ = &t;
            back_->setToolTip(t.back());
            step_->setText(t.stepOf(index_ + 1, FirstBusinessOnboardingScreen::kStepCount));
        });
    }
    void setPageIndex(int index) {
        const bool first = index_ < 0;
        index_ = index;
        dots_->setPageIndex(index);
        if (texts_ != nullptr)
            step_->setText(texts_->stepOf(index + 1, FirstBusinessOnboardingScreen::kStepCount));
        back_->setIcon(appIcon(
            layoutDirection() == Qt::RightToLeft ? AppIcon::arrowForward : AppIcon::arrowBack,
            scheme().onSurface, 22));
        // On the first page the back button is there but invisible and does nothing.
        back_->setEnabled(index > 0);
        const qreal target = index > 0 ? 1.0 : 0.0;
        if (first) {
            opacity_->setOpacity(target);
        } else if (!qFuzzyCompare(opacity_->opacity() + 1, target + 1)) {
            fade_->stop();
            fade_->setStartValue(opacity_->opacity());
            fade_->setEndValue(target);
            fade_->start();
        }
    }

private:
    QToolButton* back_;
    QGraphicsOpacityEffect* opacity_;
    QVariantAnimation* fade_;
    StepDots* dots_;
    QLabel* step_;
    const AppLocalizations* texts_ = nullptr;
    int index_ = -1;
};

// The action bar under the pages.
class BottomActions : public QWidget {
public:
    struct Actions {
        std::function<void()> next;
        std::function<void()> submit;
        std::function<void()> join;
        std::function<void()> recover;
    };

    BottomActions(Actions actions, QWidget* parent)
        : QWidget(parent), actions_(std::move(actions)) {
        setObjectName(QStringLiteral("onboardingBottomActions"));
        auto* column = new QVBoxLayout(this);
        column_ = column;
        column->setSpacing(8);
        primary_ = new BusyButton(this);
        primary_->setObjectName(QStringLiteral("onboardingPrimaryButton"));
        primary_->spinner()->setColor(scheme().onPrimary);
        primary_->setMinimumHeight(50);
        setButtonVariant(primary_, AppButtonVariant::filled);
        connect(primary_, &QPushButton::clicked, this, [this] {
            if (page_ == 3)
                actions_.submit();
            else
                actions_.next();
        });
        column->addWidget(primary_);
        join_ = new BusyButton(this);
        join_->setObjectName(QStringLiteral("onboardingJoinButton"));
        join_->setMinimumHeight(46);
        setButtonVariant(join_, AppButtonVariant::outlined);
        connect(join_, &QPushButton::clicked, this, [this] { actions_.join(); });
        column->addWidget(join_);
        recover_ = new BusyButton(this);
        recover_->setObjectName(QStringLiteral("onboardingRecoveryButton"));
        setButtonVariant(recover_, AppButtonVariant::text);
        connect(recover_, &QPushButton::clicked, this, [this] { actions_.recover(); });
        column->addWidget(recover_);
    }
    void update(const AppLocalizations& t, int page, bool compact, bool submitting, bool joining,
                bool recovering) {
        page_ = page;
        const bool busy = joining || recovering;
        column_->setContentsMargins(compact ? 16 : 24, 12, compact ? 16 : 24, compact ? 12 : 20);
        const QColor onPrimary = scheme().onPrimary;
        if (page == 3) {
            primary_->setTrailingIcon(QIcon());
            primary_->setIdle(t.createBusinessAndSignIn(),
                              appIcon(AppIcon::storefront, onPrimary, 20));
            primary_->setBusy(submitting, t.creating());
            primary_->setEnabled(!submitting);
        } else {
            primary_->setIdle(page == 0 ? t.getStarted() : t.continueAction());
            primary_->setBusy(false);
            // The arrow follows the text.
            primary_->setTrailingIcon(appIcon(
                layoutDirection() == Qt::RightToLeft ? AppIcon::arrowBack : AppIcon::arrowForward,
                onPrimary, 20));
            // The wide card's bar never counts a restore as busy.
            primary_->setEnabled(compact ? !busy : true);
        }
        const bool entries = compact && page == 0;
        join_->setVisible(entries);
        recover_->setVisible(entries);
        join_->setIdle(t.joinExistingBusiness(), appIcon(AppIcon::devices, scheme().primary, 20));
        join_->setBusy(joining, t.connecting());
        join_->setEnabled(!busy);
        recover_->setIdle(t.recoverWithCodeButton(), appIcon(AppIcon::key, scheme().primary, 20));
        recover_->setBusy(recovering, t.restoring());
        recover_->setEnabled(!busy);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(scheme().outlineVariant, 1));
        painter.drawLine(0, 0, width(), 0);
    }

private:
    Actions actions_;
    QVBoxLayout* column_;
    BusyButton* primary_;
    BusyButton* join_;
    BusyButton* recover_;
    int page_ = 0;
};

// A page that only shows: the welcome page's restore entries of the wide layout.
class RestoreEntries : public QWidget {
public:
    RestoreEntries(std::function<void()> join, std::function<void()> recover, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("onboardingWelcomeRestore"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 16, 0, 0);
        column->setSpacing(10);
        auto* divider = new QWidget(this);
        auto* row = new QHBoxLayout(divider);
        row->setContentsMargins(0, 0, 0, 0);
        auto* left = new QFrame(divider);
        markAsDivider(left);
        left->setFixedHeight(1);
        auto* right = new QFrame(divider);
        markAsDivider(right);
        right->setFixedHeight(1);
        caption_ = makeLabel(QString(), textTheme().labelMedium, divider, Tone::muted);
        caption_->setObjectName(QStringLiteral("onboardingAlreadyHaveBusiness"));
        row->addWidget(left, 1);
        row->addWidget(caption_);
        row->addWidget(right, 1);
        column->addWidget(divider);
        join_ = new BusyButton(this);
        join_->setObjectName(QStringLiteral("onboardingWelcomeJoinButton"));
        join_->setMinimumHeight(46);
        setButtonVariant(join_, AppButtonVariant::outlined);
        connect(join_, &QPushButton::clicked, this, std::move(join));
        column->addWidget(join_);
        recover_ = new BusyButton(this);
        recover_->setObjectName(QStringLiteral("onboardingWelcomeRecoveryButton"));
        recover_->setMinimumHeight(46);
        setButtonVariant(recover_, AppButtonVariant::outlined);
        connect(recover_, &QPushButton::clicked, this, std::move(recover));
        column->addWidget(recover_);
    }
    void update(const AppLocalizations& t, bool joining, bool recovering) {
        caption_->setText(QStringLiteral("  ") + t.alreadyHaveABusiness() + QStringLiteral("  "));
        join_->setIdle(t.joinExistingBusiness(), appIcon(AppIcon::devices, scheme().primary, 20));
        join_->setBusy(joining, t.connecting());
        recover_->setIdle(t.recoverWithCodeButton(), appIcon(AppIcon::key, scheme().primary, 20));
        recover_->setBusy(recovering, t.restoring());
        join_->setEnabled(!joining && !recovering);
        recover_->setEnabled(!joining && !recovering);
    }

private:
    QLabel* caption_;
    BusyButton* join_;
    BusyButton* recover_;
};

Translations& translationsOf(QObject* owner) {
    // One set per wizard, owned by it.
    auto* holder = owner->findChild<QObject*>(QStringLiteral("onboardingTranslations"),
                                              Qt::FindDirectChildrenOnly);
    struct Holder : QObject {
        Translations translations;
    };
    if (holder == nullptr) {
        holder = new Holder;
        holder->setObjectName(QStringLiteral("onboardingTranslations"));
        holder->setParent(owner);
    }
    return static_cast<Holder*>(holder)->translations;
}

}  // namespace

FirstBusinessOnboardingScreen::FirstBusinessOnboardingScreen(ProviderContainer& container,
                                                             SignIn signIn, QWidget* parent)
    : QWidget(parent), container_(container), signIn_(std::move(signIn)) {
    setObjectName(QStringLiteral("firstBusinessOnboardingScreen"));
    buildPages();
    buildChrome();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(400);
    fade_->setEasingCurve(QEasingCurve::OutCubic);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (auto* opacity = qobject_cast<QGraphicsOpacityEffect*>(pages_->graphicsEffect()))
            opacity->setOpacity(v.toReal());
    });
    // The effect goes once the page is fully shown: while it stays, later changes inside
    // the pages (a scrolled or retyped field) are not always brought to the screen.
    connect(fade_, &QVariantAnimation::finished, this,
            [this] { pages_->setGraphicsEffect(nullptr); });
    onLanguageChanged(this, [this] { retranslate(); });
    retranslate();
    applyLayout(true);
    fadeIn();
}

FirstBusinessOnboardingScreen::~FirstBusinessOnboardingScreen() = default;

void FirstBusinessOnboardingScreen::buildPages() {
    Translations& tr = translationsOf(this);
    const AppConfig config = container_.read(appConfigProvider);
    const bool restaurant = config.isRestaurant();
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("onboardingPages"));

    // Page 0: welcome.
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(10);
        column->addWidget(makeLogoLabel(config, 96, QStringLiteral("onboardingLogo"), content), 0,
                          Qt::AlignHCenter);
        auto* title = makeLabel(QString(), textTheme().headlineMedium, content);
        title->setObjectName(QStringLiteral("onboardingWelcomeTitle"));
        QFont font = textTheme().headlineMedium.font();
        font.setWeight(QFont::ExtraBold);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        column->addWidget(title);
        auto* intro = makeLabel(QString(), textTheme().bodyMedium, content, Tone::muted);
        intro->setObjectName(QStringLiteral("onboardingWelcomeIntro"));
        intro->setAlignment(Qt::AlignCenter);
        intro->setWordWrap(true);
        column->addWidget(intro);
        column->addSpacing(12);
        tr.add([=](const AppLocalizations& t) {
            title->setText(restaurant ? t.welcomeToTallymarRestaurant() : t.welcomeToTallymar());
            intro->setText(restaurant ? t.restaurantOnboardingIntro() : t.onboardingIntro());
        });
        column->addWidget(FeatureRow(
            AppIcon::wifiOff, [] { return scheme().secondary; },
            [](const AppLocalizations& t) { return t.worksOffline(); },
            [](const AppLocalizations& t) { return t.allDataIsStoredOnDeviceNoInternetRequired(); },
            tr, content));
        if (restaurant) {
            column->addWidget(FeatureRow(
                AppIcon::soupKitchen, tertiaryOrSecondary,
                [](const AppLocalizations& t) { return t.restaurantKitchenWorkflow(); },
                [](const AppLocalizations& t) { return t.restaurantKitchenWorkflowDescription(); },
                tr, content));
            column->addWidget(FeatureRow(
                AppIcon::dashboard, emerald,
                [](const AppLocalizations& t) { return t.restaurantOpenOrderPayments(); },
                [](const AppLocalizations& t) {
                    return t.restaurantOpenOrderPaymentsDescription();
                },
                tr, content));
        } else {
            column->addWidget(FeatureRow(
                AppIcon::inventory, tertiaryOrSecondary,
                [](const AppLocalizations& t) { return t.inventoryTracking(); },
                [](const AppLocalizations& t) {
                    return t.addProductsAndCategoriesRightAfterThisStep();
                },
                tr, content));
            column->addWidget(FeatureRow(
                AppIcon::receipt, emerald,
                [](const AppLocalizations& t) { return t.receiptPrinting(); },
                [](const AppLocalizations& t) {
                    return t.bluetoothThermalPrinterSupportedOutOfTheBox();
                },
                tr, content));
        }
        welcomeRestoreEntries_ = new RestoreEntries(
            [this] { _restoreFromSyncCode(); }, [this] { _restoreFromRecoveryCode(); }, content);
        column->addWidget(welcomeRestoreEntries_);
        column->addStretch();
        pages_->addWidget(scrollingPage(content, QStringLiteral("onboardingWelcomePage")));
    }

    // Page 1: business name and currency.
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addWidget(PageHeader(
            AppIcon::storefront, [] { return scheme().secondary; },
            [restaurant](const AppLocalizations& t) {
                return restaurant ? t.yourRestaurant() : t.yourBusiness();
            },
            [restaurant](const AppLocalizations& t) {
                return restaurant ? t.restaurantNameAppearsOnOrdersAndReceipts()
                                  : t.thisNameAppearsOnReceiptsAndTheAppHeader();
            },
            tr, content));
        businessName_ = new QLineEdit;
        businessName_->setObjectName(QStringLiteral("onboardingBusinessName"));
        businessNameError_ = makeLabel(QString(), textTheme().bodySmall, nullptr, Tone::error);
        businessNameError_->setObjectName(QStringLiteral("onboardingBusinessNameError"));
        businessNameError_->hide();
        connect(businessName_, &QLineEdit::returnPressed, this,
                [this] { currencyPicker_->setFocus(); });
        column->addWidget(fieldBox(
            businessName_, AppIcon::storefront,
            [restaurant](const AppLocalizations& t) {
                return restaurant ? t.restaurantName() : t.businessName();
            },
            tr, content, businessNameError_));
        tr.add([this, restaurant](const AppLocalizations& t) {
            businessName_->setPlaceholderText(restaurant ? t.restaurantNameExample()
                                                         : t.businessNameExampleSunriseCafe());
            businessNameError_->setText(t.enterAName());
        });
        currencyPicker_ = new QComboBox;
        currencyPicker_->setObjectName(QStringLiteral("onboardingCurrency"));
        currencyPicker_->setMinimumHeight(44);
        currencyPicker_->addItems(currencyChoices());
        currencyPicker_->setCurrentIndex(int(currencyChoices().indexOf(currency_)));
        connect(currencyPicker_, &QComboBox::activated, this,
                [this](int index) { currency_ = currencyChoices().value(index, currency_); });
        column->addWidget(fieldBox(
            currencyPicker_, AppIcon::payments,
            [](const AppLocalizations& t) { return t.currency(); }, tr, content));
        column->addWidget(noteBox(
            AppIcon::info, [] { return scheme().primary; },
            [](const AppLocalizations& t) { return t.youCanChangeYourBusinessNameAndCurrencyIn(); },
            tr, content, QStringLiteral("onboardingCurrencyNote")));
        column->addStretch();
        pages_->addWidget(scrollingPage(content, QStringLiteral("onboardingBusinessNamePage")));
    }

    // Page 2: contact details and the stock rule.
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addWidget(PageHeader(
            AppIcon::contactPhone, tertiaryOrSecondary,
            [restaurant](const AppLocalizations& t) {
                return restaurant ? t.restaurantDetails() : t.contactInventory();
            },
            [restaurant](const AppLocalizations& t) {
                return restaurant ? t.restaurantDetailsDescription()
                                  : t.optionalTheseAppearOnReceiptsEditAnytime();
            },
            tr, content));
        phone_ = new QLineEdit;
        phone_->setObjectName(QStringLiteral("onboardingPhone"));
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // The same example in every language.
        phone_->setPlaceholderText(QStringLiteral("+1 555 000 1234"));
        column->addWidget(fieldBox(
            phone_, AppIcon::phone, [](const AppLocalizations& t) { return t.phone(); }, tr,
            content));
        address_ = new QPlainTextEdit;
        address_->setObjectName(QStringLiteral("onboardingAddress"));
        address_->setTabChangesFocus(true);
        address_->setFixedHeight(QFontMetrics(address_->font()).lineSpacing() * 2 + 24);
        column->addWidget(fieldBox(
            address_, AppIcon::locationOn, [](const AppLocalizations& t) { return t.address(); },
            tr, content));
        tr.add([this](const AppLocalizations& t) {
            address_->setPlaceholderText(t.addressExample());
        });

        auto* stockBox = new QFrame(content);
        stockBox->setObjectName(QStringLiteral("onboardingStockBox"));
        markAsCard(stockBox);
        auto* stockRow = new QHBoxLayout(stockBox);
        stockRow->setContentsMargins(16, 12, 16, 12);
        auto* stockTexts = new QVBoxLayout;
        auto* stockTitle = makeLabel(QString(), textTheme().titleSmall, stockBox);
        stockTitle->setFont(fontOf(textTheme().titleSmall, true));
        stockTitle->setWordWrap(true);
        auto* stockSubtitle = makeLabel(QString(), textTheme().bodySmall, stockBox, Tone::muted);
        stockSubtitle->setWordWrap(true);
        stockTexts->addWidget(stockTitle);
        stockTexts->addWidget(stockSubtitle);
        stockRow->addLayout(stockTexts, 1);
        stockSwitch_ = new QCheckBox(stockBox);
        stockSwitch_->setObjectName(QStringLiteral("onboardingStockSwitch"));
        stockSwitch_->setProperty(kAppRoleProperty, QStringLiteral("switch"));
        stockSwitch_->setChecked(blockSale_);
        connect(stockSwitch_, &QCheckBox::toggled, this, [this](bool on) { blockSale_ = on; });
        stockRow->addWidget(stockSwitch_);
        tr.add([=, this](const AppLocalizations& t) {
            stockTitle->setText(restaurant ? t.blockTrackedItemsWhenOutOfStock()
                                           : t.blockSaleWhenOutOfStock());
            stockSubtitle->setText(restaurant ? t.blockTrackedItemsWhenOutOfStockDescription()
                                              : t.checkoutStopsIfALineItemExceedsAvailableStock());
            stockSwitch_->setAccessibleName(stockTitle->text());
        });
        column->addWidget(stockBox);
        column->addStretch();
        pages_->addWidget(scrollingPage(content, QStringLiteral("onboardingDetailsPage")));
    }

    // Page 3: the administrator.
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addWidget(PageHeader(
            AppIcon::adminPanelSettings, emerald,
            [](const AppLocalizations& t) { return t.administrator(); },
            // The same sentence in every language.
            [](const AppLocalizations&) {
                return QStringLiteral(
                    "You'll use this name and PIN to sign in. Add more staff later.");
            },
            tr, content));
        adminName_ = new QLineEdit;
        adminName_->setObjectName(QStringLiteral("onboardingAdminName"));
        column->addWidget(fieldBox(
            adminName_, AppIcon::person, [](const AppLocalizations& t) { return t.yourName(); }, tr,
            content));
        pin_ = new QLineEdit;
        pin_->setObjectName(QStringLiteral("onboardingPin"));
        confirmPin_ = new QLineEdit;
        confirmPin_->setObjectName(QStringLiteral("onboardingConfirmPin"));
        for (QLineEdit* field : {pin_, confirmPin_}) {
            field->setEchoMode(QLineEdit::Password);
            field->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData |
                                       Qt::ImhNoPredictiveText);
            filterPinInput(field);
        }
        addVisibilityToggle(pin_, QStringLiteral("onboardingPinVisibility"));
        addVisibilityToggle(confirmPin_, QStringLiteral("onboardingConfirmPinVisibility"));
        connect(adminName_, &QLineEdit::returnPressed, this, [this] { pin_->setFocus(); });
        connect(pin_, &QLineEdit::returnPressed, this, [this] { confirmPin_->setFocus(); });
        column->addWidget(fieldBox(
            pin_, AppIcon::lock, [](const AppLocalizations& t) { return t.pin4To8Digits(); }, tr,
            content));
        column->addWidget(fieldBox(
            confirmPin_, AppIcon::lock, [](const AppLocalizations& t) { return t.confirmPin(); },
            tr, content));
        tr.add([this](const AppLocalizations& t) {
            adminName_->setPlaceholderText(t.eGJohnSmith());
            pin_->setPlaceholderText(t.pinLengthHint());
            confirmPin_->setPlaceholderText(t.reEnterPin());
        });
        column->addWidget(noteBox(
            AppIcon::shield, amber,
            [](const AppLocalizations& t) {
                return t.rememberYourPinItCannotBeRecoveredWithoutYour();
            },
            tr, content, QStringLiteral("onboardingPinWarning")));
        column->addStretch();
        pages_->addWidget(scrollingPage(content, QStringLiteral("onboardingAdminPinPage")));
    }
}

void FirstBusinessOnboardingScreen::buildChrome() {
    Translations& tr = translationsOf(this);
    const AppConfig config = container_.read(appConfigProvider);

    wideRoot_ = new QWidget(this);
    wideRoot_->setObjectName(QStringLiteral("onboardingWideLayout"));
    auto* wideRow = new QHBoxLayout(wideRoot_);
    wideRow->setContentsMargins(24, 24, 24, 24);
    wideRow->setSpacing(24);
    sidebar_ = new TabletSidebar(
        config, [this] { _back(); }, tr, wideRoot_);
    wideRow->addWidget(sidebar_);
    auto* card = new QFrame(wideRoot_);
    card->setObjectName(QStringLiteral("onboardingStepCard"));
    markAsCard(card);
    cardLayout_ = new QVBoxLayout(card);
    cardLayout_->setContentsMargins(0, 0, 0, 0);
    cardLayout_->setSpacing(0);
    stepCard_ = card;
    wideRow->addWidget(card, 1);

    narrowRoot_ = new QWidget(this);
    narrowRoot_->setObjectName(QStringLiteral("onboardingNarrowLayout"));
    narrowLayout_ = new QVBoxLayout(narrowRoot_);
    narrowLayout_->setContentsMargins(0, 0, 0, 0);
    narrowLayout_->setSpacing(0);
    mobileHeader_ = new MobileHeader([this] { _back(); }, tr, narrowRoot_);
    narrowLayout_->addWidget(mobileHeader_);

    actions_ = new BottomActions(
        {[this] { _next(); }, [this] { _submit(); }, [this] { _restoreFromSyncCode(); },
         [this] { _restoreFromRecoveryCode(); }},
        this);
}

void FirstBusinessOnboardingScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void FirstBusinessOnboardingScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTones(this);
    }
}

void FirstBusinessOnboardingScreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomLeft());
    gradient.setColorAt(0, withOpacity(scheme().primary, 0.06));
    gradient.setColorAt(1, scheme().surface);
    painter.fillRect(rect(), scheme().surface);
    painter.fillRect(rect(), gradient);
}

void FirstBusinessOnboardingScreen::applyLayout(bool force) {
    const bool wide = width() >= kWideBreakpoint;
    if (!force && laidOut_ && wide == wide_) {
        (wide_ ? wideRoot_ : narrowRoot_)->setGeometry(rect());
        return;
    }
    wide_ = wide;
    laidOut_ = true;
    // The pages and the action bar move; every field keeps its text and every choice stays.
    if (wide_) {
        cardLayout_->addWidget(pages_, 1);
        cardLayout_->addWidget(actions_);
    } else {
        narrowLayout_->addWidget(pages_, 1);
        narrowLayout_->addWidget(actions_);
    }
    wideRoot_->setVisible(wide_);
    narrowRoot_->setVisible(!wide_);
    welcomeRestoreEntries_->setVisible(wide_);
    (wide_ ? wideRoot_ : narrowRoot_)->setGeometry(rect());
    pages_->show();
    actions_->show();
    refresh();
}

void FirstBusinessOnboardingScreen::retranslate() {
    translationsOf(this).apply(textsFor(this));
    refresh();
}

void FirstBusinessOnboardingScreen::refresh() {
    const AppLocalizations& texts = textsFor(this);
    pages_->setCurrentIndex(pageIndex_);
    static_cast<TabletSidebar*>(sidebar_)->setPageIndex(pageIndex_);
    static_cast<MobileHeader*>(mobileHeader_)->setPageIndex(pageIndex_);
    static_cast<BottomActions*>(actions_)->update(texts, pageIndex_, !wide_, submitting_, joining_,
                                                  recovering_);
    static_cast<RestoreEntries*>(welcomeRestoreEntries_)->update(texts, joining_, recovering_);
}

void FirstBusinessOnboardingScreen::fadeIn() {
    fade_->stop();
    auto* opacity = new QGraphicsOpacityEffect(pages_);
    opacity->setOpacity(0.0);
    pages_->setGraphicsEffect(opacity);
    fade_->start();
}

void FirstBusinessOnboardingScreen::goTo(int index) {
    pageIndex_ = index;
    refresh();
    fadeIn();
}

bool FirstBusinessOnboardingScreen::validateBusinessName() {
    const bool valid = !businessName_->text().trimmed().isEmpty();
    businessNameError_->setVisible(!valid);
    setInputError(businessName_, !valid);
    return valid;
}

void FirstBusinessOnboardingScreen::_next() {
    if (pageIndex_ == 1 && !validateBusinessName()) return;
    if (pageIndex_ < kStepCount - 1) goTo(pageIndex_ + 1);
}

void FirstBusinessOnboardingScreen::_back() {
    if (pageIndex_ > 0) goTo(pageIndex_ - 1);
}

void FirstBusinessOnboardingScreen::_submit() {
    if (submitting_) return;
    const AppLocalizations& texts = textsFor(this);
    const QString name = businessName_->text().trimmed();
    const QString adminName = adminName_->text().trimmed();
    const QString pin = pin_->text().trimmed();
    const QString confirm = confirmPin_->text().trimmed();
    if (name.isEmpty()) return AppSnackBar::warning(this, texts.enterYourBusinessName());
    if (adminName.isEmpty())
        return AppSnackBar::warning(this, texts.enterYourNameAsAdministrator());
    if (!isValidPinLength(pin)) return AppSnackBar::warning(this, texts.pinMustBe4To8Digits());
    if (pin != confirm) return AppSnackBar::warning(this, texts.pinsDoNotMatch());

    submitting_ = true;
    refresh();

    BusinessEntity business = newBusiness(name, QDateTime::currentDateTime());
    const QString phone = phone_->text().trimmed();
    const QString address = address_->toPlainText().trimmed();
    if (!phone.isEmpty()) business.phone = phone;
    if (!address.isEmpty()) business.address = address;
    business.currency = currency_;
    business.blockSaleWhenOutOfStock = blockSale_;

    QPointer<FirstBusinessOnboardingScreen> self(this);
    const auto finish = [self](std::exception_ptr error) {
        if (self == nullptr || !isMounted(self)) return;
        if (error) {
            AppSnackBar::error(self,
                               textsFor(self).couldNotCreateAdminAccount(errorDisplayText(error)));
        }
        self->submitting_ = false;
        self->refresh();
    };
    QFuture<FirstBusinessSetupResult> created;
    try {
        created = container_.read(businessRepositoryProvider)
                      ->createFirstBusinessWithAdmin(adminName, business, pin);
    } catch (...) {
        return finish(std::current_exception());
    }
    // Bound to the container, not to this screen: the gate may take the wizard down as soon as
    // the business exists, and the administrator must be signed in all the same.
    ProviderContainer& container = container_;
    QObject* context = container.context();
    whenFinished(
        created, context,
        [&container, context, signIn = signIn_, finish](QFuture<FirstBusinessSetupResult> done) {
            try {
                const FirstBusinessSetupResult result = done.result();
                notifierOf(container, selectedBusinessIdProvider).set(result.businessId);
                whenFinished(signIn(result.admin), context, [finish](QFuture<void> signedIn) {
                    try {
                        signedIn.waitForFinished();
                        finish(nullptr);
                    } catch (...) {
                        finish(std::current_exception());
                    }
                });
            } catch (...) {
                finish(std::current_exception());
            }
        });
}

void FirstBusinessOnboardingScreen::_restoreFromSyncCode() {
    if (joining_ || recovering_) return;
    // Joining takes the business from the sync server, which this build does not reach yet.
    AppSnackBar::warning(this, textsFor(this).cloudSyncBackendUnavailable());
}

void FirstBusinessOnboardingScreen::_restoreFromRecoveryCode() {
    if (joining_ || recovering_) return;
    AppSnackBar::warning(this, textsFor(this).cloudSyncBackendUnavailable());
}
