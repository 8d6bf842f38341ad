/*
 * Finds the objects of Qt's virtual keyboard at run time and drives them with synthetic touch
 * events. The window is picked out of the top-level windows by class name, the QML items by class
 * name and properties, so the helpers depend on names inside the Qt module. Typing goes from a
 * character to a key, from the key to a point in window coordinates, and from there to press, move
 * and release events, with short waits that let the scene react. Nothing is cached: a lookup
 * searches the windows and the scene again.
 */
#include "support/virtual_keyboard.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVariant>
#include <QWindow>
#include <algorithm>

#include "appcode/utils/input_panel.h"
#include "support/gestures.h"
#include "support/test_support.h"

namespace rvx::test {

namespace {

// As the program does after its event loop: the keyboard's windows go while the X connection is
// open. Registered in every test program that uses these helpers.
class ReleaseKeyboardAtExit : public ::testing::Environment {
public:
    void TearDown() override { release_input_panel_windows(); }
};
// Registered while statics are initialised, before main runs the tests; googletest takes ownership
// of the object, so nothing here deletes it.
[[maybe_unused]] auto* const release_at_exit = ::testing::AddGlobalTestEnvironment(new ReleaseKeyboardAtExit);

// The keyboard's scene, shown or not.
QObject* keyboard_scene() {
    QWindow* view = loaded_keyboard_window();
    return view ? view->property("contentItem").value<QObject*>() : nullptr;
}

// The scene's object of QML type type_prefix ("Keyboard", "AlternativeKeys"), else nullptr.
QObject* scene_object(const QByteArray& type_prefix) {
    QObject* scene = keyboard_scene();
    if (!scene) return nullptr;
    // QML gives such types class names like Keyboard_QMLTYPE_12; the underscore after the prefix
    // keeps Keyboard from matching KeyboardRow.
    for (QObject* o : scene->findChildren<QObject*>())
        if (QByteArray(o->metaObject()->className()).startsWith(type_prefix + "_QMLTYPE")) return o;
    return nullptr;
}

QPointF centre_of(QObject* item) {
    return in_keyboard_window(item, {item->property("width").toDouble() / 2, item->property("height").toDouble() / 2});
}

enum class Finger { down, move, up };

// The sequence object sends its event when it is destroyed at the end of this function. Point id 0
// is used throughout, so that separate calls make up one finger's press, slide and lift.
void touch(QWindow* view, Finger finger, QPointF at) {
    auto sequence = QTest::touchEvent(view, touch_device());
    if (finger == Finger::down) sequence.press(0, at.toPoint(), view);
    else if (finger == Finger::move) sequence.move(0, at.toPoint(), view);
    else sequence.release(0, at.toPoint(), view);
}

}  // namespace

QWindow* loaded_keyboard_window() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (QByteArray(w->metaObject()->className()) == "QtVirtualKeyboard::InputView") return w;
    return nullptr;
}

QWindow* keyboard_window() {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && QByteArray(w->metaObject()->className()).contains("InputView")) return w;
    return nullptr;
}

std::vector<QObject*> visible_keys() {
    std::vector<QObject*> keys;
    QWindow* view = keyboard_window();
    if (!view) return keys;
    auto* root = view->property("contentItem").value<QObject*>();
    if (!root) return keys;
    for (QObject* o : root->findChildren<QObject*>()) {
        const QByteArray type = o->metaObject()->className();
        // An item without width has no place a finger could hit. KeyPanel types are left out
        // although their names contain Key too.
        if (type.contains("Key") && !type.contains("KeyPanel") && o->property("key").isValid() &&
            o->property("visible").toBool() && o->property("width").toDouble() > 0)
            keys.push_back(o);
    }
    return keys;
}

QObject* visible_key(int key, const QString& display_text) {
    for (QObject* k : visible_keys())
        if (k->property("key").toInt() == key &&
            (display_text.isEmpty() || k->property("displayText").toString() == display_text))
            return k;
    return nullptr;
}

QPointF in_keyboard_window(QObject* item, QPointF at) {
    // Adds up the offsets of the item and its ancestors, leaving scale and rotation out: the point
    // (10, 10) in an item at (5, 2) inside a row at (0, 40) becomes (15, 52).
    for (QObject* i = item; i; i = i->property("parent").value<QObject*>())
        at += QPointF(i->property("x").toDouble(), i->property("y").toDouble());
    return at;
}

