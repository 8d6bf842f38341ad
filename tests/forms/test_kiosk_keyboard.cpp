// The kiosk's on-screen keyboard (Qt's virtual keyboard plugin, QT_IM_MODULE=qtvirtualkeyboard) on
// the form inputs: it opens for a focused input, its keys type through the input's filter, the
// number input gets the digits layout, and Enter takes the focus away and closes it; a popup form
// moves its content so that the input being typed into stays above the keyboard. Runs under
// its own X server (see kiosk_keyboard.cmake): the keyboard is a window of its own.
// RVX_SCREENSHOT_DIR=/some/folder writes what the kiosk shows with the keyboard up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/popup_login_form.h"
#include "appcode/forms/popups/songs.h"
#include "support/test_support.h"
#include "support/virtual_keyboard.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using namespace rvx::test;

namespace {

// One window for the whole program, as the kiosk has: the keyboard's window, made at its first
// opening, then stays above it (with no window manager a later window would cover it).
class KioskKeyboard : public rvx::test::WidgetTest {
protected:
    static void SetUpTestSuite() {
        if (QGuiApplication::platformName() != "xcb") return;
        window = new QWidget;
        window->setGeometry(0, 0, 480, 320);
        auto* layout = new QVBoxLayout(window);
        text = new FormTextInput("name");
        number = new FormNumberInput("tempo_normal");
        layout->addWidget(text);
        layout->addWidget(number);
        layout->addStretch();
        window->show();
        window->activateWindow();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        if (!window) GTEST_SKIP() << "needs an X server (run through ctest)";
        WidgetTest::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        text->set_text("");
        number->set_text("");
    }
    void TearDown() override {
        if (!window) return;
        window->setFocus();
        QGuiApplication::inputMethod()->hide();
        wait_until([] { return !keyboard_window(); });
        WidgetTest::TearDown();
    }
    static inline QWidget* window = nullptr;
    static inline FormTextInput* text = nullptr;
    static inline FormNumberInput* number = nullptr;
};

}  // namespace

TEST_F(KioskKeyboard, KeysTypeIntoTheFocusedTextInputAndEnterLeavesIt) {
    text->setFocus();  // by code, as a form that opens gives it
    ASSERT_TRUE(wait_until([] { return keyboard_window() && visible_key(Qt::Key_G); }))
        << "the on-screen keyboard did not open (tools/install-deps.sh installs it)";
    const QRect panel = keyboard_window()->geometry();
    EXPECT_EQ(panel.bottom(), 319);

    tap_key(Qt::Key_G);  // no capital of its own at the start of the field
    tap_key(Qt::Key_I);
    tap_key(Qt::Key_G);
    tap_key(Qt::Key_Space);
    tap_key(Qt::Key_Context1, "&123");  // the symbol layout holds the digits
    tap_key(Qt::Key_1);
    tap_key(Qt::Key_Context1, "ABC");
    EXPECT_TRUE(wait_until([&] { return text->text() == "gig 1"; })) << text->text().toStdString();
    keyboard_screenshot("kiosk_keyboard_text.png");

    tap_key(Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return !text->hasFocus(); }));
    EXPECT_TRUE(wait_until([] { return !QGuiApplication::inputMethod()->isVisible() && !keyboard_window(); }));
    EXPECT_EQ(text->text(), "gig 1");
}

TEST_F(KioskKeyboard, NumberInputGetsTheDigitsLayoutAndItsFilter) {
    number->setFocus();
    ASSERT_TRUE(wait_until([] { return visible_key(Qt::Key_1) != nullptr; }));
    EXPECT_EQ(visible_key(Qt::Key_Q), nullptr);  // no letters
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_0, Qt::Key_5}) tap_key(key);
    EXPECT_TRUE(wait_until([&] { return number->text() == "120"; })) << number->text().toStdString();
    keyboard_screenshot("kiosk_keyboard_number.png");
}

