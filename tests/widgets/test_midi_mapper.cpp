// The MIDI mapper widgets on real widgets: the capture toggle and its observer, the function radio
// group, the grid cell's corner bands, the filler.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <thread>

#include "appcode/const.h"
#include "appcode/widgets/midi_mapper.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

class Indicator : public QObject, public FootswitchIndicator {
public:
    void set_connected(std::optional<bool> c) override { state = c; }
    std::optional<bool> connected() const override { return state; }
    std::optional<bool> state;
};

class Target : public QObject, public MidiCaptureTarget {
public:
    void capture_note(const std::shared_ptr<const RytmoMidiMessage>& message) override {
        seen.push_back(message ? message->note : -1);
        on_main_thread = on_main_thread && QThread::currentThread() == thread();
    }
    std::vector<int> seen;
    bool on_main_thread = true;
};

class MidiMapperTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        app->footswitch_button = &indicator;
    }
    Indicator indicator;
};

const QString kNotConnected = "Capture MIDI\n[size=11](not connected)[/size]";

TEST_F(MidiMapperTest, CaptureButtonIsEnabledOnlyForAConnectedFootswitchDecidedOnce) {
    const std::pair<std::optional<bool>, bool> cases[] = {{std::nullopt, false}, {false, false}, {true, true}};
    for (const auto& [state, enabled] : cases) {
        indicator.state = state;
        CaptureMidiButton button;
        EXPECT_EQ(button.isEnabled(), enabled);
        EXPECT_EQ(button.text(), enabled ? QString("Capture MIDI") : kNotConnected);
        EXPECT_TRUE(button.text_style().markup);
    }
    indicator.state = false;
    CaptureMidiButton button;
    indicator.state = true;  // connects while the popup is open
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.text(), kNotConnected);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(button.state(), "normal");
}

// The caption follows a language switch; the enabled state stays as it was decided.
TEST_F(MidiMapperTest, CaptureCaptionFollowsTheLanguage) {
    app->_init_translations("EN");
    for (const bool connected : {false, true}) {
        indicator.state = connected;
        CaptureMidiButton button;
        app->_init_translations("DE");
        EXPECT_EQ(button.text(), connected ? QString("MIDI erfassen")
                                           : QString::fromUtf8("MIDI erfassen\n[size=11](nicht verbunden)[/size]"));
        EXPECT_EQ(button.isEnabled(), connected);
        app->_init_translations("EN");
        EXPECT_EQ(button.text(), connected ? QString("Capture MIDI") : kNotConnected);
    }
}

TEST_F(MidiMapperTest, CaptureToggleFlipsOnThePressAndHearsMessagesFromAnotherThreadOnlyWhileDown) {
    indicator.state = true;
    Target target;
    CaptureMidiButton button(&target);
    test::show_and_wait(&button);
    QSignalSpy states(&button, &ToggleButton::state_changed);
    auto store_from_thread = [&](int note) {
        std::thread([&, note] {
            app->set_last_captured_midi_message(std::make_shared<const RytmoMidiMessage>(RytmoMidiMessage{0, "note_on", note, 1}));
        }).join();
    };

    store_from_thread(1);
    test::process_events();
    EXPECT_TRUE(target.seen.empty());

    QTest::mousePress(&button, Qt::LeftButton);  // down at the press, before any release
    EXPECT_EQ(button.state(), "down");
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(button.state(), "down");
    store_from_thread(2);
    store_from_thread(3);
    ASSERT_TRUE(test::wait_until([&] { return target.seen.size() == 2; }));
    EXPECT_EQ(target.seen, (std::vector<int>{2, 3}));  // each as stored, in order
    EXPECT_TRUE(target.on_main_thread);

    test::tap(&button, {5, 5});
    EXPECT_EQ(button.state(), "normal");
    store_from_thread(4);
    test::process_events();
    EXPECT_EQ(target.seen.size(), 2u);
    EXPECT_EQ(states.count(), 2);
}

TEST_F(MidiMapperTest, FunctionButtonsFormOneRadioGroupAndTheDownOneIgnoresTouches) {
    QWidget strip;
    std::vector<MidiMapperFunctionButton*> buttons;
    int releases = 0, presses = 0;
    for (const auto& [f, color] : COLOR_TO_FUNCTION_MAPPING()) {
        auto* b = new MidiMapperFunctionButton(QString::fromStdString(f), color, &strip);
        b->setGeometry(static_cast<int>(buttons.size()) * 100, 0, 100, 42);
        b->bind_release([&] { ++releases; });
        b->bind_press([&] { ++presses; });
        buttons.push_back(b);
    }
    test::show_and_wait(&strip);
    buttons[0]->set_state("down");

    test::tap(buttons[2], {50, 20});
    EXPECT_EQ(buttons[2]->state(), "down");
    EXPECT_EQ(buttons[0]->state(), "normal");
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);

    // The one that is down: no press, no release, no change, by finger or by mouse.
    test::tap(buttons[2], {50, 20});
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    QTest::mouseDClick(buttons[2], Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(buttons[2]->state(), "down");

    QTest::mouseClick(buttons[3], Qt::LeftButton);
    EXPECT_EQ(buttons[3]->state(), "down");
    EXPECT_EQ(buttons[2]->state(), "normal");
    EXPECT_EQ(releases, 2);
    int down = 0;
    for (auto* b : buttons) down += b->state() == "down";
    EXPECT_EQ(down, 1);
    // Another group is left alone.
    MidiMapperFunctionButton other("f_play", Qt::red, &strip);
    other.set_group("elsewhere");
    other.set_state("down");
    EXPECT_EQ(buttons[3]->state(), "down");
}

