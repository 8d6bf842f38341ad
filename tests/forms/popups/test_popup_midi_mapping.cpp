// The mapping popup on real widgets over a real settings file: opening from the stored mapping,
// touch, capture from the MIDI thread, clear, save and close.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScroller>
#include <QScrollBar>
#include <QTest>

#include "appcode/forms/inputs.h"
#include "appcode/models.h"
#include "appcode/utils/clock.h"
#include "appcode/forms/popups/popup_midi_mapping.h"
#include "appcode/forms/popups/titled_popup.h"
#include "appcode/utils/metrics.h"
#include "forms/shipped_catalogues.h"
#include "kivy_translate/kvtranslate.h"
#include "appcode/widgets/small_widgets.h"
#include "utils/footswitch/footswitch_config_fixture.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

using Strips = std::vector<std::string>;

class PopupTest : public FootswitchConfigTest {
protected:
    PopupMidiMapping* open_popup() {
        popup = new PopupMidiMapping(&root, "Footswitch mapping");
        popup->open();
        process_events();
        return popup;
    }
    // Opens the popup with the footswitch connected or not and presses capture, which is on only
    // for a connected one.
    void open_and_press_capture(bool connected) {
        button.state = connected;
        open_popup();
        ASSERT_EQ(popup->capture_button()->isEnabled(), connected);
        touch(popup->capture_button());
        EXPECT_EQ(app->capture_midi_note_for_mapper(), connected);
    }
    MidiMapperMatrixButton* cell(int code) { return popup->get_button_by_note(code); }
    QString label() { return popup->selected_note_label()->text(); }
    MidiMapperFunctionButton* function(int index) { return popup->function_buttons()[index]; }
    void touch(QWidget* w) {
        if (auto* area = popup->grid_area(); area->widget()->isAncestorOf(w)) area->ensureWidgetVisible(w);
        tap(w, {w->width() / 2, w->height() / 2});
    }
    // The cells that show a band, code -> their functions.
    std::map<int, Strips> marked() {
        std::map<int, Strips> out;
        for (auto* b : popup->matrix_buttons())
            if (!b->strip_list().empty()) out[*b->note] = b->strip_list();
        return out;
    }
    QPointer<PopupMidiMapping> popup;
};

TEST_F(PopupTest, NoStoredMappingOpensEmptyWithPlayPauseChosen) {
    open_popup();
    EXPECT_TRUE(popup->is_open());
    EXPECT_EQ(popup->geometry(), root.rect());
    EXPECT_EQ(popup->header()->text(), "Footswitch mapping");
    EXPECT_EQ(popup->matrix_buttons().size(), 192u);
    for (int code = 0; code < 192; ++code) ASSERT_EQ(cell(code)->note, code);
    EXPECT_EQ(cell(60)->text(), "C4");
    EXPECT_EQ(cell(135)->text(), "CC 7");
    EXPECT_EQ(popup->get_button_by_note(192), nullptr);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(label(), "");
    EXPECT_EQ(popup->current_f(), "f_play");
    EXPECT_EQ(function(0)->state(), "down");
    EXPECT_EQ(popup->selected_note(), std::nullopt);
    // The grid is taller than the popup and scrolls.
    EXPECT_GT(popup->grid_area()->verticalScrollBar()->maximum(), 0);
}

// In every language and at both window sizes the popup keeps the full-window popups' margin, and
// its caption breaks between words only (German's "Ausgewählte Note" is wider than the kiosk's
// column: it is drawn smaller instead).
TEST_F(PopupTest, CaptionKeepsItsWordsWholeAndTheContentItsMargin) {
    ShippedCatalogues catalogues;
    const int margin = static_cast<int>(dp(TitledPopup::PADDING_DP));
    for (const char* lang : {"EN", "PL", "DE"}) {
        Trans::switch_language(lang);
        auto table = std::make_shared<TransDict>();
        table->insert("Selected note", Trans::_("Selected note"));
        app->set_trans(table);
        for (const QSize size : {QSize(800, 360), QSize(480, 320)}) {
            root.resize(size);
            open_popup();
            auto* caption = popup->findChild<Label*>("selected_note_caption");
            ASSERT_NE(caption, nullptr);
            const QStringList words = caption->text().split(' ', Qt::SkipEmptyParts);
            for (const QString& line : caption->shown_lines())
                for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
                    EXPECT_TRUE(words.contains(word)) << lang << " " << size.width() << ": " << line.toStdString();
            EXPECT_EQ(popup->header()->mapTo(popup, QPoint(0, 0)), QPoint(margin, margin)) << lang << size.width();
            const QRect grid(popup->grid_area()->mapTo(popup, QPoint(0, 0)), popup->grid_area()->size());
            EXPECT_EQ(grid.left(), margin) << lang << size.width();
            EXPECT_EQ(popup->width() - 1 - popup->close_button()->mapTo(popup, QPoint(popup->close_button()->width() - 1, 0)).x(),
                      margin);
            delete popup.data();
        }
    }
}

