// The select input on real widgets: its callback only on a real change after construction, the
// drop-down opened and chosen from by touch and mouse, closing without a choice, the kiosk's long
// list, the language, and a select field read by the form operations.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <memory>
#include <stdexcept>
#include <vector>

#include "appcode/forms/drop_down.h"
#include "appcode/forms/inputs.h"
#include "appcode/forms/mixins.h"
#include "forms/shipped_catalogues.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using rvx::test::WidgetTest;

namespace {

// A kiosk-sized window with a trigger near its top; every callback run is recorded with the
// text and value the trigger shows at that moment.
class DropDownTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(480, 320);
    }
    void TearDown() override {
        window.reset();
        WidgetTest::TearDown();
    }

    FormDropDownTrigger* make(const Json& choices, std::optional<FormDropDownTrigger::Initial> initial = std::nullopt,
                              int y = 20) {
        trigger = new FormDropDownTrigger("count_to", choices, std::move(initial),
                                          [this] { calls.push_back({trigger->text(), trigger->value()}); },
                                          window.get());
        trigger->setGeometry(40, y, 300, trigger->height());
        rvx::test::show_and_wait(window.get());
        return trigger;
    }
    FormDropDown* dropdown() const { return trigger->dropdown(); }
    // Taps the trigger, then the row of the option at index (a finger on both).
    void choose(int index) {
        rvx::test::tap(trigger, trigger->rect().center());
        ASSERT_TRUE(dropdown()->is_open());
        FormDropDownList* list = dropdown()->list();
        rvx::test::tap(list->viewport(), list->row_rect(index).center());
    }

    struct Call {
        QString text;
        Json value;
    };
    std::unique_ptr<QWidget> window;
    FormDropDownTrigger* trigger = nullptr;
    std::vector<Call> calls;
};

const Json kChoices = Json{{"1", 1}, {"2", 2}, {"two", 2}, {"3", 3}};

}  // namespace

TEST_F(DropDownTest, CallbackOnlyOnARealChangeAfterConstruction) {
    make(kChoices, FormDropDownTrigger::Initial{"7 (stored)", 7});
    EXPECT_TRUE(trigger->initialized());
    EXPECT_EQ(trigger->text(), "7 (stored)") << "an initial pair that is no choice, shown as it is";
    EXPECT_EQ(trigger->value(), 7);
    EXPECT_TRUE(calls.empty()) << "construction runs no callback";

    struct Step {
        const char* what;
        int option;  // index into kChoices, or -1: set_value(value) by code
        Json value;
        QString text;
        size_t calls;
    };
    const Step steps[] = {
        {"a real change", 0, 1, "1", 1},
        {"the same choice again", 0, 1, "1", 1},
        {"another value", 1, 2, "2", 2},
        {"another label with an equal value", 2, 2, "two", 2},
        {"a value set by code", -1, 3, "two", 3},
        {"the same value by code", -1, 3, "two", 3},
        {"back to the initial value, by a choice that never was one", -1, 7, "two", 4},
    };
    for (const Step& s : steps) {
        if (s.option >= 0) {
            choose(s.option);
            EXPECT_FALSE(dropdown()->is_open()) << s.what << ": the list closes after a choice";
        } else {
            trigger->set_value(s.value);
        }
        EXPECT_EQ(trigger->text(), s.text) << s.what;
        EXPECT_EQ(trigger->value(), s.value) << s.what;
        ASSERT_EQ(calls.size(), s.calls) << s.what;
    }
    // The callback ran after the label changed.
    EXPECT_EQ(calls[0].text, "1");
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[1].text, "2");
}

