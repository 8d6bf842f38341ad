// The playlist editor's song-order list and song chooser, driven by touches.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "appcode/forms/popups/playlists.h"
#include "appcode/utils/clock.h"
#include "appcode/widgets/buttons.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

// Exercises the song-order list and the song chooser on their own, with a Recorder in the place of
// the editor behind both. List tests fill the rows through populate_table(), tap inside the button
// rectangles and read the positions the handler received; the list asks the same handler whether
// edit mode is on. Chooser tests open a box over a window, tap rows, press a button and read the
// ids handed to the owner. Fades run on a manual clock, so a box finishes closing only after a
// test advances it.
std::vector<Json> songs(std::initializer_list<int> ids) {
    return rvx::test::song_elements(ids, "4 | 4 | 120 | 125", {{"tempo_normal", 120}});
}

// Plays both roles and only takes notes: it does not change the list after a swap or removal, so
// row positions stay valid for the next tap. Tests set edit directly to choose the mode the list
// is told.
struct Recorder : SongOrderHandler, SongsChooserOwner {
    bool edit = false;
    std::vector<int> swaps, removals;
    std::vector<std::vector<qint64>> added;
    bool edit_mode() const override { return edit; }
    void swap_songs_order(int position) override { swaps.push_back(position); }
    void remove_song(int position) override { removals.push_back(position); }
    void add_more_songs_to_list(const std::vector<qint64>& ids) override { added.push_back(ids); }
};

class SongOrderListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        window.resize(400, 300);
        // The window is the list's Qt parent and deletes it, so the fixture holds a plain pointer.
        list = new RVSongOrderList(&window);
        list->setGeometry(0, 0, 400, 300);
        // Set before the first rows arrive, because a refresh takes the edit mode from the
        // handler.
        list->handler = &handler;
        rvx::test::show_and_wait(&window);
    }
    void tap(const QRect& r) { rvx::test::tap(list->viewport(), r.center()); }
    QWidget window;
    RVSongOrderList* list = nullptr;
    Recorder handler;
};

}  // namespace

TEST_F(SongOrderListTest, RowsCarryTheirPositionsAndRepeats) {
    list->populate_table({});
    EXPECT_TRUE(list->get_current_song_order().empty());
    list->populate_table(songs({5, 8, 5}));
    ASSERT_EQ(list->data().size(), 3u);
    // Comparing the dumped text also fixes the order of the keys and shows that position and
    // selected are added to the song's own data.
    EXPECT_EQ(list->data()[0].dump(), R"({"idx":5,"name":"song 5","position":0,"details":"4 | 4 | 120 | 125","selected":false})");
    // Rows 0 and 2 hold the same song, so the position and not the id tells them apart.
    EXPECT_EQ(list->data()[2]["position"], 2);
    EXPECT_EQ(list->get_current_song_order(), (std::vector<qint64>{5, 8, 5}));
    EXPECT_EQ(list->row_rect(0).height(), 48);
    // A song without a key is refused before anything changes.
    auto bad = songs({1});
    bad[0].erase("details");
    EXPECT_THROW(list->populate_table(bad), std::out_of_range);
    EXPECT_EQ(list->get_current_song_order(), (std::vector<qint64>{5, 8, 5}));
}

TEST_F(SongOrderListTest, ButtonsAnswerOnlyInEditMode) {
    list->populate_table(songs({1, 2, 3}));
    EXPECT_TRUE(list->buttons_disabled());
    tap(list->remove_button_rect(2));
    tap(list->swap_button_rect(0));
    EXPECT_TRUE(handler.removals.empty());
    EXPECT_TRUE(handler.swaps.empty());

    handler.edit = true;
    // The argument is the disabled state: false enables the buttons. The handler's mode is
    // switched on as well, so that a refresh would not disable them again.
    list->toggle_buttons_state(false);
    tap(list->remove_button_rect(2));
    tap(list->swap_button_rect(0));
    EXPECT_EQ(handler.removals, std::vector<int>{2});
    EXPECT_EQ(handler.swaps, std::vector<int>{0});
    // Elsewhere in the row: nothing.
    rvx::test::tap(list->viewport(), list->row_rect(1).center());
    // The sum still counts just the two taps above, so it catches an extra call of either kind.
    EXPECT_EQ(handler.swaps.size() + handler.removals.size(), 2u);
    // A press on one button lifted over the other is no tap of either.
    rvx::test::touch_down(list->viewport(), list->swap_button_rect(1).center());
    rvx::test::touch_up(list->viewport(), list->remove_button_rect(1).center());
    EXPECT_EQ(handler.swaps.size() + handler.removals.size(), 2u);

    // Outside edit mode a refresh disables them again, whatever was set before.
    handler.edit = false;
    list->toggle_buttons_state(false);
    list->populate_table(songs({1, 2}));
    EXPECT_TRUE(list->buttons_disabled());
}

