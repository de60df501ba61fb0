#include "features/auth/presentation/pin_login_screen.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/providers/app_config_provider.h"
#include "core/theme/app_style_roles.h"
#include "core/theme/apply_app_theme.h"
#include "core/utils/when_finished.h"
#include "desktop/asset_paths.h"
#include "features/auth/providers/auth_session_provider.h"
#include "features/business/providers/business_selection_provider.h"
#include "features/staff/domain/pin_rules.h"
#include "features/staff/providers/staff_repository_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "l10n/app_localizations.h"
#include "shared/app_icon.h"
#include "shared/app_inline_error_text.h"
#include "shared/app_snack_bar.h"
#include "shared/avatar.h"
#include "shared/busy_button.h"
#include "shared/circular_progress_indicator.h"
#include "shared/hover_button.h"
#include "shared/ui_support.h"

namespace {

const AppTextTheme& textTheme() { return activeAppTheme().textTheme; }

void clearSlot(QVBoxLayout* slot, QWidget*& current) {
    if (current == nullptr) return;
    slot->removeWidget(current);
    current->hide();
    current->deleteLater();
    current = nullptr;
}

// One member of the staff grid: initials, name above role, a chevron at the end.
class StaffTile : public HoverButton {
public:
    StaffTile(const StaffEntity& staff, QString initials, QString role, QWidget* parent)
        : HoverButton(parent),
          staffId_(staff.id),
          name_(staff.displayName),
          role_(std::move(role)),
          initials_(std::move(initials)) {
        setObjectName(QStringLiteral("staffTile"));
        setProperty("staffId", staff.id);
        setAccessibleName(staff.displayName);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(76);
    }
    const QString& staffId() const { return staffId_; }
    const QString& initials() const { return initials_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = activeAppTheme();
        const AppColorScheme& scheme = theme.colorScheme;
        if (!isEnabled()) painter.setOpacity(0.5);
        const QColor state = stateFill(scheme.primary);
        const QColor fill = state.isValid() ? state : scheme.surfaceContainerLow;
        painter.setPen(QPen(scheme.outlineVariant, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int pad = 14;
        QRect circle(rtl ? width() - pad - 40 : pad, (height() - 40) / 2, 40, 40);
        Avatar::paint(painter, QRectF(circle), initials_);

        const QRect chevron(rtl ? pad : width() - pad - 18, (height() - 18) / 2, 18, 18);
        if (rtl) {
            painter.save();
            painter.translate(chevron.center());
            painter.scale(-1, 1);
            painter.translate(-chevron.center());
            paintAppIcon(painter, chevron, AppIcon::chevronRight, scheme.onSurfaceVariant);
            painter.restore();
        } else {
            paintAppIcon(painter, chevron, AppIcon::chevronRight, scheme.onSurfaceVariant);
        }

        const int textStart = rtl ? chevron.right() + 10 : circle.right() + 12;
        const int textEnd = rtl ? circle.left() - 12 : chevron.left() - 10;
        const QRect textBox(textStart, 0, qMax(0, textEnd - textStart), height());
        const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        const QFont nameFont = fontOf(theme.textTheme.titleSmall, true);
        const QFont roleFont = theme.textTheme.bodySmall.font();
        const int nameHeight = QFontMetrics(nameFont).height();
        const int roleHeight = QFontMetrics(roleFont).height();
        const int top = (height() - nameHeight - roleHeight - 2) / 2;
        painter.setFont(nameFont);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRect(textBox.left(), top, textBox.width(), nameHeight), align,
                         QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, textBox.width()));
        painter.setFont(roleFont);
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRect(textBox.left(), top + nameHeight + 2, textBox.width(), roleHeight),
                         align,
                         QFontMetrics(roleFont).elidedText(role_, Qt::ElideRight, textBox.width()));
    }

private:
    QString staffId_;
    QString name_;
    QString role_;
    QString initials_;
};

// Two columns from 340 of width, else one; rows of 76 with 10 between rows and columns. As
// tall as its rows: it never scrolls by itself.
class StaffTileGrid : public QWidget {
public:
    static constexpr int kTwoColumnWidth = 340;

