// The running program with no sound server (no PulseAudio: Qt Multimedia finds no output): the
// fallback engine and the sound previews say so in the program's error box, one box at a time, and
// the metronome tab stays stopped.
#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>

#include "appcode/forms/popups/popup_select_click_sound.h"
#include "appcode/utils/clickers/legacy.h"
#include "appcode/utils/sound_player.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/views/settings/settings_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/prompt_box.h"
#include "views/app_fixture.h"

using namespace rvx;

namespace {

const std::string kNoOutput = "The click cannot play: the audio output is not available";

class NoAudioOutput : public test::RunningAppTest {
protected:
    void SetUp() override {
        setenv("PULSE_SERVER", "unix:/nonexistent/rvx-pulse", 1);  // read when Qt first looks for a server
        if (make_sound_player()->has_output()) GTEST_SKIP() << "an audio output exists here";
        build();
        error_presenter.reset();  // the program's own error box, not the fixture's recorder
    }
    // The error boxes on show (not fading out).
    std::vector<ErrorsBoxMainScreen*> boxes() {
        test::process_events();
        std::vector<ErrorsBoxMainScreen*> out;
        for (ErrorsBoxMainScreen* box : root->findChildren<ErrorsBoxMainScreen*>())
            if (box->is_open() && !box->is_closing()) out.push_back(box);
        return out;
    }
    // Waits for the error box of a missing output, and checks it is the only one.
    ::testing::AssertionResult one_box_says_no_output() {
        if (!test::wait_until([this] { return !boxes().empty(); }, 2000))
            return ::testing::AssertionFailure() << "no error box";
        const auto shown = boxes();
        if (shown.size() != 1) return ::testing::AssertionFailure() << shown.size() << " boxes";
        if (shown.front()->errors() != Json{{"", kNoOutput}})
            return ::testing::AssertionFailure() << shown.front()->errors().dump();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(NoAudioOutput, TheFallbackEngineSaysSoAndTheMetronomeTabStaysStopped) {
    flip_preference("legacy_clicker_engine");
    auto engine = std::dynamic_pointer_cast<LegacyClicker>(app->AudioClickerClass);
    ASSERT_NE(engine, nullptr);
    auto* tab = qobject_cast<MetronomeTabbedPanelItem*>(show_tab("metronome_tab"));
    ASSERT_NE(tab, nullptr);

    for (int press = 0; press < 2; ++press) {  // a second press while the box is up adds none
        QTest::mousePress(tab->ids().button_metronome_play_pause, Qt::LeftButton);
        QTest::mouseRelease(tab->ids().button_metronome_play_pause, Qt::LeftButton);
        EXPECT_FALSE(tab->play()) << press;
        EXPECT_EQ(tab->ids().button_metronome_play_pause->icon(), QString(QChar(0xF04B))) << "the play glyph";
        EXPECT_FALSE(engine->worker_running()) << press;
        EXPECT_TRUE(one_box_says_no_output()) << press;
    }
    QTest::qWait(100);  // the first click would have lit its dot at once
    for (FlashingPointLabel* dot : FlashingPointLabel::row_dots(tab->ids().layout_metronome_flashing_points))
        EXPECT_FALSE(dot->lighted_up());
}

TEST_F(NoAudioOutput, APreviewSaysSoOnceWhileItsBoxIsUp) {
    auto* settings = qobject_cast<SettingsTabbedPanelItem*>(show_tab("tab_settings"));
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(settings->tile("sounds"), Qt::LeftButton);
    auto* popup = root->findChild<PopupSelectClickSound*>();
    ASSERT_NE(popup, nullptr);
    auto* preview = popup->selector()->findChild<PlaySoundButton*>();
    ASSERT_NE(preview, nullptr);
    QTest::mousePress(preview, Qt::LeftButton);
    QTest::mousePress(preview, Qt::LeftButton);  // pressed again before the box is drawn
    ASSERT_TRUE(one_box_says_no_output());
    // Answered, the box goes; the next press says it again.
    boxes().front()->ok();
    ASSERT_TRUE(test::wait_until([this] { return boxes().empty(); }));
    QTest::mousePress(preview, Qt::LeftButton);
    EXPECT_TRUE(one_box_says_no_output());
    EXPECT_TRUE(popup->is_open()) << "the popup stays";
}

}  // namespace
