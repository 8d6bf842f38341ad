/*
 * Fills the record lists, taps, clicks and drags on their viewports, and checks the stored
 * entries, the selection and the scroll offset. Data enters through populate_table(), which picks
 * the needed keys, or through set_data(), which takes whole records; selections come back as
 * record ids. Input goes to the viewport at points computed from the row rectangles, so a list
 * must be shown before it is touched. The scrolling tests add a manual clock for the gesture times
 * and wait for the scroller to rest before reading a final offset.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <stdexcept>

#include "appcode/utils/clock.h"

#include "appcode/widgets/lists.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

// The additional key lets the tests see that populate_table() copies just the keys it knows.
std::vector<Json> records(std::initializer_list<int> ids) { return rvx::test::song_elements(ids, "120 bpm", {{"extra", true}}); }

// A shown list, 400 x 300, inside its own window.
template <typename List>
struct Shown {
    QWidget window;
    List* list;
    Shown() {
        window.resize(400, 300);
        list = new List(&window);
        list->setGeometry(0, 0, 400, 300);
    }
    void show() { rvx::test::show_and_wait(&window); }
    QPoint row_center(int row) const { return list->row_rect(row).center(); }
    // The row must be inside the visible part, since its centre is used as a viewport position.
    void tap_row(int row) { rvx::test::tap(list->viewport(), row_center(row)); }
};

// Wraps plain ints as Json values, the type in which the lists return record ids.
std::vector<Json> ids(std::initializer_list<int> values) { return std::vector<Json>(values.begin(), values.end()); }

}  // namespace

TEST_F(WidgetTest, PopulateTableBuildsEntriesInOrder) {
    RVDetailedList detailed;
    detailed.populate_table(records({7, 9}));
    ASSERT_EQ(detailed.data().size(), 2u);
    // Comparing the dumped string also fixes the key order. The record's "id" is stored as "idx"
    // here, and "extra" is gone.
    EXPECT_EQ(detailed.data()[0].dump(), R"({"idx":7,"name":"song 7","details":"120 bpm"})");
    EXPECT_EQ(detailed.data()[1]["idx"], 9);

    RVSimpleList simple;
    simple.populate_table(records({3}));
    EXPECT_EQ(simple.data()[0].dump(), R"({"idx":3,"name":"song 3"})");

    RVSelectableList selectable;
    selectable.populate_table(records({5}));
    // The selectable list keeps the name "id", unlike the two lists above.
    EXPECT_EQ(selectable.data()[0].dump(), R"({"id":5,"name":"song 5","details":"120 bpm"})");
    // Empty input is valid and clears the old rows.
    selectable.populate_table({});
    EXPECT_TRUE(selectable.data().empty());
    EXPECT_TRUE(selectable.get_selected().empty());
}

// Checks all-or-nothing loading: the defect sits in the second record, so a list that stored rows
// while reading would already have replaced its data when the exception is thrown.
TEST_F(WidgetTest, PopulateTableRefusesARecordWithoutAKeyAndKeepsData) {
    struct Case {
        const char* missing;
        bool simple_needs;
    };
    for (const Case& c : {Case{"id", true}, Case{"name", true}, Case{"details", false}}) {
        std::vector<Json> bad = records({1, 2});
        bad[1].erase(c.missing);
        RVDetailedList detailed;
        detailed.populate_table(records({4}));
        EXPECT_THROW(detailed.populate_table(bad), std::out_of_range) << c.missing;
        EXPECT_EQ(detailed.data()[0]["idx"], 4);
        RVRadioList radio;
        radio.populate_table(records({4}));
        EXPECT_THROW(radio.populate_table(bad), std::out_of_range) << c.missing;
        EXPECT_EQ(radio.data().size(), 1u);
        RVSimpleList simple;
        // The simple list never reads "details", so a record without it loads normally; "id" and
        // "name" are still required.
        if (c.simple_needs) EXPECT_THROW(simple.populate_table(bad), std::out_of_range);
        else EXPECT_NO_THROW(simple.populate_table(bad));
    }
}

TEST_F(WidgetTest, SelectableListKeepsTheOrderOfTouches) {
    Shown<RVSelectableList> s;
    s.list->populate_table(records({10, 11, 12}));  // A, B, C
    s.show();
    s.tap_row(2);
    s.tap_row(0);
    s.tap_row(1);
    // Ids are listed in the order of touching, not in row order: rows 2, 0, 1 give 12, 10, 11.
    EXPECT_EQ(s.list->get_selected(), ids({12, 10, 11}));
    s.tap_row(0);  // A again: unselected, the rest keep their order
    EXPECT_EQ(s.list->get_selected(), ids({12, 11}));
    EXPECT_FALSE(s.list->record_model()->selected(0));
    EXPECT_TRUE(s.list->record_model()->selected(1));
    // Qt's selection model has to agree with the record model, so both are asked.
    EXPECT_TRUE(s.list->selectionModel()->isSelected(s.list->record_model()->index(2)));
    // Below the last row: nothing.
    rvx::test::tap(s.list->viewport(), {200, 290});
    EXPECT_EQ(s.list->get_selected(), ids({12, 11}));
}

TEST_F(WidgetTest, MouseClicksSelectLikeTouches) {
    Shown<RVSelectableList> s;
    s.list->populate_table(records({1, 2}));
    s.show();
    QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.row_center(1));
    QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, s.row_center(0));
    EXPECT_EQ(s.list->get_selected(), ids({2, 1}));
}

TEST_F(WidgetTest, RowThatIsNotSelectableIgnoresTouches) {
    Shown<RVSelectableList> s;
    auto data = records({1, 2});
    // Set on the first record alone; the second has no such key and stays selectable.
    data[0]["selectable"] = false;
    s.list->set_data(data);  // whole records assigned directly
    s.show();
    s.tap_row(0);
    s.tap_row(1);
    EXPECT_EQ(s.list->get_selected(), ids({2}));
}

TEST_F(WidgetTest, RadioListKeepsOneChoice) {
    Shown<RVRadioList> s;
    s.list->set_data(records({20, 21, 22}));
    s.show();
    EXPECT_TRUE(s.list->get_selected().empty());
    s.tap_row(0);
    s.tap_row(1);
    EXPECT_EQ(s.list->get_selected(), ids({21}));
    s.tap_row(1);  // the chosen row again: nothing changes
    EXPECT_EQ(s.list->get_selected(), ids({21}));
    // Just row 1 may be marked; row 0, tapped first, must have lost its mark when row 1 was
    // chosen.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(s.list->record_model()->selected(row), row == 1) << row;
    // selected_nodes() returns row numbers while get_selected() returns ids, hence 1 here and 21
    // above.
    EXPECT_EQ(s.list->selected_nodes(), std::vector<int>{1});
}

TEST_F(WidgetTest, NewDataStartsWithNothingSelected) {
    Shown<RVSelectableList> s;
    s.list->populate_table(records({1, 2}));
    s.show();
    s.tap_row(1);
    // The new data again has a row 1, the row selected before, so a selection kept by row number
    // would be noticed.
    s.list->populate_table(records({3, 4, 5}));
    EXPECT_TRUE(s.list->get_selected().empty());
    EXPECT_FALSE(s.list->record_model()->selected(1));
}

TEST_F(WidgetTest, ViewButtonHandsTheRecordIdOnRelease) {
    Shown<RVDetailedList> s;
    s.list->populate_table(records({7, 9}));
    std::vector<Json> opened;
    s.list->open_handler = [&](const Json& idx) { opened.push_back(idx); };
    s.show();
    // The button is drawn by the row delegate and is no widget of its own, so its place is
    // computed from the row's rectangle.
    const QPoint button = s.list->row_delegate()->view_button_rect(s.list->row_rect(1)).center();
    rvx::test::touch_down(s.list->viewport(), button);
    EXPECT_TRUE(opened.empty());
    rvx::test::touch_up(s.list->viewport(), button);
    // The handler gets the record's id, 9, and not the row number 1.
    EXPECT_EQ(opened, ids({9}));
    // A touch on the row outside its button opens nothing.
    rvx::test::tap(s.list->viewport(), s.list->row_rect(0).topLeft() + QPoint(20, 20));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WidgetTest, RowsHaveTheirFixedHeights) {
    // Comes before the lists are built, so the heights are those for density 2: 120 pixels for a
    // detailed row and 112 for a radio row.
    set_density(2);
    Shown<RVDetailedList> d;
    d.list->populate_table(records({1}));
    Shown<RVRadioList> r;
    r.list->populate_table(records({1}));
    d.show();
    r.show();
    EXPECT_EQ(d.list->row_rect(0).height(), 120);
    EXPECT_EQ(r.list->row_rect(0).height(), 112);
}

namespace {

// Ids start at 0 and equal the row numbers, which lets a test compare a selected id directly with
// the row found under the finger.
std::vector<Json> many_records(int count) {
    std::vector<Json> out;
    for (int id = 0; id < count; ++id)
        out.push_back(Json{{"id", id}, {"name", "song " + std::to_string(id)}, {"details", "120 bpm"}});
    return out;
}

// A shown list of 1,000 rows. Inputs carry times of a manual clock, so a gesture's speed is exact;
// between inputs the event loop runs for a frame or two, since the scroller moves the content on
// its own animation ticks.
template <typename List>
struct LongList : Shown<List> {
    ScopedManualClock clock;
    LongList() {
        this->list->set_data(many_records(1000));
        this->show();
    }
    int offset() const { return this->list->verticalScrollBar()->value(); }
    QScroller* scroller() const { return QScroller::scroller(this->list->viewport()); }
    // A finger from `from` moved by `by` in `steps` steps, `step_seconds` apart (viewport coordinates).
    void finger(QPoint from, QPoint by, int steps, double step_seconds, double hold_before_lift = 0) {
        rvx::test::finger_drag(this->list->viewport(), from, by, steps, clock, step_seconds, hold_before_lift);
    }
    // Follows Qt's convention: a move has no causing button but still lists the left one as held,
    // and a release names the left button but no longer lists it as held. sendEvent() delivers at
    // once, so the effect can be checked right after the call.
    void mouse(QEvent::Type type, QPoint pos) {
        QWidget* v = this->list->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), QPointF(v->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(v, &e);
    }
    // Lets a flick run out (the scroller's own animation).
    bool settle() { return rvx::test::scroller_rests(this->list->viewport(), 10000); }
};

}  // namespace

TEST_F(WidgetTest, FingerDragScrollsALongListAndSelectsNothing) {
    LongList<RVSelectableList> s;
    // Slowly, and held before lifting: the list follows the finger, no flick.
    s.finger({200, 280}, {0, -240}, 24, 0.05, 0.5);
    ASSERT_TRUE(s.settle());
    EXPECT_GT(s.offset(), 150);
    // The content may lag behind the finger, as the start of a drag goes into recognising it, but
    // may not pass the finger's 240 pixels.
    EXPECT_LE(s.offset(), 240);
    EXPECT_TRUE(s.list->get_selected().empty());
    // A tap now selects the row under the finger, in the scrolled list.
    const int row = s.list->indexAt({200, 150}).row();
    EXPECT_GT(row, 2);
    rvx::test::tap(s.list->viewport(), {200, 150});
    EXPECT_EQ(s.list->get_selected(), ids({row}));
}

TEST_F(WidgetTest, QuickFlickScrollsOnAfterTheFingerLeaves) {
    LongList<RVRadioList> s;
    // 40 pixels every 0.01 s make 4000 pixels per second, with no hold before lifting, so the list
    // is still moving when the finger leaves.
    s.finger({200, 280}, {0, -200}, 5, 0.01);
    const int at_lift = s.offset();
    EXPECT_EQ(s.scroller()->state(), QScroller::Scrolling);
    // More than 200 further pixels cannot come from the finger, which has already been lifted.
    EXPECT_TRUE(rvx::test::wait_until([&] { return s.offset() > at_lift + 200; })) << "kinetic scrolling";
    EXPECT_TRUE(s.list->get_selected().empty());

    // A touch that stops the running flick is no tap.
    ASSERT_EQ(s.scroller()->state(), QScroller::Scrolling);
    rvx::test::tap(s.list->viewport(), {200, 150});
    ASSERT_TRUE(s.settle());
    EXPECT_TRUE(s.list->get_selected().empty());
    const int stopped = s.offset();
    // Gives a flick that was merely paused time to go on; the offset must stay where the touch
    // stopped it.
    QTest::qWait(100);
    EXPECT_EQ(s.offset(), stopped);
    rvx::test::tap(s.list->viewport(), {200, 150});  // the next tap selects
    EXPECT_EQ(s.list->get_selected().size(), 1u);
}

TEST_F(WidgetTest, MouseDragScrollsLikeAFinger) {
    LongList<RVSelectableList> s;
    rvx::test::mouse_drag(s.list->viewport(), {200, 280}, {0, -240}, 24, s.clock);
    ASSERT_TRUE(s.settle());
    EXPECT_GT(s.offset(), 150);
    EXPECT_TRUE(s.list->get_selected().empty());
    // A plain click still selects.
    s.mouse(QEvent::MouseButtonPress, {200, 100});
    // Press and release at the same point, without a move between them, count as a click even
    // after the earlier drag.
    s.mouse(QEvent::MouseButtonRelease, {200, 100});
    EXPECT_EQ(s.list->get_selected().size(), 1u);
}

TEST_F(WidgetTest, DragThatStartsOnAViewButtonOpensNothing) {
    LongList<RVDetailedList> s;
    std::vector<Json> opened;
    s.list->open_handler = [&](const Json& idx) { opened.push_back(idx); };
    // Computed before the drag, while row 4 is still at its unscrolled place.
    const QPoint button = s.list->row_delegate()->view_button_rect(s.list->row_rect(4)).center();
    s.finger(button, {0, -150}, 15, 0.05, 0.5);
    ASSERT_TRUE(s.settle());
    // Shows that the drag really scrolled; otherwise an ignored gesture would also leave the
    // handler uncalled.
    EXPECT_GT(s.offset(), 80);
    EXPECT_TRUE(opened.empty());
}
