#include "appcode/forms/popups/popup_select_click_sound.h"

#include <exception>

#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

PopupSelectClickSound::PopupSelectClickSound(const QString& title, QWidget* parent)
    : SelectionPopup(title, 4, parent), app(MainApp::get_running_app()) {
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
        for (int strength : {3, 2, 1}) add_to_selector(new PlaySoundButton(strength, set));
    }
}

void PopupSelectClickSound::save_form() {
    selected_key = selected_value(selected_key);
    try {
        SettingQueries queries;
        Json sound_settings = queries.get_setting("sound_settings");
        const Json previous = sound_settings;
        sound_settings["sample_name"] = selected_key.toStdString();
        queries.update_settings(Json{{"sound_settings", sound_settings}});
        // Shows the reason itself when the new set cannot be built.
        const bool built = !app || app->rebuild_clickers([&queries, &previous] {
            queries.update_settings(Json{{"sound_settings", previous}});
        });
        if (!built) return;
    } catch (const std::exception& e) {
        debug_print(e.what());
        if (app) app->show_error(QString::fromStdString(e.what()));
        return;
    }
    dismiss();
}

}  // namespace rvx