    explicit StaffTileGrid(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("staffTileGrid"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    void addTile(QWidget* tile) {
        tile->setParent(this);
        tiles_.push_back(tile);
        updateGeometry();
    }
    int columns() const { return columnsFor(width()); }
    static int columnsFor(int width) { return width >= kTwoColumnWidth ? 2 : 1; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int count = int(tiles_.size());
        if (count == 0) return 0;
        const int rows = (count + columnsFor(width) - 1) / columnsFor(width);
        return rows * 76 + (rows - 1) * 10;
    }
    QSize sizeHint() const override {
        return QSize(kTwoColumnWidth, heightForWidth(kTwoColumnWidth));
    }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int cols = columns();
        const int tileWidth = cols == 2 ? (width() - 10) / 2 : width();
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const int col = int(i) % cols;
            const int row = int(i) / cols;
            int x = col * (tileWidth + 10);
            if (rtl) x = width() - x - tileWidth;
            tiles_[i]->setGeometry(x, row * 86, tileWidth, 76);
        }
        if (height() != heightForWidth(width())) updateGeometry();
    }

private:
    std::vector<QWidget*> tiles_;
};

// Eight dots, the first n filled; keeps the keyboard focus of the PIN entry and hands its keys
// to the screen.
class PinDotsRow : public QWidget {
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    PinDotsRow(KeyHandler onKey, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent),
          onKey_(std::move(onKey)),
          onTap_(std::move(onTap)),
          animation_(new QVariantAnimation(this)) {
        setObjectName(QStringLiteral("pinDotsRow"));
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(32);
        setAccessibleDescription(QString());
        animation_->setDuration(160);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            const qreal t = v.toReal();
            for (int i = 0; i < kMaxPinLength; ++i) {
                shown_[i] = from_[i] + (target(i) - from_[i]) * t;
            }
            update();
        });
    }
    int filled() const { return filled_; }
    void setFilled(int count) {
        if (count == filled_) return;
        for (int i = 0; i < kMaxPinLength; ++i) from_[i] = shown_[i];
        filled_ = count;
        animation_->stop();
        animation_->start();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (onKey_ && onKey_(event)) return;
        QWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& scheme = activeAppTheme().colorScheme;
        const int count = kMaxPinLength;
        const qreal slot = 16 + 12;  // the largest dot and 6 to each side
        const qreal start = (width() - slot * count) / 2 + slot / 2;
        for (int i = 0; i < count; ++i) {
            const qreal t = shown_[i];
            const qreal diameter = 14 + 2 * t;
            const QPointF center(start + i * slot, height() / 2.0);
            const QRectF box(center.x() - diameter / 2, center.y() - diameter / 2, diameter,
                             diameter);
            if (t > 0.01) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(withOpacity(scheme.primary, 0.22 * t));
                painter.drawEllipse(box.adjusted(-2, -1, 2, 3));
                painter.setBrush(withOpacity(scheme.primary, t));
                painter.drawEllipse(box);
            }
            if (t < 0.99) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(withOpacity(scheme.outline, 1 - t), 1.8));
                painter.drawEllipse(box.adjusted(0.9, 0.9, -0.9, -0.9));
            }
        }
        if (hasFocus()) {
            painter.setPen(QPen(withOpacity(scheme.primary, 0.35), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        }
    }

private:
    qreal target(int i) const { return i < filled_ ? 1.0 : 0.0; }

    KeyHandler onKey_;
    std::function<void()> onTap_;
    QVariantAnimation* animation_;
    int filled_ = 0;
    qreal shown_[kMaxPinLength] = {};
    qreal from_[kMaxPinLength] = {};
};

// One key of the keypad: rounded, with a light splash in the primary colour.
class KeypadButton : public QPushButton {
public:
    KeypadButton(const QString& label, QWidget* parent) : QPushButton(label, parent) {
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFont(fontOf(textTheme().titleLarge, true));
        setButtonVariant(this, AppButtonVariant::tonal);
    }
};