namespace {

QRect on_screen(const QWidget* w) { return {w->mapToGlobal(QPoint(0, 0)), w->size()}; }

// A popup form over the kiosk's window and the inputs a finger goes to, in turn; the last one is
// typed into.
struct PopupCase {
    const char* name;
    std::function<rvx::Overlay*(QWidget*)> open;
    std::vector<std::function<FormLineInput*(rvx::Overlay*)>> inputs;
};

rvx::Overlay* open_song_form(QWidget* window) {
    auto* popup = new PopupSongForm(window, Json::object(), "Add song");
    popup->open();
    return popup;
}
FormLineInput* song_name(rvx::Overlay* o) { return static_cast<PopupSongForm*>(o)->name_input(); }
FormLineInput* song_normal(rvx::Overlay* o) { return static_cast<PopupSongForm*>(o)->tempo_normal_input(); }
FormLineInput* song_concert(rvx::Overlay* o) { return static_cast<PopupSongForm*>(o)->tempo_concert_input(); }
rvx::Overlay* open_login(QWidget* window) { return open_login_popup("Log in", window); }
FormLineInput* login_username(rvx::Overlay* o) { return static_cast<PopupLoginForm*>(o)->username_input(); }
FormLineInput* login_password(rvx::Overlay* o) { return static_cast<PopupLoginForm*>(o)->password_input(); }

}  // namespace

// Each input a finger goes to, and the line under it, stands above the keys while the keyboard is
// up (the content moves only as far as that takes); the keys type into it; Enter closes the
// keyboard and the content is back where it was.
TEST_F(KioskKeyboard, PopupFormsKeepTheInputBeingTypedIntoAboveTheKeyboard) {
    const PopupCase cases[] = {
        {"song_normal", open_song_form, {song_normal}},
        {"song_concert", open_song_form, {song_concert}},
        {"song_name_then_normal", open_song_form, {song_name, song_normal}},
        {"login_username_then_password", open_login, {login_username, login_password}},
        {"login_password_then_username", open_login, {login_password, login_username}},
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<rvx::Overlay> popup = c.open(window);
        rvx::test::process_events();
        ASSERT_EQ(on_screen(popup), on_screen(window));
        std::vector<QRect> before;
        for (const auto& input_of : c.inputs) before.push_back(on_screen(input_of(popup)));

        FormLineInput* input = nullptr;
        for (const auto& input_of : c.inputs) {
            input = input_of(popup);
            rvx::test::tap(input, input->rect().center());
            ASSERT_TRUE(wait_until([&] { return input->hasFocus() && keyboard_window() && !visible_keys().empty(); }));
            const auto above_keys = [&] {
                const QRect r = on_screen(input);
                return r.y() >= 0 && r.y() + 2 * r.height() <= keys_top();
            };
            EXPECT_TRUE(wait_until(above_keys))
                << "input at " << on_screen(input).y() << ", keys from " << keys_top() << ", lift " << popup->content_lift();
        }
        const bool digits = qobject_cast<FormNumberInput*>(input) != nullptr;
        for (int key : digits ? std::vector<int>{Qt::Key_1, Qt::Key_2, Qt::Key_0}
                              : std::vector<int>{Qt::Key_G, Qt::Key_I, Qt::Key_G})
            tap_key(key);
        const QString typed = digits ? "120" : "gig";
        EXPECT_TRUE(wait_until([&] { return input->text().compare(typed, Qt::CaseInsensitive) == 0; }))
            << input->text().toStdString();
        keyboard_screenshot((std::string("kiosk_keyboard_") + c.name + ".png").c_str());

        tap_key(Qt::Key_Return);
        EXPECT_TRUE(wait_until([] { return !QGuiApplication::inputMethod()->isVisible() && !keyboard_window(); }));
        EXPECT_TRUE(wait_until([&] { return popup->content_lift() == 0; }));
        for (size_t i = 0; i < c.inputs.size(); ++i) EXPECT_EQ(on_screen(c.inputs[i](popup)), before[i]);
        delete popup.data();
    }
}
