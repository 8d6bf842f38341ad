// Typing on the kiosk as its users do: the real program (database, catalogues, popups) on the
// 480 x 320 screen, the real Qt virtual keyboard under a private X server, taps and long presses
// only. The keyboard is prepared after the first frame as main() does on the kiosk, speaks the
// program's language and follows a switch, and no input capitalises or suggests on its own.
// The keyboard is prepared once per program: the test DuringThePreparation runs in a program of
// its own (kiosk_typing.cmake), every other test in the first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/forms/rows.h"
#include "appcode/main_app_init.h"
#include "appcode/models.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/clickers/modules.h"
#include "appcode/utils/input_panel.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "support/test_support.h"
#include "support/virtual_keyboard.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// The program, started on the kiosk with its language left at Polish. One window for the whole
// program, as the kiosk has (a later window would cover the keyboard's).
class KioskTyping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::platformName() != "xcb") return;
        set_density(1.0);
        modules.emplace(RVX_FAKE_CLICKER_DIR);
        app = std::make_unique<MainApp>();
        install_application_shell(*app);
        app->device = "raspberry";
        app->user_data_dir = sandbox_dir() + "/kiosk";
        QDir().mkpath(app->user_data_dir);
        initialize_connection_to_db(app->user_data_dir);
        SettingQueries settings;
        settings.init_if_empty();
        settings.update_settings(Json{{"lang", "PL"}});
        root = app->build();
        prepare_input_panel_after_first_paint(root);  // as main() does on the kiosk
        root->setGeometry(0, 0, 480, 320);
        root->show();
    }
    static void TearDownTestSuite() {
        if (!app) return;
        app->cleanups_on_exit();
        delete root;
        root = nullptr;
        app.reset();
        modules.reset();
    }
    void SetUp() override {
        if (!root) GTEST_SKIP() << "needs an X server (run through ctest)";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
    }
    void TearDown() override {
        if (!root) return;
        for (Overlay* o : root->findChildren<Overlay*>()) delete o;
        root->setFocus();
        QGuiApplication::inputMethod()->hide();
        wait_until([] { return !keyboard_window(); });
    }

    // Taps input and waits until the keyboard is up for it, unmasked.
    static void tap_for_keyboard(FormLineInput* input) {
        tap(input, input->rect().center());
        ASSERT_TRUE(wait_until([&] { return input->hasFocus() && keyboard_window() && !visible_keys().empty(); }))
            << "no keyboard for " << input->name().toStdString();
        expect_keyboard_unmasked();
    }
    // The keyboard's window shows the keys, masked as the keyboard masks it: to their rectangle.
    static void expect_keyboard_unmasked() {
        QWindow* view = keyboard_window();
        ASSERT_NE(view, nullptr);
        QRect keys = QGuiApplication::inputMethod()->keyboardRectangle().toAlignedRect();
        keys.moveTopLeft(view->mapFromGlobal(keys.topLeft()));
        EXPECT_EQ(view->mask().boundingRect(), keys);
    }
    static void wait_for_preparation() {
        ASSERT_TRUE(wait_until([] { return !input_panel_preparing(); }, 10000)) << "the preparation did not end";
    }
    // The names of the songs stored in the database file, read through a connection of its own.
    static std::vector<QString> stored_song_names() {
        const QString name = "kiosk_typing_reader";
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(app->user_data_dir + "/rytmovex.db");
            EXPECT_TRUE(db.open());
        }
        QSqlQuery q(QSqlDatabase::database(name));
        EXPECT_TRUE(q.exec("SELECT name FROM song"));
        std::vector<QString> names;
        while (q.next()) names.push_back(q.value(0).toString());
        return names;
    }

    static inline std::optional<ScopedModuleFolder> modules;
    static inline std::unique_ptr<MainApp> app;
    static inline QWidget* root = nullptr;
};

// The keyboard's language and its language choice, as text.
std::string keyboard_language() { return keyboard_locale().toStdString(); }
std::string keyboard_choice() { return keyboard_locales().join(' ').toStdString(); }

TEST_F(KioskTyping, KeyboardIsPreparedAfterTheFirstFrameInTheProgramsLanguage) {
    wait_for_preparation();
    QWindow* view = loaded_keyboard_window();
    ASSERT_NE(view, nullptr) << "the keyboard was not loaded after the first frame";
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(QGuiApplication::inputMethod()->isVisible());
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled)) << focus->metaObject()->className();
    EXPECT_EQ(keyboard_language(), "pl_PL");
    EXPECT_EQ(keyboard_choice(), "pl_PL en_GB de_DE");
}