// The brand panel of the wide layout.
class BrandPanel : public QWidget {
public:
    BrandPanel(const AppConfig& config, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pinLoginBrandPanel"));
        setMinimumHeight(420);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(40, 40, 40, 40);
        layout->addStretch();
        auto* logo = new QLabel(this);
        const QPixmap image(appAssetFilePath(config.logoAsset()));
        if (!image.isNull()) {
            logo->setPixmap(image.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        layout->addWidget(logo, 0, Qt::AlignHCenter);
        auto* name = makeLabel(config.displayName, textTheme().displaySmall, this, Tone::onPrimary);
        name->setObjectName(QStringLiteral("pinLoginBrandName"));
        name->setFont(fontOf(textTheme().displaySmall, true));
        name->setAlignment(Qt::AlignCenter);
        layout->addWidget(name);
        layout->addStretch();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme& scheme = activeAppTheme().colorScheme;
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, scheme.primary);
        gradient.setColorAt(1, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(rect(), 24, 24);
    }
};

}  // namespace

PinLoginScreen::PinLoginScreen(ProviderContainer& container, std::vector<BusinessEntity> businesses,
                               QWidget* parent)
    : QWidget(parent), container_(container), businesses_(std::move(businesses)) {
    setObjectName(QStringLiteral("pinLoginScreen"));
    if (businesses_.size() == 1) _selectedBusinessId = businesses_.front().id;

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pinLoginScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("pinLoginContent"));
    scroll_->setWidget(content_);

    auto* outer = new QVBoxLayout(content_);
    row_ = new QWidget(content_);
    row_->setMaximumWidth(1100);
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(24);
    outer->addStretch();
    outer->addWidget(row_, 0, Qt::AlignHCenter);
    outer->addStretch();

    brandPanel_ = new BrandPanel(container_.read(appConfigProvider), row_);
    brandPanel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rowLayout->addWidget(brandPanel_, 1, Qt::AlignTop);

    auto* card = new QFrame(row_);
    card_ = card;
    card->setObjectName(QStringLiteral("pinLoginCard"));
    markAsCard(card);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 40));
    card->setGraphicsEffect(shadow);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    rowLayout->addWidget(card, 0, Qt::AlignTop);

    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(24, 28, 24, 24);
    cardLayout->setSpacing(0);
    headerSlot_ = new QVBoxLayout;
    businessSlot_ = new QVBoxLayout;
    sectionSlot_ = new QVBoxLayout;
    cardLayout->addLayout(headerSlot_);
    cardLayout->addSpacing(20);
    cardLayout->addLayout(businessSlot_);
    cardLayout->addSpacing(16);
    cardLayout->addLayout(sectionSlot_);
    cardLayout->addSpacing(16);
    auto* footer = makeLabel(QString(), textTheme().bodySmall, card, Tone::muted);
    footer->setObjectName(QStringLiteral("pinLoginFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer_ = footer;
    cardLayout->addWidget(footer);

    onLanguageChanged(this, [this] { retranslate(); });
    followStaffList();
    retranslate();
    applyLayout();
}

PinLoginScreen::~PinLoginScreen() { staffSubscription_.close(); }

void PinLoginScreen::setBusinesses(std::vector<BusinessEntity> businesses) {
    businesses_ = std::move(businesses);
    const auto listed = [this](const QString& id) {
        return std::any_of(businesses_.begin(), businesses_.end(),
                           [&](const BusinessEntity& b) { return b.id == id; });
    };
    std::optional<QString> next = _selectedBusinessId;
    if (next && !listed(*next)) next.reset();
    if (!next && businesses_.size() == 1) next = businesses_.front().id;
    if (next != _selectedBusinessId) {
        selectBusiness(next);
    } else {
        refreshBusinessControl();
        refresh();
    }
}

void PinLoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scroll_->setGeometry(rect());
    applyLayout();
}

void PinLoginScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        applyTones(this);
    }
}