// A drag on the cells scrolls the grid and maps nothing; a tap still maps.
TEST_F(PopupTest, DraggingTheGridScrollsItAndChoosesNoCell) {
    open_popup();
    QScrollBar* bar = popup->grid_area()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 150);
    ScopedManualClock clock;
    MidiMapperMatrixButton* start = cell(62);
    finger_drag(start, start->rect().center(), QPoint(0, -150), 15, clock);
    ASSERT_TRUE(scroller_rests(popup->grid_area()->viewport()));
    EXPECT_GT(bar->value(), 100);
    EXPECT_TRUE(marked().empty());
    EXPECT_EQ(popup->selected_note(), std::nullopt);
    EXPECT_FALSE(start->isDown());
    touch(cell(150));
    EXPECT_EQ(marked(), (std::map<int, Strips>{{150, {"f_play"}}}));
}

TEST_F(PopupTest, StoredCodesAreMarkedAndTheLastStoredFunctionIsInnermost) {
    store(R"({"midi_mapping": {"f_play": 60, "f_minus": 60, "f_plus": 0, "f_tap_tempo": null}})");
    open_popup();
    // f_play re-appended by its selection at the opening: the outermost band of its cell.
    EXPECT_EQ(marked(), (std::map<int, Strips>{{0, {"f_plus"}}, {60, {"f_minus", "f_play"}}}));
    EXPECT_EQ(label(), "C4 (60)");
    EXPECT_EQ(popup->selected_note(), 60);
    EXPECT_EQ(popup->selected_notes_reversed().at(60), (Strips{"f_minus", "f_play"}));

    touch(function(2));
    EXPECT_EQ(label(), "C-1 (0)");
    touch(cell(5));  // code 0 counts as a mapping: its band moves
    EXPECT_EQ(marked(), (std::map<int, Strips>{{5, {"f_plus"}}, {60, {"f_minus", "f_play"}}}));
    EXPECT_EQ(label(), "F-1 (5)");
}

TEST_F(PopupTest, AnUnmappedFunctionEmptiesTheLabelAndATouchMapsItOnlyOnAChange) {
    store(R"({"midi_mapping": {"f_play": 60}})");
    open_popup();
    touch(function(1));
    EXPECT_EQ(popup->current_f(), "f_minus");
    EXPECT_EQ(label(), "");
    EXPECT_EQ(marked(), (std::map<int, Strips>{{60, {"f_play"}}}));

    touch(cell(62));
    EXPECT_EQ(marked(), (std::map<int, Strips>{{60, {"f_play"}}, {62, {"f_minus"}}}));
    EXPECT_EQ(label(), "D4 (62)");
    const Json before = popup->selected_notes();
    touch(cell(62));  // the cell already chosen: nothing changes
    EXPECT_EQ(popup->selected_notes(), before);
    EXPECT_EQ(cell(62)->strip_list(), (Strips{"f_minus"}));

    touch(cell(60));  // two functions on one cell: two bands
    EXPECT_EQ(cell(60)->strip_list(), (Strips{"f_play", "f_minus"}));
    EXPECT_EQ(popup->selected_notes(), Json::parse(R"({"f_play": 60, "f_minus": 60})"));
}