// A tap on an input while the keyboard is being prepared gets it at once, unmasked.
TEST_F(KioskTyping, InputTappedDuringThePreparationGetsItsKeyboard) {
    ASSERT_TRUE(wait_until([] { return input_panel_preparing() && loaded_keyboard_window(); }));
    EXPECT_EQ(loaded_keyboard_window()->mask().boundingRect().size(), QSize(1, 1));  // drawn where nobody sees it
    QPointer<PopupLoginForm> login = open_login_popup("Online account", root);
    login->username_input()->setFocus(Qt::MouseFocusReason);  // what the tap gives first
    EXPECT_FALSE(input_panel_preparing());
    ASSERT_TRUE(wait_until([] { return keyboard_window() && !visible_keys().empty(); }));
    expect_keyboard_unmasked();
    EXPECT_TRUE(login->username_input()->hasFocus());
    QTest::qWait(3500);  // past the preparation's own end: the keyboard stays
    EXPECT_NE(keyboard_window(), nullptr);
    EXPECT_TRUE(login->username_input()->hasFocus());
}

// In each of the program's languages, set as the language popup sets it: the keyboard types in it
// with the other two one press away; a word with its own letters is typed by taps and long
// presses, saved as a song and read back from the database.
TEST_F(KioskTyping, EachLanguagesLettersAreTypedAndStored) {
    wait_for_preparation();
    struct Case {
        const char* lang;
        const char* locales;  // the keyboard's language first
        QString word;
    };
    const Case cases[] = {
        {"PL", "pl_PL en_GB de_DE", QString::fromUtf8("Żółć")},
        {"DE", "de_DE en_GB pl_PL", QString::fromUtf8("Straße")},
        {"EN", "en_GB pl_PL de_DE", QString::fromUtf8("Gig")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        app->_init_translations(c.lang);
        QPointer<PopupSongForm> form = new PopupSongForm(root, Json::object(), "Add song");
        form->open();
        tap_for_keyboard(form->name_input());
        EXPECT_EQ(keyboard_choice(), c.locales);
        EXPECT_EQ(keyboard_language(), std::string(c.locales).substr(0, 5));
        ASSERT_TRUE(type_on_keyboard(c.word));
        EXPECT_TRUE(wait_until([&] { return form->name_input()->text() == c.word; }))
            << form->name_input()->text().toStdString();
        keyboard_screenshot((std::string("kiosk_typing_") + c.lang + ".png").c_str());
        for (FormLineInput* tempo : {static_cast<FormLineInput*>(form->tempo_normal_input()),
                                     static_cast<FormLineInput*>(form->tempo_concert_input())}) {
            tap_for_keyboard(tempo);
            ASSERT_TRUE(type_on_keyboard("120"));
        }
        tap_key(Qt::Key_Return);  // the keyboard goes; the save button is uncovered
        ASSERT_TRUE(wait_until([] { return !keyboard_window(); }));
        Button* save = form->action_row()->save_button();
        tap(save, save->rect().center());
        EXPECT_TRUE(wait_until([&] {
            const std::vector<QString> names = stored_song_names();
            return std::find(names.begin(), names.end(), c.word) != names.end();
        })) << "not stored: " << c.word.toStdString();
        delete form.data();
    }
}

// "drum" typed into any input stays "drum": no capital at the start, no suggestion taken for it;
// the password is also a hidden, sensitive input for the keyboard.
TEST_F(KioskTyping, NoInputCapitalisesOrSuggests) {
    wait_for_preparation();
    app->_init_translations("EN");
    struct Case {
        const char* what;
        std::function<Overlay*()> open;
        std::function<FormLineInput*(Overlay*)> input;
        Qt::InputMethodHints hints;
    };
    const auto login = [] { return open_login_popup("Online account", root); };
    const Case cases[] = {
        {"login user name", login, [](Overlay* o) { return static_cast<PopupLoginForm*>(o)->username_input(); },
         Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
        {"login password", login, [](Overlay* o) { return static_cast<PopupLoginForm*>(o)->password_input(); },
         Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhHiddenText | Qt::ImhSensitiveData},
        {"song name",
         [] {
             auto* form = new PopupSongForm(root, Json::object(), "Add song");
             form->open();
             return static_cast<Overlay*>(form);
         },
         [](Overlay* o) { return static_cast<PopupSongForm*>(o)->name_input(); },
         Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<Overlay> popup = c.open();
        FormLineInput* input = c.input(popup);
        tap_for_keyboard(input);
        EXPECT_EQ(input->inputMethodQuery(Qt::ImHints).toInt(), static_cast<int>(c.hints));
        ASSERT_TRUE(type_on_keyboard("drum"));
        EXPECT_TRUE(wait_until([&] { return input->text() == "drum"; })) << input->text().toStdString();
        tap_key(Qt::Key_Return);
        EXPECT_EQ(input->text(), "drum");
        delete popup.data();
    }
}

}  // namespace
