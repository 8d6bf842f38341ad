#pragma once
#include <QStringList>
#include <string>

class QRect;
class QWidget;

namespace rvx {

// What every text input tells the on-screen keyboard: no capital letter and no word suggestion of
// its own (names are typed as they are meant); a secret is also hidden and never learnt.
inline constexpr Qt::InputMethodHints TEXT_INPUT_HINTS = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
inline constexpr Qt::InputMethodHints SECRET_INPUT_HINTS = TEXT_INPUT_HINTS | Qt::ImhHiddenText | Qt::ImhSensitiveData;

// Qt 6.4's virtual keyboard deletes its panel windows only when the platform integration goes,
// after the X connection has been closed, and the program crashes on its way out. This releases
// the native windows of the keyboard while the connection is open; call it after the event loop,
// before the QApplication is destroyed. Without the keyboard it does nothing.
void release_input_panel_windows();

// How far the content of area must move up so that keep (the focused input and the line under it,
// where it stands unmoved) ends above the on-screen keyboard's panel; all three in one coordinate
// system. 0 when the panel is empty, lies beside keep or below it. The input's top never leaves
// area: where keep cannot fit above the panel, the input stops at area's top. keep is cut to area
// first, so a line under the last input that area does not hold asks for nothing.
int input_panel_lift(const QRect& area, const QRect& keep, const QRect& panel);

// The keyboard's languages for the program's language lang ("EN", "PL", "DE"): that language's
// layout first, then the other two in the order EN, PL, DE. Another code counts as "EN".
QStringList input_panel_locales(const std::string& lang);

// Makes the on-screen keyboard type in the program's language lang, with the program's other two
// languages in its language choice. In force at once where the keyboard is loaded, else from its
// loading on (at the focus change that loads it). A language the user picks on the keyboard stays
// until the program's language changes. Without Qt's virtual keyboard it does nothing.
void set_input_panel_language(const std::string& lang);

// The first opening of Qt's virtual keyboard loads its QML scene and draws it for the first time
// (about a second on the kiosk; later openings take a tenth of that). Once window has painted its
// first frame, this loads the keyboard and lets it draw once through a window mask of one pixel,
// then hides it again, so the first keyboard a user asks for comes up as fast as the later ones.
// Only an active window's widgets take the focus that loads it: an inactive window is activated
// (as the first touch does without a window manager).
// The focus goes back where it was; an input that takes the focus meanwhile ends the preparation
// and gets its keyboard at once. Nothing happens without Qt's virtual keyboard, or when an input
// already has the focus then (its keyboard is on its way anyway).
void prepare_input_panel_after_first_paint(QWidget* window);

// True while a preparation is under way (between its start and the keyboard's first frame).
bool input_panel_preparing();

}  // namespace rvx