// Before: only new rows imposed the edit mode again; a scroll or a resize left the buttons as the
// last call of toggle_buttons_state had set them.
TEST_F(SongOrderListTest, EveryRefreshImposesTheEditMode) {
    // Forty rows of 48 pixels are 1920 pixels high in a list of 300, so there is a real distance
    // to scroll.
    std::vector<Json> many;
    for (int id = 0; id < 40; ++id) many.push_back(songs({id})[0]);
    list->populate_table(many);
    struct Refresh {
        const char* what;
        std::function<void()> run;
    };
    const Refresh refreshes[] = {
        {"new data", [&] { list->populate_table(many); }},
        {"scrolling", [&] {
             // Goes to whichever end the list is not at. The step runs twice, once for each mode,
             // and a second scroll to the same end would refresh nothing; the resize below
             // alternates between 400 and 380 for the same reason.
             list->verticalScrollBar()->value() == 0 ? list->scrollToBottom() : list->scrollToTop();
         }},
        {"a layout change", [&] { list->resize(list->width() == 400 ? 380 : 400, 300); }},
    };
    for (const Refresh& refresh : refreshes) {
        for (const bool edit : {false, true}) {
            handler.edit = edit;
            list->toggle_buttons_state(edit);  // the opposite of what the mode says
            refresh.run();
            // Layout and repaint may wait in the event queue, so it is emptied before the buttons
            // are judged.
            rvx::test::process_events();
            EXPECT_EQ(list->buttons_disabled(), !edit) << refresh.what << (edit ? " in edit mode" : "");
        }
    }
}

TEST_F(SongOrderListTest, NewRowsClearThePickTint) {
    list->populate_table(songs({1, 2, 3}));
    list->set_row_selected(1, true);
    EXPECT_TRUE(list->row_selected(1));
    // The data is identical to the first fill, so the tint goes because rows were set anew and not
    // because they differ.
    list->populate_table(songs({1, 2, 3}));
    EXPECT_FALSE(list->row_selected(1));
    list->set_row_selected(2, true);
    list->unselect_all_buttons();
    EXPECT_FALSE(list->row_selected(2));
}

// As painted: at every scroll position the tint is on the picked row wherever it now stands, and
// on no other row in view.
TEST_F(SongOrderListTest, PickTintStaysWithItsRowWhileScrolling) {
    std::vector<Json> many;
    for (int id = 0; id < 40; ++id) many.push_back(songs({id})[0]);
    list->populate_table(many);
    const int picked = 2;
    list->set_row_selected(picked, true);
    rvx::test::process_events();  // laid out
    // Rows whose left edge (beside the swap button, never drawn over) shows the tint's blue.
    const auto tinted_rows = [this] {
        const QImage image = list->viewport()->grab().toImage();
        std::vector<int> rows;
        for (int row = 0; row < 40; ++row) {
            // The rectangle is in viewport coordinates and moves with the scroll position, so it
            // is read again at every call.
            const QRect r = list->row_rect(row);
            const QPoint spot(r.left() + 4, r.center().y());
            // A spot outside the viewport has no pixel in the grabbed image.
            if (!list->viewport()->rect().contains(spot)) continue;
            if (image.pixelColor(spot).blue() > 64) rows.push_back(row);
        }
        return rows;
    };
    const std::vector<int> picked_only{picked};
    EXPECT_EQ(tinted_rows(), picked_only);
    QScrollBar* bar = list->verticalScrollBar();
    // Two rows of 48 pixels stand above row 2, so it is in view at offsets 60, 30 and 0 and far
    // above the view at the maximum. No offset leaves just an edge of it visible, so the sampled
    // middle of the row agrees with in_view.
    for (int offset : {60, bar->maximum(), 30, 0}) {  // the picked row in view, out of it, back
        bar->setValue(offset);
        rvx::test::process_events();
        const bool in_view = list->viewport()->rect().intersects(list->row_rect(picked));
        EXPECT_EQ(tinted_rows(), in_view ? picked_only : std::vector<int>{}) << offset;
    }
    // The pick outlasts the time its row spent out of view.
    EXPECT_TRUE(list->row_selected(picked));
    for (int row = 0; row < 40; ++row)
        if (row != picked) EXPECT_FALSE(list->row_selected(row));
}