// The cell's picture: band colours along the diagonal from its lower right corner.
class Cell : public MidiMapperTest {
protected:
    // Colour at distance d (pixels) up and left of the corner pixel, along the diagonal: a point of
    // the triangle with legs L lies inside when 2d < L.
    QColor at(MidiMapperMatrixButton& cell, int d) {
        const QImage image = cell.grab().toImage();
        return image.pixelColor(cell.width() - 1 - d, cell.height() - 1 - d);
    }
    static QColor color(const char* f) { return *function_color(f); }
};

// Same colour to the precision of an 8-bit picture.
::testing::AssertionResult same(const QColor& a, const QColor& b) {
    const QColor x = a.toRgb(), y = b.toRgb();
    if (std::abs(x.red() - y.red()) <= 1 && std::abs(x.green() - y.green()) <= 1 && std::abs(x.blue() - y.blue()) <= 1 &&
        std::abs(x.alpha() - y.alpha()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << x.name(QColor::HexArgb).toStdString() << " is not "
                                         << y.name(QColor::HexArgb).toStdString();
}

TEST_F(Cell, BandsNestFromTheFirstFunctionInTheCornerAndFollowEveryChange) {
    MidiMapperMatrixButton cell("C4", 60);
    cell.resize(80, 40);
    EXPECT_EQ(cell.height(), 40);
    EXPECT_TRUE(cell.internal_strips().empty());
    const QColor empty = at(cell, 4);

    cell.append_strip("f_play");
    ASSERT_EQ(cell.internal_strips().size(), 1u);
    EXPECT_EQ(cell.internal_strips()[0].first, 0);
    EXPECT_EQ(MidiMapperMatrixButton::triangle_leg(0), 19);  // 20 dp - 1
    EXPECT_TRUE(same(at(cell, 4), color("f_play")));
    EXPECT_TRUE(same(at(cell, 12), empty));

    cell.append_strip("f_minus");
    cell.append_strip("f_plus");
    // Outermost first: the drawing order.
    EXPECT_EQ(cell.internal_strips()[0], std::make_pair(2, color("f_plus")));
    EXPECT_EQ(cell.internal_strips()[2], std::make_pair(0, color("f_play")));
    EXPECT_TRUE(same(at(cell, 4), color("f_play")));
    EXPECT_TRUE(same(at(cell, 12), color("f_minus")));  // legs 29: the band from 10 to 15 px along the diagonal
    EXPECT_TRUE(same(at(cell, 17), color("f_plus")));   // legs 39

    // Removing the first function makes the next one innermost.
    cell.remove_strip("f_play");
    EXPECT_EQ(cell.strip_list(), (std::vector<std::string>{"f_minus", "f_plus"}));
    EXPECT_TRUE(same(at(cell, 4), color("f_minus")));
    EXPECT_TRUE(same(at(cell, 12), color("f_plus")));
    cell.remove_strip("f_play");  // not there: nothing
    EXPECT_EQ(cell.strip_list().size(), 2u);

    // A new size: the bands follow the corner.
    cell.resize(50, 40);
    EXPECT_TRUE(same(at(cell, 4), color("f_minus")));

    // A name without a colour keeps its place in the nesting but draws nothing: the next one
    // reaches into the corner.
    cell.set_strip_list({"f_unknown", "f_play"});
    ASSERT_EQ(cell.internal_strips().size(), 1u);
    EXPECT_EQ(cell.internal_strips()[0].first, 1);
    EXPECT_TRUE(same(at(cell, 4), color("f_play")));
    EXPECT_TRUE(same(at(cell, 12), color("f_play")));
    EXPECT_FALSE(same(at(cell, 17), color("f_play")));
}

TEST_F(MidiMapperTest, FillerIsAnInertDarkCell) {
    MidiMapperMatrixFiller filler;
    filler.resize(60, 40);
    EXPECT_EQ(filler.height(), 40);
    EXPECT_TRUE(same(filler.grab().toImage().pixelColor(30, 20), QColor::fromRgbF(0.15, 0.15, 0.15, 1)));
    EXPECT_EQ(dynamic_cast<QAbstractButton*>(static_cast<QWidget*>(&filler)), nullptr);
}

}  // namespace
