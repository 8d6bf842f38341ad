/*
 * Offers the click's sample sets with the stored one preselected, and puts a new choice into
 * effect. The base class calls draw_elements() when the popup opens and store_choice() on saving;
 * both work from selected_key, which the constructor takes from the application's audio
 * preferences if a string is there.
 */
#include "appcode/forms/popups/popup_select_click_sound.h"

#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

PopupSelectClickSound::PopupSelectClickSound(const QString& title_id, QWidget* parent)
    : SelectionPopup(title_id, 4, parent), app(MainApp::get_running_app()) {
    setObjectName(QStringLiteral("popup_select_click_sound_form"));
    selector()->setObjectName(QStringLiteral("popup_click_sound_form_selector_layout"));
    if (app && app->audio_preferences.is_object()) {
        const Json& name = app->audio_preferences.value("sample_name", Json());
        if (name.is_string()) selected_key = QString::fromStdString(name.get<std::string>());
    }
}

void PopupSelectClickSound::draw_elements() {
    for (const auto& [value, member] : choices) {
        const QString set = QString::fromStdString(value);
        add_to_selector(new SelectRow(set, set, {.selected = set == selected_key}));
        // One row and three previews fill the four columns asked for in the constructor, so every
        // set starts a new line.
        for (int strength : {3, 2, 1}) add_to_selector(new PlaySoundButton(strength, set));
    }
}

bool PopupSelectClickSound::store_choice() {
    SettingQueries queries;
    Json sound_settings = queries.get_setting("sound_settings");
    const Json previous = sound_settings;
    sound_settings["sample_name"] = selected_key.toStdString();
    // Stored before the rebuild; the callback writes the earlier settings back, and it borrows
    // locals, so it is valid only during this call.
    queries.update_settings(Json{{"sound_settings", sound_settings}});
    // Shows the reason itself when the new set cannot be built.
    return !app || app->rebuild_clickers([&queries, &previous] {
        queries.update_settings(Json{{"sound_settings", previous}});
    });
}

}  // namespace rvx