TEST_F(DropDownTest, WithoutInitialPairEmptyAndNullUntilTheFirstChoice) {
    make(kChoices);
    EXPECT_EQ(trigger->text(), "");
    EXPECT_TRUE(trigger->value().is_null());
    // A mouse works as well as a finger.
    QTest::mouseClick(trigger, Qt::LeftButton);
    ASSERT_TRUE(dropdown()->is_open());
    FormDropDownList* list = dropdown()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->row_rect(3).center());
    EXPECT_EQ(trigger->text(), "3");
    EXPECT_EQ(trigger->value(), 3);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(DropDownTest, ListsTheChoicesInOrderAttachedBelowTheTrigger) {
    make(Json{{"b", "x"}, {"a", "y"}, {"c", nullptr}}, std::nullopt, 20);
    std::vector<QString> labels;
    for (const FormDropDownOption& o : dropdown()->options()) labels.push_back(o.label);
    EXPECT_EQ(labels, (std::vector<QString>{"b", "a", "c"}));
    rvx::test::tap(trigger, trigger->rect().center());
    ASSERT_TRUE(dropdown()->is_open());
    EXPECT_EQ(dropdown()->parentWidget(), window.get()) << "over the window, not inside the trigger";
    EXPECT_EQ(dropdown()->list_geometry(), QRect(40, 56, 300, 3 * 36));
    // A null value is a choice like any other: a change from "x", so the callback runs.
    rvx::test::tap(trigger, trigger->rect().center());  // the open list covers the trigger: closes it
    EXPECT_FALSE(dropdown()->is_open());
    choose(0);
    choose(2);
    EXPECT_TRUE(trigger->value().is_null());
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DropDownTest, ClosingWithoutAChoiceChangesNothing) {
    make(kChoices, FormDropDownTrigger::Initial{"2", 2});
    FormDropDownList* list = dropdown()->list();
    // A finger that goes down on an option and is lifted elsewhere chooses nothing.
    rvx::test::tap(trigger, trigger->rect().center());
    rvx::test::touch_down(list->viewport(), list->row_rect(0).center());
    rvx::test::touch_up(list->viewport(), list->row_rect(2).center());
    EXPECT_TRUE(dropdown()->is_open());
    // A touch outside the list closes it.
    rvx::test::tap(window.get(), {460, 300});
    EXPECT_FALSE(dropdown()->is_open());
    // So does Escape.
    rvx::test::tap(trigger, trigger->rect().center());
    ASSERT_TRUE(dropdown()->is_open());
    QTest::keyClick(dropdown(), Qt::Key_Escape);
    EXPECT_FALSE(dropdown()->is_open());
    EXPECT_EQ(trigger->text(), "2");
    EXPECT_EQ(trigger->value(), 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(DropDownTest, EmptyChoicesOpenAnEmptyList) {
    make(Json::object());
    rvx::test::tap(trigger, trigger->rect().center());
    EXPECT_TRUE(dropdown()->is_open());
    EXPECT_EQ(dropdown()->list_geometry().height(), 0);
    rvx::test::tap(window.get(), {240, 200});
    EXPECT_FALSE(dropdown()->is_open());
    EXPECT_TRUE(trigger->value().is_null());
    EXPECT_TRUE(calls.empty());
}

TEST_F(DropDownTest, ChoicesMustBeADictionary) {
    for (const Json& bad : {Json(), Json::array({"1", "2"}), Json("1")})
        EXPECT_THROW(FormDropDownTrigger("count_to", bad), std::invalid_argument) << bad.dump();
}

// On the kiosk twelve beats do not fit under the trigger: the list takes the roomier side, cut to
// it, and scrolls; an option out of sight at first is chosen after scrolling.
TEST_F(DropDownTest, KioskListOfTwelveIsCutAndScrolls) {
    Json counts = Json::object();
    for (int i = 1; i <= 12; ++i) counts[std::to_string(i)] = i;
    make(counts, FormDropDownTrigger::Initial{"4", 4}, 100);
    rvx::test::tap(trigger, trigger->rect().center());
    ASSERT_TRUE(dropdown()->is_open());
    EXPECT_EQ(dropdown()->list_geometry(), QRect(40, 136, 300, 184));
    FormDropDownList* list = dropdown()->list();
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const QModelIndex last = list->indexAt(list->viewport()->rect().bottomLeft() + QPoint(10, -5));
    ASSERT_EQ(last.row(), 11);
    rvx::test::tap(list->viewport(), list->row_rect(11).center());
    EXPECT_EQ(trigger->text(), "12");
    EXPECT_EQ(trigger->value(), 12);
    // Opened again, the list starts at its top.
    rvx::test::tap(trigger, trigger->rect().center());
    EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

// The options and the chosen label follow the language; an initial text stays as it was given.
TEST_F(DropDownTest, LabelsFollowTheLanguage) {
    rvx::test::ShippedCatalogues catalogues;
    make(Json{{"normal", "normal"}, {"concert", "concert"}}, FormDropDownTrigger::Initial{"normal", "normal"});
    auto* other = new FormDropDownTrigger("mode", Json{{"Close", 0}}, std::nullopt, {}, window.get());
    choose(1);
    EXPECT_EQ(trigger->text(), "concert");

    Trans::switch_language("PL");
    reset_all_labels();
    const QString concert_pl = Trans::_("concert");
    EXPECT_NE(concert_pl, "concert");
    EXPECT_EQ(trigger->text(), concert_pl);
    EXPECT_EQ(dropdown()->options()[0].text(), Trans::_("normal"));
    EXPECT_EQ(other->dropdown()->options()[0].text(), "Zamknij");
    EXPECT_EQ(other->text(), "") << "nothing chosen, nothing shown";

    auto* stored = new FormDropDownTrigger("mode", Json{{"normal", 1}}, FormDropDownTrigger::Initial{"normal", 1}, {},
                                           window.get());
    Trans::switch_language("EN");
    reset_all_labels();
    EXPECT_EQ(trigger->text(), "concert");
    EXPECT_EQ(stored->text(), "normal") << "an initial text is shown as given";
}

// The form operations read the real select input as the "select" kind.
TEST_F(DropDownTest, SelectFieldsInAForm) {
    struct SongLikeForm : PopupFormMixin {};
    make(Json{{"3", 3}, {"4", 4}, {"5", 5}}, FormDropDownTrigger::Initial{"4", 4});
    auto* division = new FormDropDownTrigger("division", Json{{"2t", "3"}, {"8", "8"}}, FormDropDownTrigger::Initial{"4", "4"},
                                             {}, window.get());
    auto* label = new FormDropDownTrigger("label", Json{{"Live", "live"}}, std::nullopt, {}, window.get());
    auto* tempo = new FormNumberInput("tempo_normal", window.get());
    SongLikeForm form;
    form.inputs = {
        {"tempo_normal", {.type = FieldKind::integer, .input = tempo, .required = true}},
        {"count_to", {.type = FieldKind::select, .input = trigger, .required = true, .subtype = "int"}},
        {"division", {.type = FieldKind::select, .input = division, .subtype = "int"}},
        {"label", {.type = FieldKind::select, .input = label, .subtype = "text"}},
    };
    form.data = Json{{"tempo_normal", 120}, {"count_to", 99}, {"division", 8}, {"label", "x"}};
    form.fill_form_with_initial_data();
    EXPECT_EQ(tempo->text(), "120");
    EXPECT_EQ(trigger->value(), 4) << "select fields are not filled";
    EXPECT_TRUE(form.form_have_errors().empty());
    choose(2);
    division->select_value(division->dropdown()->options()[0]);
    EXPECT_EQ(form.clean_form_values().dump(), R"({"tempo_normal":120,"count_to":5,"division":3,"label":""})");
    EXPECT_TRUE(calls.size() == 1u);

    // A required select with nothing chosen has an empty text.
    form.inputs[3].second.required = true;
    EXPECT_EQ(form.form_have_errors(), (Json{{"label", "required"}}));
}

// The open list belongs to the window; it goes with its trigger, and a window closing over an open
// list takes both.
TEST_F(DropDownTest, TheOpenListGoesWithItsTrigger) {
    make(kChoices);
    rvx::test::tap(trigger, trigger->rect().center());
    QPointer<FormDropDown> list = dropdown();
    ASSERT_TRUE(list && list->is_open());
    delete trigger;
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(Overlay::topmost(), nullptr);

    make(kChoices);
    rvx::test::tap(trigger, trigger->rect().center());
    list = dropdown();
    QPointer<FormDropDownTrigger> opener = trigger;
    window.reset();
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(opener.isNull());
}

// Closing the list leaves the focus where it was: it never moves on to a text input of the form,
// which on the kiosk would bring the on-screen keyboard up after every choice.
TEST_F(DropDownTest, ChoosingLeavesTheFocusAlone) {
    make(kChoices);
    auto* name = new FormTextInput("name", window.get());
    name->setGeometry(40, 260, 300, 36);
    name->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (bool by_mouse : {false, true}) {
        trigger->setFocus();
        ASSERT_TRUE(trigger->hasFocus());
        if (by_mouse) {
            QTest::mouseClick(trigger, Qt::LeftButton);
            FormDropDownList* list = dropdown()->list();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->row_rect(1).center());
        } else {
            choose(1);
        }
        EXPECT_FALSE(dropdown()->is_open());
        EXPECT_FALSE(name->hasFocus()) << (by_mouse ? "mouse" : "touch");
        // Closed without a choice, by a click outside.
        QTest::mouseClick(trigger, Qt::LeftButton);
        QTest::mouseClick(dropdown(), Qt::LeftButton, {}, {460, 300});
        EXPECT_FALSE(dropdown()->is_open());
        EXPECT_FALSE(name->hasFocus()) << (by_mouse ? "mouse" : "touch") << ", closed outside";
    }
}
