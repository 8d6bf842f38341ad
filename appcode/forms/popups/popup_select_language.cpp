#include "appcode/forms/popups/popup_select_language.h"

#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"

namespace rvx {

PopupSelectLanguage::PopupSelectLanguage(const QString& title_id, QWidget* parent)
    : SelectionPopup(title_id, 1, parent) {
    setObjectName(QStringLiteral("popup_select_language_form"));
    selector()->setObjectName(QStringLiteral("popup_language_form_selector_layout"));
    if (const MainApp* app = MainApp::get_running_app()) {
        const Json& lang = app->settings.is_object() ? app->settings.value("lang", Json()) : Json();
        if (lang.is_string()) selected_key = QString::fromStdString(lang.get<std::string>());
    }
}

void PopupSelectLanguage::draw_elements() {
    for (const auto& [name, code] : choices) {
        add_to_selector(new SelectRow(QString::fromStdString(name), QString::fromStdString(code),
                                      {.selected = QString::fromStdString(code) == selected_key}));
    }
}

bool PopupSelectLanguage::store_choice() {
    // Stored only once the switch has succeeded: a code whose catalogue cannot be loaded would
    // otherwise end every later start.
    if (MainApp* app = MainApp::get_running_app()) app->_init_translations(selected_key.toStdString());
    SettingQueries().update_settings(Json{{"lang", selected_key.toStdString()}});
    return true;
}

}  // namespace rvx