TEST_F(PopupTest, CaptureTakesANoteOnOrAControlChangeFromTheMidiThreadAndIgnoresANoteOff) {
    ASSERT_NO_FATAL_FAILURE(open_and_press_capture(true));

    press({0x80, 64, 0});  // note-off: ignored, capture goes on
    process_events();
    EXPECT_EQ(popup->selected_note(), std::nullopt);
    EXPECT_EQ(popup->capture_button()->state(), "down");

    press({0x90, 64, 100});
    ASSERT_TRUE(wait_until([&] { return popup->selected_note() == 64; }));
    EXPECT_EQ(label(), "E4 (64)");
    EXPECT_EQ(cell(64)->strip_list(), (Strips{"f_play"}));
    EXPECT_EQ(popup->capture_button()->state(), "normal");
    EXPECT_FALSE(app->capture_midi_note_for_mapper());
    EXPECT_EQ(app->last_captured_midi_message(), nullptr);
    EXPECT_TRUE(tab.calls.empty());

    touch(function(3));
    touch(popup->capture_button());
    press({0xB3, 7, 127});
    ASSERT_TRUE(wait_until([&] { return popup->selected_note() == 135; }));
    EXPECT_EQ(label(), "CC 7 (135)");
    EXPECT_EQ(cell(135)->text(), "CC 7");
    EXPECT_EQ(cell(135)->strip_list(), (Strips{"f_tap_tempo"}));
    process_events();
    EXPECT_TRUE(tab.calls.empty());  // the captured presses ran no function
}

// A pedal whose release follows its press before the main thread runs: the press is still taken.
TEST_F(PopupTest, CaptureTakesThePressEvenWhenItsReleaseIsStoredFirst) {
    button.state = true;
    open_popup();
    touch(popup->capture_button());
    press({0x90, 50, 100});
    press({0x80, 50, 0});
    ASSERT_TRUE(wait_until([&] { return popup->selected_note() == 50; }));
    process_events();
    EXPECT_EQ(popup->capture_button()->state(), "normal");
    EXPECT_EQ(label(), "D3 (50)");
}

// Controllers 64..127 have no cell: captured or stored, they are kept and shown, and nothing fails.
TEST_F(PopupTest, ControllersBeyondTheGridAreKeptWithoutACell) {
    store(R"({"midi_mapping": {"f_play": 200, "f_minus": "60", "f_plus": 2.5}})");
    button.state = true;
    open_popup();
    EXPECT_EQ(label(), "CC 72 (200)");
    EXPECT_TRUE(marked().empty());
    touch(cell(10));
    EXPECT_EQ(marked(), (std::map<int, Strips>{{10, {"f_play"}}}));

    touch(function(1));  // a code that is no integer: unmapped, left as it is until changed
    EXPECT_EQ(label(), "");
    touch(popup->capture_button());
    press({0xB0, 70, 1});
    ASSERT_TRUE(wait_until([&] { return popup->selected_note() == 198; }));
    EXPECT_EQ(label(), "CC 70 (198)");
    EXPECT_EQ(marked(), (std::map<int, Strips>{{10, {"f_play"}}}));
    EXPECT_EQ(popup->selected_notes(), Json::parse(R"({"f_play": 10, "f_minus": 198, "f_plus": 2.5})"));
    touch(cell(11));  // from a code without a cell to a cell
    EXPECT_EQ(marked(), (std::map<int, Strips>{{10, {"f_play"}}, {11, {"f_minus"}}}));
}

TEST_F(PopupTest, ClearKeepsTheKeyWithNoneAndSaveStoresTheWholeSettingsInTheirOrder) {
    store(R"({"label": " Pedal ", "connection": "MIDI", "address": "Pedal:0", "midi_mapping": {"f_play": 60,
              "f_minus": 61}, "extra": [1, 2]})");
    open_popup();
    touch(popup->clear_button());
    EXPECT_EQ(label(), "");
    EXPECT_EQ(cell(60)->strip_list(), Strips{});
    EXPECT_EQ(popup->selected_note(), std::nullopt);
    touch(popup->clear_button());  // nothing left to clear
    touch(function(2));
    touch(cell(100));
    touch(popup->save_button());
    const Json expected = Json::parse(R"({"label": " Pedal ", "connection": "MIDI", "address": "Pedal:0",
        "midi_mapping": {"f_play": null, "f_minus": 61, "f_plus": 100}, "extra": [1, 2]})");
    EXPECT_EQ(stored().dump(), expected.dump());  // member order included
    EXPECT_EQ(app->footswitch_settings.dump(), expected.dump());
    EXPECT_FALSE(popup->is_open() && !popup->is_closing());
    ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));
    EXPECT_TRUE(errors.empty());
}

TEST_F(PopupTest, CloseDropsTheChangesAndTheNextOpeningShowsTheStoredMapping) {
    store(R"({"midi_mapping": {"f_play": 60}})");
    open_popup();
    touch(cell(70));
    touch(function(1));
    touch(cell(71));
    touch(popup->close_button());
    ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));
    EXPECT_EQ(app->footswitch_settings["midi_mapping"], Json::parse(R"({"f_play": 60})"));
    EXPECT_EQ(stored()["midi_mapping"], Json::parse(R"({"f_play": 60})"));
    open_popup();
    EXPECT_EQ(marked(), (std::map<int, Strips>{{60, {"f_play"}}}));
    EXPECT_EQ(label(), "C4 (60)");
}

