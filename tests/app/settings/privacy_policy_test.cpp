/*
 * Checks the privacy policy page in two layers: first its parsers for blocks, inline runs and
 * table cells, then the mounted screen. The parsers are plain functions from text to values, so
 * their tests need no window. The screen tests replace the asset store and the link launcher
 * through container overrides, feed the text in through assets and read back what launcher
 * recorded. A separate test proves that overrides from the base, the settings fixture and this one
 * all hold at once.
 */
#include "core/diagnostics/crash_logger.h"
#include "desktop/text_asset_store.h"
#include "desktop/url_launcher.h"
#include "features/settings/presentation/privacy_policy_screen.h"
#include "settings_fixture.h"
#include "support/test_clock.h"

using Kind = PrivacyPolicyScreen::BlockKind;
using Block = PrivacyPolicyScreen::Block;
using PolicyRun = PrivacyPolicyScreen::InlineRun;

// Hands the screen's static parsers to the tests. It stays outside the unnamed namespace because a
// type in there belongs to this source file alone, and the screen's header could not name it.
struct PrivacyPolicyScreenTestAccess {
    static std::vector<Block> blocks(const QString& text) {
        return PrivacyPolicyScreen::_parseBlocks(text);
    }
    static std::vector<PolicyRun> runs(const QString& line) {
        return PrivacyPolicyScreen::_parseInline(line);
    }
    static QStringList cells(const QString& row) { return PrivacyPolicyScreen::_cells(row); }
};

