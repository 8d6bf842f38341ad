#pragma once
#include <QString>

#include "appcode/const.h"
#include "appcode/forms/popups/selection_popup.h"

namespace rvx {

// The language of the user interface: a row per language (its own name). Save switches the
// language and then stores its code as the setting "lang"; a switch that fails (a missing or
// damaged catalogue) changes and stores nothing, shows the reason and leaves the popup open. A code
// that cannot be stored (a write refused or failing) switches back to the previous language, then
// shows the reason and leaves the popup open.
class PopupSelectLanguage : public SelectionPopup {
    Q_OBJECT
public:
    static inline const Choices choices = ChoicesLanguageEnum::choices();

    // title_id: the message id of the title.
    explicit PopupSelectLanguage(const QString& title_id, QWidget* parent = nullptr);

protected:
    void draw_elements() override;
    bool store_choice() override;
};

}  // namespace rvx