void PinLoginScreen::applyLayout() {
    const bool wide = width() >= kWideBreakpoint;
    wide_ = wide;
    const int margin = wide ? 32 : 20;
    content_->layout()->setContentsMargins(margin, margin, margin, margin);
    brandPanel_->setVisible(wide);
    const int available = qMax(0, width() - 2 * margin);
    if (wide) {
        // The card at most 480; the brand panel takes what is left of a row at most 1100.
        const int row = qMin(1100, available);
        row_->setFixedWidth(row);
        card_->setFixedWidth(qMin(480, qMax(0, row - 24 - 240)));
    } else {
        const int card = qMin(420, available);
        row_->setFixedWidth(card);
        card_->setFixedWidth(card);
    }
    // At least as tall as the view less the margins, so a card that fits sits centred.
    content_->setMinimumHeight(qMax(0, height() - (wide ? 64 : 40)));
}

void PinLoginScreen::retranslate() {
    static_cast<QLabel*>(footer_)->setText(textsFor(this).resetPinContactOwner());
    headerKey_.clear();
    sectionKey_.clear();
    refreshBusinessControl();
    refresh();
}

void PinLoginScreen::refresh() {
    refreshHeader();
    refreshSection();
    refreshPinSection();
    if (businessDropdown_ != nullptr) businessDropdown_->setEnabled(!_busy);
}

std::vector<StaffEntity> PinLoginScreen::activeStaff() const {
    std::vector<StaffEntity> out;
    if (const auto* list = staff_.valueOrNull()) {
        for (const StaffEntity& member : *list) {
            if (member.isActive) out.push_back(member);
        }
    }
    return out;
}

std::optional<StaffEntity> PinLoginScreen::_resolvedStaff() const {
    if (!_selectedStaffId) return std::nullopt;
    const auto* list = staff_.valueOrNull();
    if (list == nullptr) return std::nullopt;
    for (const StaffEntity& member : *list) {
        if (member.id == *_selectedStaffId) return member;
    }
    return std::nullopt;
}

void PinLoginScreen::followStaffList() {
    if (followedBusinessId_ == _selectedBusinessId) return;
    staffSubscription_.close();
    followedBusinessId_ = _selectedBusinessId;
    if (!_selectedBusinessId) {
        // No business: an empty list, already loaded, and nothing watched.
        staff_ = AsyncValue<std::vector<StaffEntity>>::data({});
        return;
    }
    staff_ = AsyncValue<std::vector<StaffEntity>>::loading();
    try {
        staffSubscription_ = container_.listen(
            staffForBusinessProvider(*_selectedBusinessId),
            [this](const AsyncValue<std::vector<StaffEntity>>*,
                   const AsyncValue<std::vector<StaffEntity>>& next) {
                staff_ = next;
                refresh();
            },
            true);
    } catch (...) {
        staff_ = AsyncValue<std::vector<StaffEntity>>::error(std::current_exception());
    }
}