// Closing ends a pending capture: the next press runs its function.
TEST_F(PopupTest, ClosingWhileCapturingGivesThePedalBackToTheTab) {
    store(R"({"midi_mapping": {"f_play": 60}})");
    button.state = true;
    for (bool save : {false, true}) {
        SCOPED_TRACE(save);
        tab.calls.clear();
        open_popup();
        touch(popup->capture_button());
        ASSERT_TRUE(app->capture_midi_note_for_mapper());
        touch(save ? popup->save_button() : popup->close_button());
        EXPECT_FALSE(app->capture_midi_note_for_mapper());
        EXPECT_EQ(popup->capture_button()->state(), "normal");
        press({0x90, 60, 100});
        ASSERT_TRUE(wait_until([&] { return tab.calls.size() == 1; }));
        EXPECT_EQ(tab.calls, std::vector<std::string>{"f_play:start"});
        EXPECT_EQ(popup->selected_note(), 60);
        ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));
    }
    // Destroyed while capturing, without closing.
    open_popup();
    touch(popup->capture_button());
    delete popup.data();
    EXPECT_FALSE(app->capture_midi_note_for_mapper());
}

// The drivers read the mapping at every message: a saved mapping acts on the next press.
TEST_F(PopupTest, ASavedMappingActsOnTheNextPressWithoutReconnecting) {
    store(R"({"label": "Pedal", "connection": "MIDI", "address": "Pedal:0", "midi_mapping": {"f_play": 60}})");
    press({0x90, 60, 100});
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() == 1; }));
    open_popup();
    touch(cell(62));
    touch(function(1));
    touch(cell(60));
    touch(popup->save_button());
    press({0x90, 60, 100});
    press({0x90, 62, 100});
    ASSERT_TRUE(wait_until([&] { return tab.calls.size() == 3; }));
    EXPECT_EQ(tab.calls, (std::vector<std::string>{"f_play:start", "f_minus:start", "f_play:start"}));
}

// A write that fails is reported; the popup stays open with its changes, nothing else changes,
// and the same popup saves once the database takes the write.
TEST_F(PopupTest, AFailedSaveIsReportedAndChangesNothing) {
    for (const FailedWrite& write : kFailedSettingsWrites) {
        SCOPED_TRACE(write.name);
        store(R"({"label": "Pedal", "midi_mapping": {"f_play": 60}})");
        errors.clear();
        open_popup();
        touch(cell(61));
        execute_sql(write.block);
        touch(popup->save_button());
        execute_sql(write.unblock);
        ASSERT_TRUE(wait_until([&] { return !errors.empty(); }));
        const std::string shown = write.refused ? "Errors: The footswitch mapping could not be saved" : "Errors: attempt to write a readonly database";
        EXPECT_EQ(errors.front().substr(0, shown.size()), shown) << errors.front();
        EXPECT_EQ(stored(), Json::parse(R"({"label": "Pedal", "midi_mapping": {"f_play": 60}})"));
        EXPECT_EQ(app->footswitch_settings, stored());
        EXPECT_TRUE(popup->is_open());
        EXPECT_FALSE(popup->is_closing());
        touch(popup->save_button());
        EXPECT_EQ(stored()["midi_mapping"], Json::parse(R"({"f_play": 61})"));
        EXPECT_EQ(app->footswitch_settings, stored());
        ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));
    }
}

TEST_F(PopupTest, WithoutAConnectedFootswitchCaptureIsOffAndTouchStillMaps) {
    open_and_press_capture(false);
    touch(cell(30));
    EXPECT_EQ(label(), "F#1 (30)");
}

TEST_F(PopupTest, WindowsNarrowerThanTheGridOpenAndWork) {
    for (QSize size : {QSize(480, 320), QSize(200, 120), QSize(60, 40)}) {
        SCOPED_TRACE(size.width());
        root.resize(size);
        open_popup();
        EXPECT_EQ(popup->size(), size);
        popup->select_note(cell(191));
        EXPECT_EQ(label(), "CC 63 (191)");
        popup->dismiss();
        ASSERT_TRUE(wait_until([&] { return popup.isNull(); }));
    }
}

}  // namespace
