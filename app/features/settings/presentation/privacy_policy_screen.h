#pragma once

#include <QStringList>
#include <QWidget>
#include <vector>

#include "core/state/provider_container.h"

class ManagementPage;
class QStackedWidget;
class QVBoxLayout;

// The app's privacy policy, shipped as the text asset "assets/privacy_policy.md" in a small
// Markdown subset: "# ", "## " and "### " headings, paragraphs, "- " bullet lists, pipe tables
// and "---" rules, with **bold** and [links](target) inside paragraphs, bullets and table
// cells. Whatever else the text holds is shown as written. Links open only web and mail
// addresses.
class PrivacyPolicyScreen : public QWidget {
    Q_OBJECT

public:
    static inline const QString kAsset = QStringLiteral("assets/privacy_policy.md");

    explicit PrivacyPolicyScreen(ProviderContainer& container, QWidget* parent = nullptr);

    ManagementPage* page() const { return page_; }

    enum class BlockKind { h1, h2, h3, paragraph, bullet, table, divider };
    struct Block {
        BlockKind kind;
        // One line for a heading or paragraph, one per item or kept row, none for a rule.
        QStringList lines;
        bool operator==(const Block&) const = default;
    };
    struct InlineRun {
        enum class Style { plain, bold, link };
        Style style = Style::plain;
        QString text;
        // The link's target as written.
        QString target;
        bool operator==(const InlineRun&) const = default;
    };

protected:
    void changeEvent(QEvent* event) override;

private:
    friend struct PrivacyPolicyScreenTestAccess;

    static std::vector<Block> _parseBlocks(const QString& markdown);
    static std::vector<InlineRun> _parseInline(const QString& line);
    // The cell texts of one table row: split at "|", trimmed, empty pieces dropped.
    static QStringList _cells(const QString& row);

    void load();
    void showPolicy(const QString& markdown);
    void openLink(const QString& target);
    QWidget* viewOf(const Block& block, QWidget* parent);
    QWidget* inlineLabel(const QString& line, int pixelSize, qreal lineHeight, QWidget* parent);

    ProviderContainer& container_;
    ManagementPage* page_;
    QStackedWidget* body_;
    QWidget* loading_;
    QWidget* failure_;
    QWidget* policy_;
    QVBoxLayout* blocks_;
    QString markdown_;
    bool loaded_ = false;
    bool redrawPending_ = false;
};

QWidget* createPrivacyPolicyScreen(ProviderContainer& container, QWidget* parent);
