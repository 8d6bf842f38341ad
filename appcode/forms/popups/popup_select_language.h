#pragma once
#include <QString>

#include "appcode/const.h"
#include "appcode/forms/popups/selection_popup.h"

namespace rvx {

class MainApp;

// The language of the user interface: a row per language (its own name). Save switches the
// language and then stores its code as the setting "lang"; a switch that fails (a missing or
// damaged catalogue) changes and stores nothing, shows the reason and leaves the popup open. A code
// that cannot be stored (a write refused or failing) switches back to the previous language, then
// shows the reason and leaves the popup open.
class PopupSelectLanguage : public SelectionPopup {
    Q_OBJECT
public:
    static inline const Choices choices = ChoicesLanguageEnum::choices();

    explicit PopupSelectLanguage(const QString& title, QWidget* parent = nullptr);

    QString selected_key;

    void save_form() override;

protected:
    void draw_elements() override;
};

}  // namespace rvx