namespace {

using Access = PrivacyPolicyScreenTestAccess;

// A heading is one to three hashes at the very start of a line, followed by a space. "# Title" is
// a heading, while "#Title", "  # Title" and "#### x" stay paragraphs with their text untouched.
TEST(PolicyMarkdown, BlocksFollowTheSubset) {
    struct Case {
        const char* text;
        std::vector<Block> expected;
    };
    // Neighbouring dash lines share one bullet block and a blank line starts another, so "- a\n\n-
    // b" gives two. Each ordinary line is a paragraph of its own, even one of three spaces. Table
    // rows stay raw, and separator rows are dropped wherever they stand, so a table of nothing but
    // separators gives no block.
    const Case cases[] = {
        {"# Title", {{Kind::h1, {"Title"}}}},
        {"#Title", {{Kind::paragraph, {"#Title"}}}},
        {"  # Title", {{Kind::paragraph, {"  # Title"}}}},
        {"## Data we keep  ", {{Kind::h2, {"Data we keep"}}}},
        {"### x", {{Kind::h3, {"x"}}}},
        {"#### x", {{Kind::paragraph, {"#### x"}}}},
        {"  ---  ", {{Kind::divider, {}}}},
        {"***\n___", {{Kind::paragraph, {"***"}}, {Kind::paragraph, {"___"}}}},
        {"one\ntwo", {{Kind::paragraph, {"one"}}, {Kind::paragraph, {"two"}}}},
        {"one\n\ntwo", {{Kind::paragraph, {"one"}}, {Kind::paragraph, {"two"}}}},
        {"- a\n- b", {{Kind::bullet, {"a", "b"}}}},
        {"- a\n\n- b", {{Kind::bullet, {"a"}}, {Kind::bullet, {"b"}}}},
        {"-a", {{Kind::paragraph, {"-a"}}}},
        {"- a \nnext", {{Kind::bullet, {"a "}}, {Kind::paragraph, {"next"}}}},
        {"| Name | Use |\n|---|:---:|\n| Email | Support |",
         {{Kind::table, {"| Name | Use |", "| Email | Support |"}}}},
        {"| h |\n| a |\n| --- |\n| b |", {{Kind::table, {"| h |", "| a |", "| b |"}}}},
        {"|---|\n|:-:|", {}},
        {"   ", {{Kind::paragraph, {"   "}}}},
        {"line\r\n", {{Kind::paragraph, {"line\r"}}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Access::blocks(QString::fromUtf8(c.text)), c.expected) << c.text;
    }
}

TEST(PolicyMarkdown, InlineRunsAndCells) {
    // Covers the three styles in one line. The plain runs keep their spaces, so the pieces can be
    // set side by side without losing a gap.
    const std::vector<PolicyRun> runs = Access::runs("A **bold** word and a [link](target).");
    const std::vector<PolicyRun> expected = {
        {PolicyRun::Style::plain, "A ", {}},
        {PolicyRun::Style::bold, "bold", {}},
        {PolicyRun::Style::plain, " word and a ", {}},
        {PolicyRun::Style::link, "link", "target"},
        {PolicyRun::Style::plain, ".", {}},
    };
    EXPECT_EQ(runs, expected);
    // Markup that is not complete stays literal as one plain run: bold that never closes, and a
    // label parted from its target by a space.
    for (const char* literal : {"**unclosed", "[label] (target)"}) {
        const std::vector<PolicyRun> plain = {
            {PolicyRun::Style::plain, QString::fromUtf8(literal), {}}};
        EXPECT_EQ(Access::runs(QString::fromUtf8(literal)), plain) << literal;
    }
    const std::vector<PolicyRun> nested = {{PolicyRun::Style::link, "**x**", "t"}};
    EXPECT_EQ(Access::runs("[**x**](t)"), nested) << "no nesting";
    // A blank cell is dropped, so this row of three columns yields two cells.
    EXPECT_EQ(Access::cells("| a |  | c |"), (QStringList{"a", "c"}));
    EXPECT_EQ(Access::cells("| Name | Use |"), (QStringList{"Name", "Use"}));
}

// Serves whatever text holds, or a failed future when it holds nothing. Each request is noted
// before the outcome is decided, so failed loads are recorded too.
class FakeAssets : public TextAssetStore {
public:
    QFuture<QString> loadString(const QString& asset) override {
        requested << asset;
        if (!text) {
            return QtFuture::makeExceptionalFuture<QString>(
                std::make_exception_ptr(PlainException(QStringLiteral("missing"))));
        }
        return QtFuture::makeReadyFuture(*text);
    }
    // Unset means the asset is missing; set to an empty string means it exists without content.
    // The screen has to tell the two apart.
    std::optional<QString> text;
    QStringList requested;
};

// Notes the address and reports success without opening anything on the machine.
class RecordingLauncher : public UrlLauncher {
public:
    bool openUrl(const QUrl& url) override {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

class PrivacyPolicyScreenTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        // These are added to the overrides made by the base SetUp(), which has to run first. The
        // fakes already exist by then, being created with the fixture object.
        useOverrides({
            textAssetStoreProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<TextAssetStore> { return assets; }),
            urlLauncherProvider.overrideWith(
                [this](Ref&) -> std::shared_ptr<UrlLauncher> { return launcher; }),
        });
    }
    PrivacyPolicyScreen* open() { return mount(new PrivacyPolicyScreen(*container)); }
    // Compares the accessible name as well as the text, since a label's text may carry markup.
    // With no match it records a failure and returns null, so the result must be checked before
    // use.
    QLabel* labelShowing(QWidget* screen, const QString& plain) {
        for (QLabel* label : screen->findChildren<QLabel*>()) {
            if (label->accessibleName() == plain || label->text() == plain) return label;
        }
        ADD_FAILURE() << "no label shows " << plain.toStdString();
        return nullptr;
    }
    std::shared_ptr<FakeAssets> assets = std::make_shared<FakeAssets>();
    std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
};

// With a clock of its own, to tell it from the machine's.
class PrivacyPolicyFixtureLayers : public PrivacyPolicyScreenTest {
protected:
    // googletest constructs the fixture before it calls SetUp(), so the clock is in place when the
    // overrides are made.
    PrivacyPolicyFixtureLayers() { clock = testClock; }
    std::shared_ptr<TestClock> testClock = std::make_shared<TestClock>();
};

// Two fixtures stand between this test and the base: each one's overrides reach the screens.
TEST_F(PrivacyPolicyFixtureLayers, TheContainerKeepsEveryLayersOverrides) {
    // The machine's clock would not give this moment, so an equal reading shows that the container
    // uses testClock.
    testClock->set(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
    // The base fixture's.
    EXPECT_EQ(container->read(clockProvider)->now(), testClock->now());
    EXPECT_EQ(container->read(preferencesStoreProvider), store);
    EXPECT_EQ(container->read(appConfigProvider).flavor, AppFlavor::retail);
    // The settings fixture's.
    EXPECT_EQ(container->read(databaseProvider), db);
    EXPECT_EQ(container->read(syncServiceProvider), stopper);
    EXPECT_EQ(container->read(windowManagerProvider), windowManager);
    // This test's own.
    EXPECT_EQ(container->read(textAssetStoreProvider), assets);
    EXPECT_EQ(container->read(urlLauncherProvider), launcher);
}

TEST_F(PrivacyPolicyScreenTest, ShowsTheShippedPolicy) {
    // Reads the real policy rather than the fake's text, so a broken or missing asset fails here.
    BundledTextAssetStore bundled;
    const QString shipped = await(bundled.loadString(PrivacyPolicyScreen::kAsset));
    ASSERT_FALSE(shipped.isEmpty());
    const std::vector<Block> blocks = Access::blocks(shipped);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().kind, Kind::h1);
    // Makes sure the shipped text exercises each of these block kinds; without that, mounting it
    // below would prove less.
    for (Kind kind :
         {Kind::h2, Kind::h3, Kind::paragraph, Kind::bullet, Kind::table, Kind::divider}) {
        EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(),
                                [kind](const Block& b) { return b.kind == kind; }))
            << "the policy uses every kind of block: " << int(kind);
    }

    assets->text = shipped;
    auto* screen = open();
    EXPECT_EQ(assets->requested, QStringList{"assets/privacy_policy.md"});
    EXPECT_EQ(shownText(screen, "privacyPolicyError"), "");
    EXPECT_NE(labelShowing(screen, "Tallymar Privacy Policy"), nullptr);
    EXPECT_EQ(screen->findChildren<QWidget*>("policyTable").size(), 1);
}

