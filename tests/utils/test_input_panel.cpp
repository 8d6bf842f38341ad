// How far a popup's content moves for the on-screen keyboard, on the kiosk's 480 x 320 screen and
// on a window away from the screen's corner; the keyboard's languages for the program's.
#include <gtest/gtest.h>

#include <QRect>
#include <QStringList>
#include <utility>

#include "appcode/utils/input_panel.h"

namespace rvx {
namespace {

TEST(InputPanelLift, MovesTheInputAndTheLineUnderItAboveThePanelAndNoFurther) {
    const QRect kiosk(0, 0, 480, 320);
    const QRect keys(0, 170, 480, 150);
    struct Case {
        const char* what;
        QRect area, keep, panel;
        int lift;
    };
    const Case cases[] = {
        {"no panel", kiosk, QRect(10, 158, 95, 72), QRect(), 0},
        {"above the panel already", kiosk, QRect(10, 86, 460, 72), keys, 0},
        {"ending on the panel's top edge", kiosk, QRect(10, 98, 460, 72), keys, 0},
        {"over the panel", kiosk, QRect(10, 158, 95, 72), keys, 60},
        {"beside a narrower panel", kiosk, QRect(10, 158, 95, 72), QRect(200, 170, 280, 150), 0},
        {"partly over a narrower panel", kiosk, QRect(150, 158, 95, 72), QRect(200, 170, 280, 150), 60},
        {"too tall for the room above: the input's top stops at the area's", kiosk, QRect(10, 40, 460, 200), keys, 40},
        {"the line under the last input partly outside the area", kiosk, QRect(10, 260, 460, 72), keys, 150},
        {"a panel over the whole area", kiosk, QRect(10, 100, 460, 72), kiosk, 100},
        {"input outside the area", kiosk, QRect(10, 330, 460, 72), keys, 0},
        {"a window away from the corner", QRect(100, 50, 480, 320), QRect(110, 208, 95, 72),
         QRect(0, 448, 1024, 320), 0},
        {"a window reaching down to the panel", QRect(100, 400, 480, 320), QRect(110, 508, 95, 72),
         QRect(0, 448, 1024, 320), 108},
    };
    for (const Case& c : cases) EXPECT_EQ(input_panel_lift(c.area, c.keep, c.panel), c.lift) << c.what;
}

// The keyboard's languages for the program's: its own layout first, the other two after it.
TEST(InputPanelLocales, ProgramsLanguageFirstThenTheOtherTwo) {
    const std::pair<const char*, QStringList> cases[] = {
        {"EN", {"en_GB", "pl_PL", "de_DE"}},
        {"PL", {"pl_PL", "en_GB", "de_DE"}},
        {"DE", {"de_DE", "en_GB", "pl_PL"}},
        {"pl", {"en_GB", "pl_PL", "de_DE"}},  // codes are upper case: anything else is English
        {"", {"en_GB", "pl_PL", "de_DE"}},
    };
    for (const auto& [lang, locales] : cases)
        EXPECT_EQ(input_panel_locales(lang).join(' ').toStdString(), locales.join(' ').toStdString()) << lang;
}

}  // namespace
}  // namespace rvx