void PinLoginScreen::refreshHeader() {
    const AppLocalizations& texts = textsFor(this);
    const std::optional<StaffEntity> member = _resolvedStaff();
    const QString key = _selectedStaffId
                            ? QStringLiteral("pin|") + (member ? member->displayName : QString()) +
                                  QLatin1Char('|') +
                                  (member ? staffRoleName(member->role) : QString()) +
                                  QLatin1Char('|') + (_busy ? QLatin1Char('b') : QLatin1Char('-'))
                            : QStringLiteral("staff");
    if (key == headerKey_ && header_ != nullptr) return;
    headerKey_ = key;
    clearSlot(headerSlot_, header_);
    backButton_ = nullptr;
    const AppConfig config = container_.read(appConfigProvider);
    auto* header = new QWidget(card_);
    if (!_selectedStaffId) {
        header->setObjectName(QStringLiteral("pinLoginHeader"));
        auto* layout = new QVBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(makeLogoLabel(config, 64, QStringLiteral("pinLoginLogo"), header), 0,
                          Qt::AlignHCenter);
        layout->addSpacing(16);
        auto* title = makeLabel(texts.welcomeBack(), textTheme().headlineSmall, header);
        title->setObjectName(QStringLiteral("pinLoginTitle"));
        title->setFont(fontOf(textTheme().headlineSmall, true));
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        layout->addSpacing(6);
        auto* subtitle = makeLabel(texts.chooseBusinessThenTapNameForPin(), textTheme().bodyMedium,
                                   header, Tone::muted);
        subtitle->setObjectName(QStringLiteral("pinLoginSubtitle"));
        subtitle->setAlignment(Qt::AlignCenter);
        subtitle->setWordWrap(true);
        layout->addWidget(subtitle);
    } else {
        header->setObjectName(QStringLiteral("pinStepHeader"));
        auto* layout = new QHBoxLayout(header);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* back = new QToolButton(header);
        back->setObjectName(QStringLiteral("pinLoginBackButton"));
        back->setToolTip(texts.changeUser());
        back->setAccessibleName(texts.changeUser());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        back->setIcon(appIcon(rtl ? AppIcon::arrowForward : AppIcon::arrowBack,
                              activeAppTheme().colorScheme.onSurface, 22));
        back->setIconSize(QSize(22, 22));
        back->setAutoRaise(true);
        back->setEnabled(!_busy);
        connect(back, &QToolButton::clicked, this, [this] { backToStaff(); });
        backButton_ = back;
        layout->addWidget(back);
        const QString name = member ? member->displayName : QStringLiteral("…");
        auto* avatar = new Avatar(_initialsForDisplayName(name), 44, header);
        avatar->setObjectName(QStringLiteral("initialsCircle"));
        layout->addWidget(avatar);
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        auto* nameLabel = makeLabel(name, textTheme().titleMedium, header);
        nameLabel->setObjectName(QStringLiteral("pinStepName"));
        nameLabel->setFont(fontOf(textTheme().titleMedium, true));
        nameLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        names->addWidget(nameLabel);
        if (member) {
            auto* role = makeLabel(_staffRoleLabel(member->role), textTheme().bodySmall, header,
                                   Tone::muted);
            role->setObjectName(QStringLiteral("pinStepRole"));
            names->addWidget(role);
        }
        layout->addLayout(names, 1);
    }
    header_ = header;
    headerSlot_->addWidget(header);
}

void PinLoginScreen::refreshBusinessControl() {
    const AppLocalizations& texts = textsFor(this);
    clearSlot(businessSlot_, businessControl_);
    businessDropdown_ = nullptr;
    auto* box = new QWidget(card_);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new AppIconWidget(AppIcon::storefront, 22, box);
    setTone(icon, Tone::primary);
    icon->setColor(toneColor(Tone::primary));
    if (businesses_.size() < 2) {
        // One business: a read-only box naming it.
        auto* chip = new QFrame(card_);
        chip->setObjectName(QStringLiteral("pinLoginBusinessChip"));
        markAsCard(chip);
        auto* chipLayout = new QHBoxLayout(chip);
        chipLayout->setContentsMargins(14, 10, 14, 10);
        chipLayout->setSpacing(10);
        icon->setParent(chip);
        chipLayout->addWidget(icon);
        auto* texts2 = new QVBoxLayout;
        texts2->setSpacing(0);
        texts2->addWidget(makeLabel(texts.business(), textTheme().labelSmall, chip, Tone::muted));
        auto* name = makeLabel(businesses_.empty() ? QString() : businesses_.front().name,
                               textTheme().titleSmall, chip);
        name->setObjectName(QStringLiteral("pinLoginBusinessName"));
        name->setFont(fontOf(textTheme().titleSmall, true));
        texts2->addWidget(name);
        chipLayout->addLayout(texts2, 1);
        delete box;
        businessControl_ = chip;
        businessSlot_->addWidget(chip);
        return;
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(makeLabel(texts.business(), textTheme().labelMedium, box, Tone::muted));
    auto* dropdown = new QComboBox(box);
    dropdown->setObjectName(QStringLiteral("pinLoginBusinessDropdown"));
    dropdown->setPlaceholderText(texts.selectBusiness());
    dropdown->setMinimumHeight(44);
    for (const BusinessEntity& business : businesses_)
        dropdown->addItem(business.name, business.id);
    int index = -1;
    for (size_t i = 0; i < businesses_.size(); ++i) {
        if (_selectedBusinessId && businesses_[i].id == *_selectedBusinessId) index = int(i);
    }
    dropdown->setCurrentIndex(index);
    dropdown->setEnabled(!_busy);
    connect(dropdown, &QComboBox::activated, this, [this, dropdown](int chosen) {
        const QString id = dropdown->itemData(chosen).toString();
        if (_selectedBusinessId == id) return;
        selectBusiness(id);
    });
    column->addWidget(dropdown);
    layout->addWidget(icon, 0, Qt::AlignBottom);
    layout->addLayout(column, 1);
    businessDropdown_ = dropdown;
    businessControl_ = box;
    businessSlot_->addWidget(box);
}

void PinLoginScreen::selectBusiness(const std::optional<QString>& businessId) {
    _selectedBusinessId = businessId;
    _selectedStaffId.reset();
    _pin.clear();
    dropPinFocus();
    followStaffList();
    refreshBusinessControl();
    refresh();
}

void PinLoginScreen::selectStaff(const QString& staffId) {
    if (_busy) return;
    _selectedStaffId = staffId;
    _pin.clear();
    refresh();
    // Once the PIN section is on screen.
    QPointer<PinLoginScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && isMounted(self)) self->focusPinEntry();
    });
}

