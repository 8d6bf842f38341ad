#pragma once
#include <QString>
#include <vector>

#include "appcode/forms/popups/openers.h"
#include "appcode/utils/json.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class RVDetailedList;
class ScreenHeader;
class ScreenTitle;
class SymbolButton;

// The twin list screens of the library: a header (back, title, add; 0.2 of the height, at most
// 46 dp) over a detailed list whose rows' view buttons open the editor. The content is built on the
// first entering (init).
class LibraryListScreen : public RvxScreen, public ElementsShower {
    Q_OBJECT
public:
    // title_id: the title's message id ("Songs", "Playlists"), following the language.
    LibraryListScreen(const QString& name, const QString& title_id, QWidget* parent = nullptr);

    void init() override;
    // Reads the records again and refills the list.
    void show_elements() override;

    RVDetailedList* target_rv = nullptr;
    ScreenHeader* header() const { return header_; }
    ScreenTitle* title() const;
    SymbolButton* back_button() const;
    SymbolButton* add_button() const { return add_button_; }

protected:
    // The list rows of the screen's records, in the order shown.
    virtual std::vector<Json> list_rows() const = 0;
    virtual void open_add() = 0;
    virtual void open_edit(const Json& idx) = 0;

private:
    ScreenHeader* header_;
    SymbolButton* add_button_;
};

}  // namespace rvx
