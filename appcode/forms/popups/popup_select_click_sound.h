#pragma once
#include <QString>

#include "appcode/const.h"
#include "appcode/forms/popups/selection_popup.h"

namespace rvx {

class MainApp;

// The sample set of the click: a row per set, each followed by previews of its strong, accent and
// normal samples. Save stores the chosen set and builds the click engine again; a set the engine
// cannot take leaves the previous engine and the previous choice (the reason is shown, the popup
// stays open).
class PopupSelectClickSound : public SelectionPopup {
    Q_OBJECT
public:
    static inline const Choices choices = ChoicesSampleNameEnum::choices();

    // title_id: the message id of the title.
    explicit PopupSelectClickSound(const QString& title_id, QWidget* parent = nullptr);

    MainApp* app;

protected:
    void draw_elements() override;
    bool store_choice() override;
};

}  // namespace rvx