void PinLoginScreen::backToStaff() {
    if (_busy) return;
    _selectedStaffId.reset();
    _pin.clear();
    dropPinFocus();
    refresh();
}

void PinLoginScreen::refreshSection() {
    const AppLocalizations& texts = textsFor(this);
    QString key;
    if (!_selectedBusinessId) {
        key = QStringLiteral("none");
    } else if (staff_.hasError() && !staff_.isLoading()) {
        key = QStringLiteral("error|") + errorDisplayText(staff_.error());
    } else if (!staff_.hasValue()) {
        key = QStringLiteral("loading");
    } else {
        const std::vector<StaffEntity> members = activeStaff();
        if (members.empty()) {
            key = QStringLiteral("empty");
        } else if (_selectedStaffId) {
            key = QStringLiteral("pin");
        } else {
            key = QStringLiteral("grid|") + (_busy ? QLatin1Char('b') : QLatin1Char('-'));
            for (const StaffEntity& m : members) {
                key += QLatin1Char('|') + m.id + QLatin1Char(':') + m.displayName +
                       QLatin1Char(':') + staffRoleName(m.role);
            }
        }
    }
    if (key == sectionKey_ && section_ != nullptr) return;
    sectionKey_ = key;
    clearSlot(sectionSlot_, section_);
    pinEntry_ = nullptr;
    keypad_ = nullptr;
    unlockButton_ = nullptr;

    auto* section = new QWidget(card_);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (key == QLatin1String("none")) {
        section->setObjectName(QStringLiteral("pinLoginEmptySection"));
    } else if (key.startsWith(QLatin1String("error|"))) {
        section->setObjectName(QStringLiteral("pinLoginStaffError"));
        layout->addWidget(
            new AppInlineErrorText(texts.staffError(errorDisplayText(staff_.error())), section));
    } else if (key == QLatin1String("loading")) {
        section->setObjectName(QStringLiteral("pinLoginStaffLoading"));
        auto* bar = new QProgressBar(section);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        layout->addSpacing(16);
        layout->addWidget(bar);
        layout->addSpacing(16);
    } else if (key == QLatin1String("empty")) {
        section->setObjectName(QStringLiteral("pinLoginNoActiveStaff"));
        auto* label = makeLabel(texts.noActiveStaffForBusiness(), textTheme().bodyMedium, section,
                                Tone::error);
        label->setObjectName(QStringLiteral("pinLoginNoActiveStaffText"));
        label->setWordWrap(true);
        layout->addSpacing(8);
        layout->addWidget(label);
        layout->addSpacing(8);
    } else if (key.startsWith(QLatin1String("grid|"))) {
        section->setObjectName(QStringLiteral("pinLoginStaffStep"));
        auto* label =
            makeLabel(texts.whoIsSigningIn(), textTheme().titleSmall, section, Tone::muted);
        label->setObjectName(QStringLiteral("pinLoginSectionLabel"));
        layout->addWidget(label);
        layout->addSpacing(12);
        auto* grid = new StaffTileGrid(section);
        for (const StaffEntity& member : activeStaff()) {
            auto* tile = new StaffTile(member, _initialsForDisplayName(member.displayName),
                                       _staffRoleLabel(member.role), grid);
            tile->setEnabled(!_busy);
            const QString id = member.id;
            connect(tile, &QAbstractButton::clicked, this, [this, id] { selectStaff(id); });
            grid->addTile(tile);
        }
        layout->addWidget(grid);
    } else {
        section->setObjectName(QStringLiteral("pinLoginPinSection"));
        auto* label = makeLabel(texts.enterPin(), textTheme().titleSmall, section, Tone::muted);
        label->setObjectName(QStringLiteral("pinLoginSectionLabel"));
        layout->addWidget(label);
        layout->addSpacing(16);
        auto* dots = new PinDotsRow([this](QKeyEvent* e) { return _handlePhysicalKey(e); },
                                    [this] {
                                        if (!_busy) focusPinEntry();
                                    },
                                    section);
        pinEntry_ = dots;
        layout->addWidget(dots);
        layout->addSpacing(16);

        auto* keypad = new QWidget(section);
        keypad->setObjectName(QStringLiteral("pinKeypad"));
        auto* keys = new QGridLayout(keypad);
        keys->setContentsMargins(0, 0, 0, 0);
        keys->setHorizontalSpacing(10);
        keys->setVerticalSpacing(10);
        const QString digits = QStringLiteral("123456789");
        for (int i = 0; i < 9; ++i) {
            const QString digit(digits[i]);
            auto* key = new KeypadButton(digit, keypad);
            key->setObjectName(QStringLiteral("pinKey") + digit);
            key->setAccessibleName(digit);
            connect(key, &QPushButton::clicked, this, [this, digit] { _appendDigit(digit); });
            keys->addWidget(key, i / 3, i % 3);
        }
        auto* zero = new KeypadButton(QStringLiteral("0"), keypad);
        zero->setObjectName(QStringLiteral("pinKey0"));
        zero->setAccessibleName(QStringLiteral("0"));
        connect(zero, &QPushButton::clicked, this, [this] { _appendDigit(QStringLiteral("0")); });
        keys->addWidget(zero, 3, 1);
        auto* erase = new KeypadButton(QString(), keypad);
        erase->setObjectName(QStringLiteral("pinKeyBackspace"));
        erase->setIcon(appIcon(AppIcon::backspace, activeAppTheme().colorScheme.onSurface, 24));
        erase->setIconSize(QSize(24, 24));
        // Qt's own text for the key, in the toolkit's language.
        erase->setAccessibleName(
            QKeySequence(Qt::Key_Backspace).toString(QKeySequence::NativeText));
        connect(erase, &QPushButton::clicked, this, [this] { _backspace(); });
        keys->addWidget(erase, 3, 2);
        keypad_ = keypad;
        layout->addWidget(keypad);
        layout->addSpacing(20);

        auto* unlock = new BusyButton(section, 22);
        unlock->setObjectName(QStringLiteral("pinUnlockButton"));
        unlock->setFixedHeight(50);
        setButtonVariant(unlock, AppButtonVariant::filled);
        unlock->spinner()->setObjectName(QStringLiteral("pinUnlockSpinner"));
        unlock->spinner()->setColor(activeAppTheme().colorScheme.onPrimary);
        connect(unlock, &QPushButton::clicked, this, [this] { _login(); });
        unlockButton_ = unlock;
        layout->addWidget(unlock);
    }
    section_ = section;
    sectionSlot_->addWidget(section);
}

