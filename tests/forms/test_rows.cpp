// Selectable rows and action rows on real widgets: the row's text with and without icon, marking
// one row among its siblings, captions in the current language, the host's operations, and the
// delete button of a stored record versus a new one.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QScroller>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "appcode/forms/rows.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/clock.h"
#include "appcode/utils/metrics.h"
#include "forms/shipped_catalogues.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

const QString kMidi = QString(QChar(0x00FF));

struct RecordingHost : ActionWithDeleteRowHost {
    std::optional<long long> idx;
    std::vector<std::string> calls;
    void dismiss() override { calls.push_back("dismiss"); }
    void save_form() override { calls.push_back("save_form"); }
    void delete_me() override { calls.push_back("delete_me"); }
    std::optional<long long> obj_idx() const override { return idx; }
};

}  // namespace

TEST_F(WidgetTest, SelectRowTextWithAndWithoutIcon) {
    struct Case {
        const char* what;
        double density;
        QString icon;
        QString label;
        QString text;   // the markup kept
        QString shown;  // what is laid out
    };
    const QString device = "Stomp\n[color=#666666]Stomp:Stomp MIDI 1 20:0[/color]";
    const Case cases[] = {
        {"icon at density 1.5", 1.5, kMidi, "Stomp",
         "[size=30][font=res/rezizur.otf]" + kMidi + "[/font][/size]   Stomp", kMidi + "   Stomp"},
        {"icon at density 2.625, the fraction dropped", 2.625, kMidi, "Stomp",
         "[size=52][font=res/rezizur.otf]" + kMidi + "[/font][/size]   Stomp", kMidi + "   Stomp"},
        {"device row with icon", 1, kMidi, device,
         "[size=20][font=res/rezizur.otf]" + kMidi + "[/font][/size]   " + device,
         kMidi + "   Stomp\nStomp:Stomp MIDI 1 20:0"},
        {"device row without icon: its tags are drawn, not shown", 1, "", device, device, "Stomp\nStomp:Stomp MIDI 1 20:0"},
        {"plain label", 1, "", "wood", "wood", "wood"},
        {"brackets that are no tags stay", 1, "", "Backup [live]", "Backup [live]", "Backup [live]"},
    };
    for (const Case& c : cases) {
        set_density(c.density);
        SelectRow row(c.label, "v", {.icon = c.icon});
        EXPECT_EQ(row.icon_size(), static_cast<int>(20 * c.density)) << c.what;
        EXPECT_EQ(row.text(), c.text) << c.what;
        EXPECT_EQ(row.shown_text(), c.shown) << c.what;
        EXPECT_TRUE(row.text_style().markup) << c.what;
        EXPECT_EQ(row.height(), static_cast<int>(50 * c.density)) << c.what;
    }
}

