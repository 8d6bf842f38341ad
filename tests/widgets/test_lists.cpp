#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "appcode/widgets/lists.h"
#include "support/test_support.h"
#include "widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

std::vector<Json> records(std::initializer_list<int> ids) {
    std::vector<Json> out;
    for (int id : ids)
        out.push_back(Json{{"id", id}, {"name", "song " + std::to_string(id)}, {"details", "120 bpm"}, {"extra", true}});
    return out;
}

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
    void tap_row(int row) { rvx::test::tap(list->viewport(), row_center(row)); }
};

std::vector<Json> ids(std::initializer_list<int> values) { return std::vector<Json>(values.begin(), values.end()); }

}  // namespace

TEST_F(WidgetTest, PopulateTableBuildsEntriesInOrder) {
    RVDetailedList detailed;
    detailed.populate_table(records({7, 9}));
    ASSERT_EQ(detailed.data().size(), 2u);
    EXPECT_EQ(detailed.data()[0].dump(), R"({"idx":7,"name":"song 7","details":"120 bpm"})");
    EXPECT_EQ(detailed.data()[1]["idx"], 9);

    RVSimpleList simple;
    simple.populate_table(records({3}));
    EXPECT_EQ(simple.data()[0].dump(), R"({"idx":3,"name":"song 3"})");

    RVSelectableList selectable;
    selectable.populate_table(records({5}));
    EXPECT_EQ(selectable.data()[0].dump(), R"({"id":5,"name":"song 5","details":"120 bpm"})");
    selectable.populate_table({});
    EXPECT_TRUE(selectable.data().empty());
    EXPECT_TRUE(selectable.get_selected().empty());
}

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
    EXPECT_EQ(s.list->get_selected(), ids({12, 10, 11}));
    s.tap_row(0);  // A again: unselected, the rest keep their order
    EXPECT_EQ(s.list->get_selected(), ids({12, 11}));
    EXPECT_FALSE(s.list->record_model()->selected(0));
    EXPECT_TRUE(s.list->record_model()->selected(1));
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
    for (int row = 0; row < 3; ++row) EXPECT_EQ(s.list->record_model()->selected(row), row == 1) << row;
    EXPECT_EQ(s.list->selected_nodes(), std::vector<int>{1});
}

TEST_F(WidgetTest, NewDataStartsWithNothingSelected) {
    Shown<RVSelectableList> s;
    s.list->populate_table(records({1, 2}));
    s.show();
    s.tap_row(1);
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
    const QPoint button = s.list->row_delegate()->view_button_rect(s.list->row_rect(1)).center();
    rvx::test::touch_down(s.list->viewport(), button);
    EXPECT_TRUE(opened.empty());
    rvx::test::touch_up(s.list->viewport(), button);
    EXPECT_EQ(opened, ids({9}));
    // A touch on the row outside its button opens nothing.
    rvx::test::tap(s.list->viewport(), s.list->row_rect(0).topLeft() + QPoint(20, 20));
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WidgetTest, RowsHaveTheirFixedHeights) {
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