void PinLoginScreen::refreshPinSection() {
    if (pinEntry_ != nullptr) {
        auto* dots = static_cast<PinDotsRow*>(pinEntry_.data());
        dots->setFilled(int(_pin.size()));
        dots->setAccessibleName(textsFor(this).pinEnteredProgress(int(_pin.size()), kMaxPinLength));
        dots->setEnabled(true);
    }
    if (keypad_ != nullptr) {
        keypad_->setEnabled(!_busy);
        if (_busy) {
            auto* fade = new QGraphicsOpacityEffect(keypad_);
            fade->setOpacity(0.5);
            keypad_->setGraphicsEffect(fade);
        } else {
            keypad_->setGraphicsEffect(nullptr);
        }
    }
    if (unlockButton_ != nullptr) {
        auto* unlock = static_cast<BusyButton*>(unlockButton_.data());
        unlock->setEnabled(!_busy);
        unlock->setIdle(textsFor(this).unlock());
        unlock->setBusy(_busy);
    }
    if (backButton_ != nullptr) backButton_->setEnabled(!_busy);
}

void PinLoginScreen::focusPinEntry() {
    if (pinEntry_ != nullptr) pinEntry_->setFocus(Qt::OtherFocusReason);
}

void PinLoginScreen::dropPinFocus() {
    if (pinEntry_ != nullptr && pinEntry_->hasFocus()) pinEntry_->clearFocus();
}

