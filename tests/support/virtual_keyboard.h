// Driving Qt's virtual keyboard as a finger does, on a private X server (virtual_keyboard.cmake).
// The keyboard is a QML scene in a window of its own; its keys are items with `key` (a Qt::Key),
// `text`, `displayText` and `effectiveAlternativeKeys` (what a long press offers).
#pragma once
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

class QWindow;

namespace rvx::test {

// The keyboard's window while it is shown, else nullptr.
QWindow* keyboard_window();
// The keyboard's window, shown or not; nullptr before the keyboard is loaded.
QWindow* loaded_keyboard_window();
// The keys on show, laid out.
std::vector<QObject*> visible_keys();
// The key on show with key code key (and display_text, when given), else nullptr.
QObject* visible_key(int key, const QString& display_text = {});
// A point of an item, in the keyboard window's coordinates.
QPointF in_keyboard_window(QObject* item, QPointF at);
// The top edge of the highest key on the screen.
int keys_top();
// A finger on the key's centre.
void tap_key(int key, const QString& display_text = {});
// A finger held on a key until its alternatives come up, slid to alternative, lifted there.
void long_press_key(QObject* key, QChar alternative);
// Types text by taps: a letter a-z or a digit by its key (shift first for a capital), any other
// character by a long press on the key that offers it. False (with a failure) when a character has no key.
bool type_on_keyboard(const QString& text);

// The keyboard's language (a layout's locale, "pl_PL"), and the languages its language choice
// offers, in order. Empty before the keyboard has been loaded.
QString keyboard_locale();
QStringList keyboard_locales();

// With RVX_SCREENSHOT_DIR set, the screen as a PNG named name there.
void keyboard_screenshot(const char* name);

}  // namespace rvx::test
