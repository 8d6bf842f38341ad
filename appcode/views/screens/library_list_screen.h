#pragma once
#include <QString>
#include <vector>

#include "appcode/forms/popups/openers.h"
#include "appcode/utils/json.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class RVDetailedList;
class ScreenTitle;
class SymbolButton;

// The twin list screens of the library: a header (back, title, add) over a detailed list whose rows'
// view buttons open the editor. The content is built on the first entering (init).
class LibraryListScreen : public RvxScreen, public ElementsShower {
    Q_OBJECT
public:
    // title_id: the title's message id ("Songs", "Playlists"), following the language.
    LibraryListScreen(const QString& name, const QString& title_id, QWidget* parent = nullptr);

    void init() override;
    // Reads the records again and refills the list.
    void show_elements() override;

    RVDetailedList* target_rv = nullptr;
    ScreenTitle* title() const { return title_; }
    SymbolButton* back_button() const { return back_button_; }
    SymbolButton* add_button() const { return add_button_; }

protected:
    // The list rows of the screen's records, in the order shown.
    virtual std::vector<Json> list_rows() const = 0;
    virtual void open_add() = 0;
    virtual void open_edit(const Json& idx) = 0;
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* header_;
    ScreenTitle* title_;
    SymbolButton* back_button_;
    SymbolButton* add_button_;
};

// Registers "screen_song_list" and "screen_playlist_list" with ScreenHelper.
void register_library_screens();

}  // namespace rvx