void PinLoginScreen::_appendDigit(const QString& digit) {
    if (_busy || _pin.size() >= kMaxPinLength) return;
    // A light haptic impact would go here; desktops have none.
    _pin += digit;
    refreshPinSection();
    focusPinEntry();
}

void PinLoginScreen::_backspace() {
    if (_busy || _pin.isEmpty()) return;
    _pin.chop(1);
    refreshPinSection();
    focusPinEntry();
}

void PinLoginScreen::_clearPin() {
    if (_pin.isEmpty()) return;
    _pin.clear();
    refreshPinSection();
}

bool PinLoginScreen::_handlePhysicalKey(QKeyEvent* event) {
    if (_busy) return true;
    const QString label = event->text();
    if (label.size() == 1 && label[0] >= QLatin1Char('0') && label[0] <= QLatin1Char('9')) {
        _appendDigit(label);
        return true;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            _backspace();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            _login();
            return true;
        default:
            return false;
    }
}

void PinLoginScreen::_login() {
    if (_busy) return;
    const AppLocalizations& texts = textsFor(this);
    if (!_selectedBusinessId) return AppSnackBar::warning(this, texts.selectBusiness());
    if (!_selectedStaffId) return AppSnackBar::warning(this, texts.selectYourAccount());
    if (_pin.trimmed().size() < kMinPinLength) {
        return AppSnackBar::warning(this, texts.enterAtLeastDigits(kMinPinLength));
    }
    _busy = true;
    refresh();

    const QString businessId = *_selectedBusinessId;
    const QString staffId = *_selectedStaffId;
    const QString pin = _pin;
    const auto finish = [this](std::exception_ptr error) {
        if (!isMounted(this)) return;
        if (error) {
            AppSnackBar::error(this, textsFor(this).unexpectedError(errorDisplayText(error)));
        }
        _busy = false;
        refresh();
    };
    QFuture<std::optional<StaffEntity>> verified;
    try {
        verified = container_.read(staffRepositoryProvider)->verifyPin(businessId, pin, staffId);
    } catch (...) {
        return finish(std::current_exception());
    }
    whenFinished(verified, this,
                 [this, businessId, finish](QFuture<std::optional<StaffEntity>> done) {
                     try {
                         const std::optional<StaffEntity> staff = done.result();
                         if (!isMounted(this)) return;
                         if (!staff) {
                             _clearPin();
                             AppSnackBar::error(this, textsFor(this).incorrectPin());
                             return finish(nullptr);
                         }
                         notifierOf(container_, selectedBusinessIdProvider).set(businessId);
                         whenFinished(notifierOf(container_, authSessionProvider).login(*staff),
                                      this, [finish](QFuture<void> signedIn) {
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

QString PinLoginScreen::_initialsForDisplayName(const QString& displayName) {
    const QString name = displayName.trimmed();
    if (name.isEmpty() || name == QStringLiteral("…")) return QStringLiteral("?");
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = name.split(spaces, Qt::SkipEmptyParts);
    if (parts.size() < 2) {
        return name.size() == 1 ? name.toUpper() : name.left(2).toUpper();
    }
    return (parts[0].left(1) + parts[1].left(1)).toUpper();
}

QString PinLoginScreen::_staffRoleLabel(StaffRole role) {
    const QString name = staffRoleName(role);
    return name.left(1).toUpper() + name.mid(1);
}