int keys_top() {
    double top = 1e9;
    for (QObject* k : visible_keys()) top = std::min(top, in_keyboard_window(k, {}).y());
    QWindow* view = keyboard_window();
    return view ? view->mapToGlobal(QPoint(0, static_cast<int>(top))).y() : 0;
}

void tap_key(int key, const QString& display_text) {
    QObject* k = visible_key(key, display_text);
    // A fatal assertion leaves this function alone; the calling test runs on unless it checks for
    // failures itself.
    ASSERT_NE(k, nullptr) << "no key " << key << " " << display_text.toStdString();
    QWindow* view = keyboard_window();
    const QPointF at = centre_of(k);
    touch(view, Finger::down, at);
    QTest::qWait(30);
    touch(view, Finger::up, at);
    QTest::qWait(30);
}

void long_press_key(QObject* key, QChar alternative) {
    QWindow* view = keyboard_window();
    ASSERT_NE(view, nullptr);
    const QString offered = key->property("effectiveAlternativeKeys").toString();
    const qsizetype index = offered.indexOf(alternative);
    ASSERT_GE(index, 0) << "the key offers " << offered.toStdString();
    const QPointF at = centre_of(key);
    touch(view, Finger::down, at);
    QObject* alternatives = scene_object("AlternativeKeys");
    ASSERT_NE(alternatives, nullptr);
    ASSERT_TRUE(wait_until([&] { return alternatives->property("active").toBool(); }))
        << "no alternatives came up for " << key->property("text").toString().toStdString();
    auto* list = alternatives->property("listView").value<QObject*>();
    ASSERT_NE(list, nullptr);
    // The alternatives share the list's width equally: with 4 on offer in a list 200 wide a cell
    // takes 50, so index 2 is aimed at x = 125, the middle of its cell.
    const double item_width = list->property("width").toDouble() / static_cast<double>(offered.size());
    const QPointF to = in_keyboard_window(list, {(static_cast<double>(index) + 0.5) * item_width,
                                                 list->property("height").toDouble() / 2});
    // Goes halfway first, already at the list's height, so that the slide arrives as movement
    // rather than one jump.
    touch(view, Finger::move, {(at.x() + to.x()) / 2, to.y()});
    QTest::qWait(30);
    touch(view, Finger::move, to);
    QTest::qWait(30);
    touch(view, Finger::up, to);
    QTest::qWait(30);
}

// For "Ab1" this taps Shift, A, B and 1. A tap that fails is recorded by googletest but does not
// change the return value, which turns false only when no key offers a character.
bool type_on_keyboard(const QString& text) {
    for (const QChar c : text) {
        const QChar lower = c.toLower();
        if (c != lower) tap_key(Qt::Key_Shift);
        if ((lower >= u'a' && lower <= u'z') || (lower >= u'0' && lower <= u'9')) {
            tap_key(lower.toUpper().unicode());  // Qt::Key_A … Qt::Key_Z, Qt::Key_0 … Qt::Key_9
            continue;
        }
        QObject* offering = nullptr;
        // There is no break: when several keys offer the character, the last one found is pressed.
        for (QObject* k : visible_keys())
            if (k->property("effectiveAlternativeKeys").toString().contains(lower)) offering = k;
        if (!offering) {
            ADD_FAILURE() << "no key offers " << QString(c).toStdString();
            return false;
        }
        long_press_key(offering, lower);
    }
    return true;
}

QString keyboard_locale() {
    QObject* keyboard = scene_object("Keyboard");
    return keyboard ? keyboard->property("locale").toString() : QString();
}

QStringList keyboard_locales() {
    QObject* keyboard = scene_object("Keyboard");
    QVariant locales;
    if (!keyboard || !QMetaObject::invokeMethod(keyboard, "listLocales", Q_RETURN_ARG(QVariant, locales),
                                                Q_ARG(QVariant, false), Q_ARG(QVariant, true)))
        return {};
    return locales.toStringList();
}

void keyboard_screenshot(const char* name) {
    const QString dir = qEnvironmentVariable("RVX_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(300);  // the key highlight fades
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + name);
}

}  // namespace rvx::test