namespace {

class ChooserTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        window.resize(480, 320);
        rvx::test::show_and_wait(&window);
    }
    // The box gets the address of the shared owner, so its answer can be read after the box itself
    // is gone. Events are processed after opening so that the rows are laid out before a tap.
    SongsSelectorBox* open_chooser(std::vector<Json> elements) {
        auto* box = new SongsSelectorBox(std::move(elements), &owner, &window);
        box->open(&window);
        rvx::test::process_events();
        return box;
    }
    void tap_row(SongsSelectorBox* box, int row) {
        RVSelectableList* list = box->song_selector_box_list();
        rvx::test::tap(list->viewport(), list->row_rect(row).center());
    }
    void press(QWidget* button) { rvx::test::tap(button, button->rect().center()); }
    QWidget window;
    Recorder owner;
};

}  // namespace

TEST_F(ChooserTest, HandsTheIdsOverInTheOrderOfSelection) {
    struct Case {
        const char* what;
        std::vector<int> taps;  // rows of songs 10, 11, 12
        std::vector<qint64> added;
    };
    // In the fourth case 10 and 11 are selected, 10 is unselected and then selected again, which
    // puts it behind 11: {11, 10}.
    const Case cases[] = {
        {"A, B, C", {0, 1, 2}, {10, 11, 12}},
        {"C, then A", {2, 0}, {12, 10}},
        {"a tap again unselects", {1, 1}, {}},
        {"reselected counts from its last selection", {0, 1, 0, 0}, {11, 10}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        owner.added.clear();
        // Made before the box opens and anew for each case, so the fade stands still until the
        // test moves the time.
        ScopedManualClock clock;
        QPointer<SongsSelectorBox> box = open_chooser(songs({10, 11, 12}));
        EXPECT_EQ(box->ok_text(), "Add");
        EXPECT_EQ(box->cancel_text(), "Cancel");
        for (int row : c.taps) tap_row(box, row);
        // Add answers even when nothing is selected: the owner then gets one call with an empty
        // list, not silence.
        press(box->ok_button());
        ASSERT_EQ(owner.added.size(), 1u) << c.what;  // at once, before the fade
        EXPECT_EQ(owner.added[0], c.added) << c.what;
        EXPECT_TRUE(box->is_closing());
        clock.advance(0.25);
        rvx::test::process_events();
        EXPECT_TRUE(box.isNull() || box->is_dismissed()) << c.what;
    }
}

TEST_F(ChooserTest, AnswersOnceWhileItFades) {
    ScopedManualClock clock;
    QPointer<SongsSelectorBox> box = open_chooser(songs({10, 11}));
    tap_row(box, 1);
    press(box->ok_button());
    // At 0.1 seconds the box is still fading; the further 0.2 below take it past the end.
    clock.advance(0.1);
    press(box->ok_button());   // a second press during the fade
    // Called directly, past the buttons, to show that the box itself ignores a second answer.
    box->ok();
    box->cancel();
    EXPECT_EQ(owner.added.size(), 1u);
    clock.advance(0.2);
    // Qt deletes such objects through a queued DeferredDelete event, which is sent here explicitly
    // so that the pointer can be checked at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(owner.added.size(), 1u);
}

TEST_F(ChooserTest, CancelHandsNothingAndAnEmptyLibraryShowsAnEmptyList) {
    ScopedManualClock clock;
    QPointer<SongsSelectorBox> box = open_chooser({});
    EXPECT_TRUE(box->song_selector_box_list()->data().empty());
    press(box->cancel_button());
    // The first answer counts: after Cancel, Add makes no call at all, not even one with an empty
    // list.
    press(box->ok_button());
    clock.advance(0.25);
    EXPECT_TRUE(owner.added.empty());
}
