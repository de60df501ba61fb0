#pragma once

#include <QFrame>
#include <QString>
#include <optional>

#include "ui/theme/app_theme.h"

class BusyButton;
class CircularProgressIndicator;
class QCheckBox;
class QLabel;

// The online sync card of the business settings: the switch, and while it is on either the
// "preparing" tile (no pairing code yet) or the pairing code with its regenerate button. It
// only shows what the form tells it; the form runs the switch and the regeneration.
class OnlineSyncCard : public QFrame {
    Q_OBJECT

public:
    struct State {
        bool syncEnabled = false;
        std::optional<QString> syncCode;
        bool enablingSync = false;
        bool regeneratingCode = false;
    };

    explicit OnlineSyncCard(const AppTheme& theme, QWidget* parent = nullptr);
    void show(const State& state);
    using QFrame::show;
    void retranslate();

    QCheckBox* syncSwitch() const { return switch_; }
    BusyButton* regenerateButton() const { return regenerate_; }
    QLabel* codeLabel() const { return code_; }
    bool showsPreparingTile() const;
    bool showsPairingCode() const;

signals:
    void toggled(bool on);
    void regenerateRequested();

private:
    AppTheme theme_;
    QCheckBox* switch_;
    QLabel* switchTitle_;
    QLabel* switchSubtitle_;
    QWidget* progressRow_;
    QWidget* preparing_;
    QLabel* preparingTitle_;
    QLabel* preparingSubtitle_;
    QWidget* pairing_;
    QLabel* pairingTitle_;
    QLabel* pairingSubtitle_;
    QLabel* code_;
    BusyButton* regenerate_;
};
