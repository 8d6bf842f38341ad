// The kiosk's on-screen keyboard (Qt's virtual keyboard plugin, QT_IM_MODULE=qtvirtualkeyboard) on
// the form inputs: it opens for a focused input, its keys type through the input's filter, the
// number input gets the digits layout, and Enter takes the focus away and closes it. Runs under
// its own X server (see kiosk_keyboard.cmake): the keyboard is a window of its own.
// RVX_SCREENSHOT_DIR=/some/folder writes what the kiosk shows with the keyboard up.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QInputMethod>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include "appcode/forms/inputs.h"
#include "appcode/utils/input_panel.h"
#include "support/test_support.h"
#include "widgets/widget_fixture.h"

using namespace rvx;
using rvx::test::wait_until;

namespace {

// The keyboard's window, while it is shown.
QWindow* keyboard_window() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && QByteArray(w->metaObject()->className()).contains("InputView")) return w;
    return nullptr;
}

// The keyboard is a QML scene; its keys are items with `key` (a Qt::Key), `text` and `displayText`.
std::vector<QObject*> visible_keys() {
    std::vector<QObject*> keys;
    QWindow* view = keyboard_window();
    if (!view) return keys;
    auto* root = view->property("contentItem").value<QObject*>();
    if (!root) return keys;
    for (QObject* o : root->findChildren<QObject*>()) {
        const QByteArray type = o->metaObject()->className();
        if (type.contains("Key") && !type.contains("KeyPanel") && o->property("key").isValid() &&
            o->property("visible").toBool() && o->property("width").toDouble() > 0)
            keys.push_back(o);
    }
    return keys;
}

QObject* visible_key(int key, const QString& display_text = {}) {
    for (QObject* k : visible_keys())
        if (k->property("key").toInt() == key &&
            (display_text.isEmpty() || k->property("displayText").toString() == display_text))
            return k;
    return nullptr;
}

// A finger on the key's centre, in the keyboard window's coordinates (summed up the item parents).
void tap_key(int key, const QString& display_text = {}) {
    QObject* k = visible_key(key, display_text);
    ASSERT_NE(k, nullptr) << "no key " << key << " " << display_text.toStdString();
    QPointF at(k->property("width").toDouble() / 2, k->property("height").toDouble() / 2);
    for (QObject* i = k; i; i = i->property("parent").value<QObject*>())
        at += QPointF(i->property("x").toDouble(), i->property("y").toDouble());
    QWindow* view = keyboard_window();
    QTest::touchEvent(view, rvx::test::touch_device()).press(0, at.toPoint(), view);
    QTest::qWait(30);
    QTest::touchEvent(view, rvx::test::touch_device()).release(0, at.toPoint(), view);
    QTest::qWait(30);
}

void screenshot(const char* name) {
    const QString dir = qEnvironmentVariable("RVX_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(300);  // the key highlight fades
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + name);
}

// As the program does after its event loop: the keyboard's windows go while the X connection is open.
class ReleaseKeyboardAtExit : public ::testing::Environment {
public:
    void TearDown() override { release_input_panel_windows(); }
};
[[maybe_unused]] auto* const release_at_exit = ::testing::AddGlobalTestEnvironment(new ReleaseKeyboardAtExit);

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

    tap_key(Qt::Key_G);  // capital at the start of the field
    tap_key(Qt::Key_I);
    tap_key(Qt::Key_G);
    tap_key(Qt::Key_Space);
    tap_key(Qt::Key_Context1, "&123");  // the symbol layout holds the digits
    tap_key(Qt::Key_1);
    tap_key(Qt::Key_Context1, "ABC");
    EXPECT_TRUE(wait_until([&] { return text->text() == "Gig 1"; })) << text->text().toStdString();
    screenshot("kiosk_keyboard_text.png");

    tap_key(Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return !text->hasFocus(); }));
    EXPECT_TRUE(wait_until([] { return !QGuiApplication::inputMethod()->isVisible() && !keyboard_window(); }));
    EXPECT_EQ(text->text(), "Gig 1");
}

TEST_F(KioskKeyboard, NumberInputGetsTheDigitsLayoutAndItsFilter) {
    number->setFocus();
    ASSERT_TRUE(wait_until([] { return visible_key(Qt::Key_1) != nullptr; }));
    EXPECT_EQ(visible_key(Qt::Key_Q), nullptr);  // no letters
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_0, Qt::Key_5}) tap_key(key);
    EXPECT_TRUE(wait_until([&] { return number->text() == "120"; })) << number->text().toStdString();
    screenshot("kiosk_keyboard_number.png");
}
