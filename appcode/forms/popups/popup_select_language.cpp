#include "appcode/forms/popups/popup_select_language.h"

#include <exception>
#include <string>

#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "kivy_translate/kvtranslate.h"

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
    MainApp* app = MainApp::get_running_app();
    const std::string previous = Trans::get_current_language();
    // Stored only once the switch has succeeded: a code whose catalogue cannot be loaded would
    // otherwise end every later start.
    if (app) app->_init_translations(selected_key.toStdString());
    bool stored = false;
    std::string reason;  // the engine's, when the write failed rather than was refused
    try {
        stored = SettingQueries().update_settings(Json{{"lang", selected_key.toStdString()}});
    } catch (const std::exception& e) {
        reason = e.what();
    }
    if (stored) return true;
    // A language that cannot be stored is taken back: the screen stays in one language, and the
    // next start is in the one shown.
    if (!reason.empty()) debug_print(reason);
    try {
        if (app) app->_init_translations(previous.empty() ? "EN" : previous);
    } catch (const std::exception& e) {
        debug_print(e.what());
    }
    if (app)
        app->show_error(reason.empty() ? Trans::_("The language could not be saved") : QString::fromStdString(reason));
    return false;
}

}  // namespace rvx
