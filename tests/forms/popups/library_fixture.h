#pragma once
// The library's screens and popups on a real database file: a running application with its
// palette, a root window holding the screen manager (800 x 360 unless a test resizes it), the
// application's error box over it, the list screens registered, and a manual clock for the fades.
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/record_editor.h"
#include "appcode/utils/clock.h"
#include "appcode/views/screen_helper.h"
#include "appcode/views/screens/library_list_screen.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/prompt_box.h"
#include "forms/popups/popup_driving.h"
#include "queries/db_fixture.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

namespace rvx::test {

// The widget an editor is opened over, and nothing more: what it hears of the editor comes through
// the editor's signals, connected by listen() as the list screens and the concert tab connect them.
class EditorOpener : public QWidget {
public:
    using QWidget::QWidget;
    int reloads = 0;                               // saves and deletes heard
    std::vector<std::pair<qint64, Json>> saved;  // each save's record id and values
    void listen(RecordEditor* editor) {
        QObject::connect(editor, &RecordEditor::saved, this, [this](qint64 id, const Json& values) {
            ++reloads;
            saved.emplace_back(id, values);
        });
        QObject::connect(editor, &RecordEditor::deleted, this, [this] { ++reloads; });
    }
};

class LibraryTest : public DbTest, protected PopupDriving {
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

    // Opens a registered screen and waits for the end of its fade (its init).
    template <typename S>
    S* open_screen(const char* name) {
        EXPECT_TRUE(ScreenHelper::open(name));
        settle(1.0);
        return qobject_cast<S*>(sm->current_screen());
    }
    // A new record editor Editor over w_root, opened and faded in: for the record id of queries
    // (titled edit_title), or for a new record (new_title).
    template <typename Editor, typename Queries>
    Editor* open_record_editor(QWidget* w_root, Queries& queries, std::optional<qint64> id, const char* edit_title,
                               const char* new_title) {
        const Json data = id ? queries.get_by_id(id).as_dict() : Json::object();
        auto* popup = new Editor(w_root, data, id ? edit_title : new_title);
        popup->open();
        settle();
        return popup;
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