TEST_F(PrivacyPolicyScreenTest, AMissingAssetSaysSoAndAnEmptyOneIsAnEmptyPage) {
    auto* missing = open();
    EXPECT_EQ(shownText(missing, "privacyPolicyError"), "Unable to load privacy policy.");
    missing->close();
    settle();

    // The optional now holds an empty string, so the load succeeds and the page shows neither an
    // error nor text.
    assets->text = QString();
    auto* empty = open();
    EXPECT_EQ(shownText(empty, "privacyPolicyError"), "");
    EXPECT_TRUE(empty->findChildren<QLabel*>("policyText").isEmpty());
}

TEST_F(PrivacyPolicyScreenTest, LinksOpenOnlyWebAndMailAddresses) {
    assets->text = QStringLiteral(
        "[web](https://tallymar.app/privacy) [mail](mailto:privacy@tallymar.app) "
        "[file](file:///etc/passwd) [script](javascript:alert(1)) [bad](http://exa mple.com)");
    auto* screen = open();
    auto* label = screen->findChild<QLabel*>("policyText");
    ASSERT_NE(label, nullptr);
    // The markup carries only a link's position, and the screen looks up the target. Positions 0
    // and 1 reach the launcher; the file and script schemes and the host with a space do not.
    for (int i = 0; i < 5; ++i) emit label->linkActivated(QStringLiteral("link:%1").arg(i));
    // A position beyond the five links has no target and must open nothing.
    emit label->linkActivated(QStringLiteral("link:99"));
    EXPECT_EQ(launcher->opened,
              (QStringList{"https://tallymar.app/privacy", "mailto:privacy@tallymar.app"}));
    EXPECT_FALSE(label->text().contains("javascript")) << "targets never go into the markup";
}

}  // namespace
