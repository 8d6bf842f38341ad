// Message ids that code translates with Trans::_ but that the message-id table lacks: labels that
// reach Trans::_ through a variable (language names, click-sound sets), so the catalogue tool
// cannot see them at their call, and the texts the screens build in code. Listing them here keeps
// them in the catalogues; an entry whose literal stands at its Trans::_ call may stay.

#include "kivy_translate/kvtranslate.h"

namespace rvx {
namespace {

[[maybe_unused]] const char* const CODE_MESSAGES[] = {
    // Prompt boxes, error boxes, form rows.
    N_("Errors"),
    N_("OK"),
    N_("ok"),
    N_("Log in"),
    N_("Abort"),
    N_("Add"),
    N_("Load"),
    N_("Overwrite?"),
    N_("Delete?"),

    // Songs and playlists.
    N_("Add song"),
    N_("Add playlist"),
    N_("Edit song"),
    N_("Edit playlist"),

    // Footswitch.
    N_("Cannot connect footswitch"),
    N_("Footswitch mapping"),

    // Online account.
    N_("Online account"),
    N_("No network connection"),
    N_("Logged in as"),
    N_("Songs and playlists restored"),
    N_("Cannot restore backup, something went wrong"),
    N_("Backup saved"),

    // Settings: popup titles and the rows they list.
    N_("Set language"),
    N_("Click sound"),
    N_("English"),
    N_("Polski"),
    N_("Deutsch"),
    N_("default"),
    N_("cowbell"),
    N_("wood"),

    // About screen.
    N_("Rytmovex is an extraordinary metronome, designed with professional musicians and stage artists in "
       "mind. It is the ultimate tool aimed at providing reliability and convenience during stage "
       "performances."),
    N_("Its simple user interface makes it easy to use, allowing you to focus on playing music without "
       "unnecessary obstacles. It is available on Android and as a dedicated unit on Raspberry Pi, with "
       "plans for future release on iOS, although it is a costly prospect."),
    N_("Rytmovex is and will always be available for free, enabling a wide audience to enjoy its benefits. "
       "However, if you would like to support further development and maintenance of the application, "
       "there is an option to contribute through purchasing 'coffee'. Your contribution will not only help "
       "maintain the free availability of the application but also increase motivation for further "
       "development."),
    N_("For an even better experience while using Rytmovex, consider getting a footswitch, which is "
       "currently in the prototype phase."),
    N_("Stay up to date with progress and information on the availability of the footswitch by following my "
       "social media or visiting the dedicated 'buy me a coffee' page."),
    N_("Your suggestions and feedback on features are always welcome. Together, we can achieve even greater "
       "success with Rytmovex and meet the needs of even the most demanding musicians."),
};

}  // namespace
}  // namespace rvx