// One row marked among the rows of its container; other widgets there and rows elsewhere are left
// alone; the callback runs after the marking, on every tap.
TEST_F(WidgetTest, SelectRowMarksItselfAmongItsSiblings) {
    QWidget window;
    auto* grid = new QWidget(&window);
    auto* column = new QVBoxLayout(grid);
    std::vector<SelectRow*> rows;
    std::vector<std::vector<bool>> seen;  // the marks of the rows at each callback
    int calls = 0;
    for (const char* value : {"default", "cowbell", "wood"}) {
        auto* row = new SelectRow(value, value, {.selected = QString(value) == "wood"}, grid);
        row->callback = [&] {
            ++calls;
            seen.push_back({rows[0]->selected(), rows[1]->selected(), rows[2]->selected()});
        };
        rows.push_back(row);
        column->addWidget(row);
    }
    auto* preview = new Button("play", grid);  // a preview button beside the rows
    preview->setCheckable(true);
    preview->setChecked(true);
    column->addWidget(preview);
    auto* elsewhere = new SelectRow("English", "EN", {.selected = true}, &window);
    elsewhere->move(0, 300);
    window.resize(300, 360);
    grid->resize(300, 250);
    rvx::test::show_and_wait(&window);
    EXPECT_EQ(calls, 0) << "a row made selected runs no callback";

    rvx::test::tap(rows[1], rows[1]->rect().center());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.back(), (std::vector<bool>{false, true, false}));
    rvx::test::tap(rows[1], rows[1]->rect().center());
    EXPECT_EQ(calls, 2) << "a tap on the selected row runs the callback again";
    EXPECT_EQ(seen.back(), (std::vector<bool>{false, true, false}));
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_EQ(seen.back(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(preview->isChecked());
    EXPECT_TRUE(elsewhere->selected()) << "a row of another container";

    // A finger that leaves the row before lifting selects nothing.
    rvx::test::touch_down(rows[2], rows[2]->rect().center());
    rvx::test::touch_up(rows[2], rows[2]->rect().center() + QPoint(0, 200));
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(rows[2]->selected());
}

// A list longer than its height scrolls by finger drag; a drag marks nothing, a tap still marks
// its row, and rows cleared and added again stay draggable.
TEST_F(WidgetTest, SelectRowListScrollsByDragAndOnlyATapMarks) {
    ScopedManualClock clock;
    SelectRowList list(QStringLiteral("rows"));
    int calls = 0;
    auto fill = [&] {
        list.clear_rows();
        for (int i = 0; i < 30; ++i)
            list.add_row(new SelectRow(QString("Device %1").arg(i), QString::number(i), {.callback = [&] { ++calls; }}));
    };
    fill();
    fill();  // a rescan: the new rows are fed to the scroller too
    list.resize(300, 200);
    rvx::test::show_and_wait(&list);
    QTest::qWait(50);  // the rows cleared first are deleted by now
    ASSERT_EQ(list.rows().size(), 30u);
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    SelectRow* row = list.rows().at(2);
    rvx::test::finger_drag(row, row->rect().center(), QPoint(0, -150), 15, clock);
    ASSERT_TRUE(rvx::test::scroller_rests(list.viewport()));
    EXPECT_GT(bar->value(), 100);
    EXPECT_EQ(calls, 0) << "a drag chooses no row";
    for (SelectRow* r : list.rows()) EXPECT_FALSE(r->selected());

    SelectRow* shown = list.rows().at(6);
    rvx::test::tap(shown, shown->rect().center());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(shown->selected());
}

// Rows, captions and the chosen label show the current language and follow a switch.
TEST_F(WidgetTest, RowsFollowTheLanguage) {
    rvx::test::ShippedCatalogues catalogues;
    RecordingHost host;
    SelectRow sound("default", "default");
    SelectRow device("Stomp", "Stomp ||| MIDI ||| Stomp:0", {.icon = kMidi});
    struct Case {
        const char* what;
        ActionRowCaptions captions;
        QString save_en, close_en, save_pl, close_pl;
    };
    const Case cases[] = {
        {"no captions", {}, "Save", "Close", "Zapisz", "Zamknij"},
        {"an empty Save caption", {.save_button_text = ""}, "Save", "Close", "Zapisz", "Zamknij"},
        {"the login's caption", {.save_button_text = "Log in"}, "Log in", "Close", "Zaloguj", "Zamknij"},
        {"both given", {.save_button_text = "Log in", .close_button_text = "Cancel"}, "Log in", "Cancel", "Zaloguj", "Anuluj"},
    };
    std::vector<std::unique_ptr<ActionRow>> action_rows;
    for (const Case& c : cases) {
        action_rows.push_back(std::make_unique<ActionRow>(&host, c.captions));
        action_rows.push_back(std::make_unique<ActionWithDeleteRow>(&host, c.captions));
    }
    for (size_t i = 0; i < action_rows.size(); ++i) {
        const Case& c = cases[i / 2];
        EXPECT_EQ(action_rows[i]->save_button_text(), c.save_en) << c.what;
        EXPECT_EQ(action_rows[i]->close_button_text(), c.close_en) << c.what;
    }
    EXPECT_EQ(sound.text(), "default");

    Trans::switch_language("PL");
    reset_all_labels();
    for (size_t i = 0; i < action_rows.size(); ++i) {
        const Case& c = cases[i / 2];
        EXPECT_EQ(action_rows[i]->save_button_text(), c.save_pl) << c.what;
        EXPECT_EQ(action_rows[i]->close_button_text(), c.close_pl) << c.what;
    }
    EXPECT_EQ(sound.text(), "domyślny");
    EXPECT_TRUE(device.text().endsWith("[/font][/size]   Stomp")) << "a name no catalogue holds stays";
}

TEST_F(WidgetTest, ActionRowButtonsCallTheirPopup) {
    RecordingHost host;
    host.idx = 5;
    QWidget window;
    auto* row = new ActionWithDeleteRow(&host, {}, &window);
    window.resize(600, 100);
    row->setGeometry(0, 0, 600, 100);
    rvx::test::show_and_wait(&window);
    // A third of the width each, anchored to the bottom; the delete button halfway.
    EXPECT_EQ(row->close_button()->geometry(), QRect(0, 58, 200, 42));
    EXPECT_EQ(row->save_button()->geometry(), QRect(400, 58, 200, 42));
    EXPECT_EQ(row->delete_me_button()->geometry(), QRect(279, 58, 42, 42));
    EXPECT_EQ(row->delete_me_button()->objectName(), "delete_me_button");
    EXPECT_EQ(row->delete_me_button()->text(), QString(QChar(0xF1F8)));

    rvx::test::tap(row->close_button(), row->close_button()->rect().center());
    QTest::mouseClick(row->save_button(), Qt::LeftButton);
    rvx::test::tap(row->delete_me_button(), row->delete_me_button()->rect().center());
    EXPECT_EQ(host.calls, (std::vector<std::string>{"dismiss", "save_form", "delete_me"}));
    // Acting on release: a press alone does nothing.
    QTest::mousePress(row->save_button(), Qt::LeftButton);
    EXPECT_EQ(host.calls.size(), 3u);
    QTest::mouseRelease(row->save_button(), Qt::LeftButton);
    EXPECT_EQ(host.calls.size(), 4u);
}

// The delete button is for a stored record: enabled for any id, 0 included, disabled for a new one
// (no id); decided when the row is made.
TEST_F(WidgetTest, DeleteButtonForAStoredRecordOnly) {
    struct Case {
        const char* what;
        std::optional<long long> idx;
        bool enabled;
    };
    const Case cases[] = {{"id 0", 0, true}, {"id 12", 12, true}, {"a new record", std::nullopt, false}};
    for (const Case& c : cases) {
        RecordingHost host;
        host.idx = c.idx;
        QWidget window;
        auto* row = new ActionWithDeleteRow(&host, {}, &window);
        window.resize(300, 42);
        row->setGeometry(0, 0, 300, 42);
        rvx::test::show_and_wait(&window);
        EXPECT_EQ(row->delete_me_button()->isEnabled(), c.enabled) << c.what;
        host.idx = c.idx ? std::nullopt : std::optional<long long>(3);
        EXPECT_EQ(row->delete_me_button()->isEnabled(), c.enabled) << c.what << ": a later id changes nothing";
        rvx::test::tap(row->delete_me_button(), row->delete_me_button()->rect().center());
        EXPECT_EQ(host.calls, c.enabled ? std::vector<std::string>{"delete_me"} : std::vector<std::string>{}) << c.what;
    }
}

TEST_F(WidgetTest, ActionRowNeedsItsPopup) {
    EXPECT_THROW(ActionRow(nullptr), std::invalid_argument);
    EXPECT_THROW(ActionWithDeleteRow(nullptr), std::invalid_argument);
}
