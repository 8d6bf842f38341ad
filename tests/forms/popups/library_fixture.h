#pragma once
// The library's screens and popups on a real database file: a running application with its
// palette, a root window holding the screen manager (800 x 360 unless a test resizes it), the
// application's error box over it, the list screens registered, and a manual clock for the fades.
#include <QTest>
#include <memory>

#include "appcode/forms/drop_down.h"
#include "appcode/forms/inputs.h"
#include "appcode/utils/clock.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/prompt_box.h"
#include "queries/db_fixture.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

namespace rvx::test {

class LibraryTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        set_density(1.0);
        set_font_scale(1.0);
        start();
        app->_init_colors();
        root = std::make_unique<QWidget>();
        root->resize(800, 360);
        sm = new ScreenManager(root.get());
        sm->setGeometry(root->rect());
        sm->add_widget(new Screen("hub"));
        sm->set_current("hub");
        app->main_root = root.get();
        app->sm = sm;
        presenter.emplace(*app, [this](const QString&, const QString& message) { shown_errors.push_back(message); });
        LibraryListScreen::register_screen(LibraryList::songs);
        LibraryListScreen::register_screen(LibraryList::playlists);
        show_and_wait(root.get());
    }
    void TearDown() override {
        presenter.reset();
        root.reset();
        DbTest::TearDown();
    }

    // Lets the fades (0.2 s) and the deletions they end in run.
    void settle(double seconds = 0.3) {
        clock.advance(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        process_events();
    }
    // Opens a registered screen and waits for the end of its fade (its init).
    template <typename S>
    S* open_screen(const char* name) {
        EXPECT_TRUE(ScreenHelper::open(name));
        settle(1.0);
        return qobject_cast<S*>(sm->current_screen());
    }
    // A finger on the middle of w.
    static void press(QWidget* w) { tap(w, w->rect().center()); }
    static void type(QLineEdit* input, const QString& text) {
        input->clear();
        QTest::keyClicks(input, text);
    }
    // The option labelled label of a select input, chosen by touch.
    void choose(FormDropDownTrigger* trigger, const QString& label) {
        press(trigger);
        FormDropDown* dropdown = trigger->dropdown();
        ASSERT_TRUE(dropdown->is_open());
        int row = -1;
        for (size_t i = 0; i < dropdown->options().size(); ++i)
            if (dropdown->options()[i].label == label) row = static_cast<int>(i);
        ASSERT_GE(row, 0) << label.toStdString();
        FormDropDownList* list = dropdown->list();
        list->scrollTo(list->record_model()->index(row));
        tap(list->viewport(), list->row_rect(row).center());
        settle();
    }
    // The open prompt box of type T over w (the newest), or nullptr.
    template <typename T>
    static T* open_box(QWidget* w) {
        T* found = nullptr;
        if (!w) return found;
        for (T* box : w->findChildren<T*>())
            if (box->is_open() && !box->is_closing()) found = box;
        return found;
    }
    // The beat dots of a row, in beat order.
    static std::vector<int> dot_strengths(QWidget* row) {
        std::vector<int> out;
        for (FlashingPointLabel* dot : FlashingPointLabel::row_dots(row)) out.push_back(dot->strength());
        return out;
    }

    ScopedManualClock clock;
    std::unique_ptr<QWidget> root;
    ScreenManager* sm = nullptr;
    std::optional<ScopedErrorPresenter> presenter;
    std::vector<QString> shown_errors;
    SongQueries songs;
    PlaylistQueries playlists;
};

}  // namespace rvx::test
