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
};

}  // namespace
}  // namespace rvx
