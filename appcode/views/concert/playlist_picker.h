#pragma once
#include <QPointer>
#include <QString>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/prompt_box.h"

class QWidget;

namespace rvx {

class ConcertTabbedPanelItem;
class PlaylistSelectorBox;
class RVRadioList;

// One built-in playlist of the picker ("all", "covers", "not covers", "favorites"): shows the
// translation of its name (following the language) on a dark grey face with a light outline; its release loads the list
// into the tab and closes the picker.
class TopPlaylistButton : public Button {
    Q_OBJECT
public:
    // w_data: the built-in playlist's list row (name, song_order).
    TopPlaylistButton(Json w_data, ConcertTabbedPanelItem* w_root, PlaylistSelectorBox* root,
                      QWidget* parent = nullptr);

    const Json& w_data() const { return w_data_; }
    // The picker's answer: load, then the fade.
    void select();
    // Hands the song ids to the tab; "favorites" (by its untranslated name) loads with is_fav.
    void load();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Json w_data_;
    QPointer<ConcertTabbedPanelItem> w_root_;
    PlaylistSelectorBox* root_;
};

// The concert tab's playlist picker, over the tab's main layout: the built-in playlists as a row
// of buttons (unless the preference show_dynamic_playlists is off), the stored playlists as a
// radio list, Cancel and Load. Every touch in its area stops at it. It answers once: a built-in
// button, Load (loading the row shown as chosen, if any) or Cancel, then it fades out over 0.2 s
// and goes; close(true) removes it at once.
class PlaylistSelectorBox : public PromptBox {
    Q_OBJECT
public:
    PlaylistSelectorBox(std::vector<Json> top_elements, std::vector<Json> elements, ConcertTabbedPanelItem* w_root,
                        QWidget* parent = nullptr);

    const std::vector<Json>& top_elements() const { return top_elements_; }
    const std::vector<Json>& elements() const { return elements_; }
    // The button texts.
    QString ok_text() const { return ids_.button_ok->text(); }
    QString cancel_text() const { return ids_.button_cancel->text(); }

    // Loads the stored playlist chosen in the list into the tab; nothing when none is chosen.
    void get_selected();
    void ok();
    void cancel();
    // With the fade, or at once when no_animation; closing a closed picker does nothing.
    void close(bool no_animation = false);
    void remove_box();

    struct Ids {
        QWidget* playlist_top_selector_box = nullptr;
        RVRadioList* playlist_selector_box_list = nullptr;
        Button* button_cancel = nullptr;
        Button* button_ok = nullptr;
    };
    const Ids& ids() const { return ids_; }
    const std::vector<TopPlaylistButton*>& top_buttons() const { return top_buttons_; }

private:
    void _populate();
    void _create_top_playlists();

    QPointer<ConcertTabbedPanelItem> w_root_;
    std::vector<Json> top_elements_;
    std::vector<Json> elements_;
    Ids ids_;
    std::vector<TopPlaylistButton*> top_buttons_;
};

}  // namespace rvx
