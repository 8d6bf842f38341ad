/*
 * Builds the toolkit's buttons, feeds them touches, mouse events and direct calls, and checks
 * their markup text, colours, signals and callbacks. The application object of the fixture is the
 * shared state: captions depend on its density, its preferences and its translation table. A
 * changed label, preference or table reaches a button that already exists through a relabelling,
 * so the tests change the state first, then call reset_label() or reset_all_labels(), then read
 * the text. Press tests place the widget in a shown window and tell the press apart from the
 * release.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {
const QString kPlay = Icon::play;
}

// One row of the caption table: the two inputs that shape the markup, and the exact markup they
// must give.
struct CaptionCase {
    double density;
    bool show_labels;
    const char* expected;  // with %1 standing for the play glyph
};

class Caption : public WidgetTest, public ::testing::WithParamInterface<CaptionCase> {};

// Density and preference are set before the button is built, because the text is read straight
// after construction with no reset_label() in between.
TEST_P(Caption, BuiltExactlyFromIconLabelAndSizes) {
    const auto& c = GetParam();
    set_density(c.density);
    app->preferences["show_labels_on_icons"] = c.show_labels;
    SymbolLabelButton button(kPlay, "play");
    EXPECT_EQ(button.text(), QString::fromUtf8(c.expected).arg(kPlay));
}

INSTANTIATE_TEST_SUITE_P(
    Densities, Caption,
    ::testing::Values(
        CaptionCase{1, true, "[font=res/rezizur.otf]%1[/font][size=18]\n[/size][size=11][color=#CCCCCC]play[/color][/size]"},
        CaptionCase{1.5, true, "[font=res/rezizur.otf]%1[/font][size=27]\n[/size][size=16][color=#CCCCCC]play[/color][/size]"},
        CaptionCase{2, true, "[font=res/rezizur.otf]%1[/font][size=36]\n[/size][size=22][color=#CCCCCC]play[/color][/size]"},
        CaptionCase{2.625, true, "[font=res/rezizur.otf]%1[/font][size=47]\n[/size][size=28][color=#CCCCCC]play[/color][/size]"},
        CaptionCase{1, false, "[font=res/rezizur.otf]%1[/font]"},
        CaptionCase{2.625, false, "[font=res/rezizur.otf]%1[/font]"}));

TEST_F(WidgetTest, CaptionShownWhenPreferenceAbsentAndEmptyLabelKeepsItsRun) {
    // Replaces the whole preference object, so the key is missing rather than false; a missing key
    // must count as labels shown.
    app->preferences = Json::object();
    SymbolLabelButton button(kPlay, "");
    EXPECT_EQ(button.text(),
              "[font=res/rezizur.otf]" + kPlay + "[/font][size=18]\n[/size][size=11][color=#CCCCCC][/color][/size]");
    // The shown text separates paragraphs with U+2029, so that character is turned into a newline
    // before comparing. What remains is the glyph, the line break and an empty label, with no
    // markup.
    EXPECT_EQ(button.shown_text().replace(QChar(0x2029), '\n'), kPlay + "\n");
}

// The setters store their values and leave the markup alone; reset_label() then rebuilds it once
// from both, so several changes cost a single rebuild.
TEST_F(WidgetTest, LabelAndIconChangesWaitForReset) {
    SymbolLabelButton button(kPlay, "play");
    const QString before = button.text();
    button.set_label("other");
    button.set_icon(Icon::pause);
    EXPECT_EQ(button.text(), before);
    button.reset_label();
    EXPECT_TRUE(button.text().contains("other"));
    EXPECT_TRUE(button.text().contains(Icon::pause));
}

TEST_F(WidgetTest, LanguageSwitchRelabelsEveryRegisteredButton) {
    // The table must hold the id before bind_label() runs, since the first caption is checked
    // without any reset.
    auto english = std::make_shared<TransDict>();
    english->insert("lock", "lock");
    app->set_trans(english);
    SymbolLabelButton lock_button(Icon::lock, "");
    lock_button.bind_label("lock");
    SettingsButton tile(Icon::songs, "");
    tile.bind_label("lock");
    auto doomed = std::make_unique<SymbolLabelToggleButton>();
    // The brackets belong to the colour tags around the label, so the match needs "lock" to be the
    // entire label and not a part of a longer one.
    EXPECT_TRUE(lock_button.text().contains("]lock["));

    doomed.reset();  // its entry must drop out, never dangle
    auto german = std::make_shared<TransDict>();
    german->insert("lock", "Sperre");
    app->set_trans(german);
    reset_all_labels();
    // The stored label is replaced as well as the markup, so a later reset_label() starts from the
    // translated word.
    EXPECT_EQ(lock_button.label(), "Sperre");
    EXPECT_TRUE(lock_button.text().contains("]Sperre["));
    EXPECT_TRUE(tile.text().contains("]Sperre["));

    // The same reset call also applies a changed preference: the label run disappears and just the
    // icon run is left.
    app->preferences["show_labels_on_icons"] = false;
    reset_all_labels();
    EXPECT_EQ(lock_button.text(), "[font=res/rezizur.otf]" + Icon::lock + "[/font]");
    EXPECT_EQ(tile.text(), "[font=res/rezizur.otf]" + Icon::songs + "[/font]");
}

namespace {
// Counts the relabellings of a toolkit widget.
template <class W>
struct Counting : W {
    using W::W;
    // Counts calls that reach the override. A call made while W's own constructor runs goes to W's
    // version and is not counted.
    int resets = 0;
    // Counts first, then lets the widget do its normal work, so the texts can be checked along
    // with the counts.
    void reset_label() override {
        ++resets;
        W::reset_label();
    }
};
}  // namespace

// Every widget that follows a message id is relabelled exactly once by one switch (a new table,
// then reset_all_labels()), whether it was bound once or twice.
TEST_F(WidgetTest, OneLanguageSwitchRelabelsEachWidgetOnce) {
    auto english = std::make_shared<TransDict>();
    english->insert("lock", "lock");
    english->insert("Close", "Close");
    app->set_trans(english);
    Counting<SymbolLabelButton> symbol(Icon::lock, "");
    symbol.bind_label("lock");
    // The second binding to the same id must not add a second registration, which would show up
    // below as two resets for one switch.
    symbol.bind_label("lock");
    Counting<SymbolLabelToggleButton> toggle({{Icon::play, Qt::white}, {Icon::pause, Qt::red}}, "");
    toggle.bind_label("lock");
    Counting<SettingsButton> tile(Icon::songs, "");
    tile.bind_label("lock");
    Counting<Button> button;
    button.bind_text("Close");
    button.bind_text("Close");
    Counting<Label> label;
    label.bind_text("Close");
    Counting<SymbolLabelButton> unbound(Icon::play, "play");  // registered for the icon-label preference
    EXPECT_EQ(button.text(), "Close");
    EXPECT_EQ(label.text(), "Close");

    auto german = std::make_shared<TransDict>();
    german->insert("lock", "Sperre");
    german->insert("Close", "Schließen");
    app->set_trans(german);
    EXPECT_EQ(button.text(), "Close") << "a new table alone relabels nothing";
    // Clears what building and binding may have counted, so the numbers below come from
    // reset_all_labels() alone.
    for (int* n : {&symbol.resets, &toggle.resets, &tile.resets, &button.resets, &label.resets, &unbound.resets}) *n = 0;
    reset_all_labels();
    // The widget without a message id is counted too: it has to be rebuilt in case the icon-label
    // preference changed, while its label stays "play".
    for (int n : {symbol.resets, toggle.resets, tile.resets, button.resets, label.resets, unbound.resets}) EXPECT_EQ(n, 1);
    EXPECT_TRUE(symbol.text().contains("]Sperre["));
    EXPECT_TRUE(toggle.text().contains("]Sperre["));
    EXPECT_TRUE(tile.text().contains("]Sperre["));
    EXPECT_EQ(button.text(), "Schließen");
    EXPECT_EQ(label.text(), "Schließen");
    EXPECT_EQ(unbound.label(), "play");
    // Seven bind calls were made on five widgets, and the unbound one adds itself: one entry per
    // widget gives 6, where one per call would give more.
    EXPECT_EQ(app->labels.size(), 6u);
}

TEST_F(WidgetTest, TwoStateToggleShowsTheEntryOfItsState) {
    const QColor white = QColor::fromRgbF(1, 1, 1, 1), red = QColor::fromRgbF(1, 0, 0, 1);
    // The first entry belongs to the disabled state and the second to the enabled one; the label
    // is common to both.
    SymbolLabelToggleButton toggle({{Icon::play, white}, {Icon::pause, red}}, "play");
    QSignalSpy changes(&toggle, &SymbolLabelToggleButton::enabled_changed);
    EXPECT_EQ(toggle.icon(), Icon::play);
    EXPECT_EQ(toggle.color(), white);
    toggle.set_enabled(true);
    EXPECT_EQ(toggle.icon(), Icon::pause);
    EXPECT_EQ(toggle.color(), red);
    EXPECT_TRUE(toggle.text().startsWith("[font=res/rezizur.otf]" + Icon::pause));
    toggle.set_enabled(true);
    // Two calls with true give one signal, because the second does not change the state.
    EXPECT_EQ(changes.count(), 1);
    toggle.set_enabled(false);
    EXPECT_EQ(toggle.icon(), Icon::play);
    // A press does not change the state.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle.enabled());
}

// The state is an index into the entries, starts at 0 and wraps after the last one. With three
// entries four changes give 1, 2, 0, 1; with a single entry it stays at 0.
TEST_F(WidgetTest, MultiToggleCyclesThroughItsEntries) {
    struct Case {
        int entries;
        std::vector<int> states;  // after each change_state()
    };
    for (const Case& c : {Case{1, {0, 0}}, Case{2, {1, 0, 1}}, Case{3, {1, 2, 0, 1}}}) {
        std::vector<IconValue> values;
        // Gives each entry its own character and its own shade of red, so a wrong index shows in
        // the icon and in the colour.
        for (int i = 0; i < c.entries; ++i) values.push_back({QString(QChar(0xF000 + i)), QColor(i * 40, 0, 0)});
        SymbolLabelMultiToggleButton button(values, "tempo");
        // Despite the name this is the highest index, one less than the number of entries: 2 for
        // three entries.
        EXPECT_EQ(button.max_values(), c.entries - 1);
        for (int expected : c.states) {
            button.change_state();
            EXPECT_EQ(button.toggle_state(), expected) << c.entries << " entries";
            EXPECT_EQ(button.icon(), values[expected].first);
            EXPECT_EQ(button.color(), values[expected].second);
        }
    }
}

TEST_F(WidgetTest, PlaySoundButtonTintsAndPlaysItsSampleOnEveryPress) {
    struct Case {
        int strength;
        QColor color;
        const char* path;
    };
    std::vector<QString> played;
    // Receives the sample paths for the length of this test; returning true reports the sample as
    // played.
    const ScopedSamplePlayer player([&](const QString& path) {
        played.push_back(path);
        return true;
    });
    for (const Case& c : {Case{1, QColor::fromRgbF(0, 1, 0, 1), "./res/snd/wood/click_normal.wav"},
                          Case{2, QColor::fromRgbF(0.8, 0.8, 0, 1), "./res/snd/wood/click_accent.wav"},
                          Case{3, QColor::fromRgbF(1, 0, 0, 1), "./res/snd/wood/click_strong.wav"}}) {
        played.clear();
        PlaySoundButton button(c.strength, "wood");
        EXPECT_EQ(button.background_color(), c.color);
        EXPECT_EQ(button.sound(), c.path);
        EXPECT_EQ(button.text(), Icon::play);
        QTest::mousePress(&button, Qt::LeftButton);  // acts on the press, not the release
        EXPECT_EQ(played.size(), 1u);
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        // One press by hand and one full click give two entries. A button acting on the release as
        // well would have recorded four.
        EXPECT_EQ(played, std::vector<QString>(2, c.path));
    }
    // 0 and 4 are the nearest values outside the valid strengths 1 to 3; the constructor itself
    // refuses them.
    for (int bad : {0, 4}) EXPECT_THROW(PlaySoundButton(bad, "wood"), std::out_of_range);
}

TEST_F(WidgetTest, SettingsTileIsSquareAndFillsItsColumn) {
    SettingsButton tile(Icon::account, "account");
    EXPECT_TRUE(tile.hasHeightForWidth());
    // The height follows the width one to one, which keeps the tile square whatever width its
    // column gets.
    EXPECT_EQ(tile.heightForWidth(123), 123);
    EXPECT_EQ(tile.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(tile.text_style().font_size, 30);
    // Has to come before the ViewButton is built, as its size is read without any later update.
    set_density(2);
    ViewButton view;
    EXPECT_EQ(view.size(), QSize(84, 84));
    EXPECT_EQ(view.text(), Icon::view);
}

namespace {
// Puts w, 80 x 40 at (10, 10), into window, 200 x 100, and shows it.
template <class W>
W* shown_in(QWidget& window, W* w) {
    window.resize(200, 100);
    w->setParent(&window);
    w->setGeometry(10, 10, 80, 40);
    rvx::test::show_and_wait(&window);
    return w;
}
}  // namespace

TEST_F(WidgetTest, PressButtonFiresOncePerTouchDownAndClicksOnRelease) {
    QWidget window;
    auto* button = shown_in(window, new PressButton("x"));
    int presses = 0, clicks = 0;
    button->bind_press([&] { ++presses; });
    button->bind_release([&] { ++clicks; });

    rvx::test::touch_down(button, {20, 20});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->isDown());
    rvx::test::touch_up(button, {20, 20});
    // Runs the event loop before counting again, so that a mouse event made from the touch would
    // have arrived by now.
    rvx::test::process_events();
    EXPECT_EQ(presses, 1);  // no second press from a synthesised mouse event
    EXPECT_EQ(clicks, 1);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(clicks, 2);

    // Lifted outside: pressed, but no click.
    rvx::test::touch_down(button, {20, 20});
    // (150, 80) lies beyond the 80 x 40 button, so the press made before still counts but the
    // release gives no click.
    rvx::test::touch_up(button, {150, 80});
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetTest, FailingPressActionReachesShowError) {
    std::vector<QString> shown;
    // Keeps the message and ignores the first argument; the scoped object must outlive the wait
    // below, since the message may arrive later than the press.
    const ScopedErrorPresenter presenter(*app, [&](const QString&, const QString& message) { shown.push_back(message); });
    ButtonRed button("fail");
    // The exception must not escape through Qt's event delivery; its what() text is what gets
    // presented.
    button.bind_press([] { throw std::runtime_error("disk full"); });
    QTest::mousePress(&button, Qt::LeftButton);
    // Stops the test on a timeout, as comparing the messages makes no sense before one has
    // arrived.
    ASSERT_TRUE(rvx::test::wait_until([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<QString>{"disk full"});
    EXPECT_EQ(button.background_color(), QColor::fromRgbF(1, 0, 0, 1));
}

TEST_F(WidgetTest, ToggleButtonFlipsOnEveryPressByTouchMouseOrCode) {
    QWidget window;
    auto* toggle = shown_in(window, new ToggleButton("all"));
    std::vector<QString> states;
    QObject::connect(toggle, &ToggleButton::state_changed, [&](const QString& s) { states.push_back(s); });

    rvx::test::touch_down(toggle, {20, 20});  // a press acts at once
    EXPECT_EQ(toggle->state(), "down");
    rvx::test::touch_up(toggle, {20, 20});
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(toggle->state(), "normal");
    toggle->set_state("normal");  // no change, no signal
    toggle->set_state("down");
    // Touch gives "down", the click "normal", the repeated "normal" nothing and the last call
    // "down". Releases add no entries, so a touch or click flips the state once.
    EXPECT_EQ(states, (std::vector<QString>{"down", "normal", "down"}));
}
