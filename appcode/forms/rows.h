#pragma once
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "appcode/widgets/buttons.h"

class QVBoxLayout;

namespace rvx {

class DragScroll;

// What a SelectRow is made with besides its label and value.
struct SelectRowOptions {
    bool selected = false;
    std::function<void()> callback{};
    QString icon{};  // one glyph of the icon font; empty: no icon
};

// A row of a one-of-many choice (sound sets, languages, MIDI devices, backups): 50 dp high, full
// width, black with a grey 1 px frame, tinted green while selected. It shows its label in the
// current language (Trans::_, the label itself when no catalogue holds it: a device name), after
// its icon when it has one, as markup, so a label's own tags (a device's address in grey on a
// second line) are drawn and never shown as tags. A release makes it the selected row among the
// SelectRows of its parent widget (other widgets there are left alone) and then runs callback,
// also when it was already selected. Nothing runs at construction, not even for a row made selected.
class SelectRow : public Button {
    Q_OBJECT
public:
    static inline const QColor SELECTED_TINT = QColor::fromRgbF(0, 0.9, 0.1, 0.3);
    static inline const QColor FRAME_COLOR = QColor::fromRgbF(0.5, 0.5, 0.5, 1);

    SelectRow(const QString& label, const QString& value, SelectRowOptions options = {}, QWidget* parent = nullptr);

    QString label() const { return label_; }  // the message id
    QString value() const { return value_; }
    void set_value(const QString& value) { value_ = value; }
    QString icon() const { return icon_; }
    void set_icon(const QString& icon);
    int icon_size() const { return icon_size_; }  // 20 dp, the fraction dropped
    bool selected() const { return selected_; }
    void set_selected(bool selected);

    // Unmarks every SelectRow among the parent widget's children, marks this row, runs callback.
    void set_as_selected();
    // Rebuilds the text from the icon and the label in the current language.
    void reset_label() override;

    std::function<void()> callback;

signals:
    void selected_changed(bool selected);

protected:
    void paint_face(QPainter& painter) const override;

private:
    QString label_;
    QString value_;
    QString icon_;
    int icon_size_;
    bool selected_;
};

// The popup an ActionRow belongs to: Close dismisses it, Save runs its save.
class ActionRowHost {
public:
    virtual ~ActionRowHost() = default;
    virtual void dismiss() = 0;
    virtual void save_form() = 0;
};

// The popup of an ActionWithDeleteRow: also deletes the edited record, whose id obj_idx() gives
// (nullopt for a new record, which has nothing to delete).
class ActionWithDeleteRowHost : public ActionRowHost {
public:
    virtual void delete_me() = 0;
    virtual std::optional<long long> obj_idx() const = 0;
};

// Captions of an action row's buttons, as message ids (shown in the current language, following
// it); empty: "Save" and "Close".
struct ActionRowCaptions {
    QString save_button_text{};
    QString close_button_text{};
};

// The bottom row of a form popup, 42 dp high: Close at the left and Save at the right, each a third
// of the row's width, font 14 dp, empty space between. Close's release calls root->dismiss(),
// Save's root->save_form(). root is the popup the row stands in; it must outlive the row.
class ActionRow : public QWidget {
    Q_OBJECT
public:
    // Throws std::invalid_argument without a root.
    explicit ActionRow(ActionRowHost* root, ActionRowCaptions captions = {}, QWidget* parent = nullptr);

    ActionRowHost* w_root() const { return w_root_; }
    // The captions as shown.
    QString save_button_text() const;
    QString close_button_text() const;
    Button* save_button() const { return save_button_; }
    Button* close_button() const { return close_button_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    virtual void place_buttons();

private:
    ActionRowHost* w_root_;
    Button* close_button_;
    Button* save_button_;
};

// ActionRow with a red delete button (the trash glyph, 42 x 42 dp, font 20 dp) halfway between
// Close and Save, whose release calls root->delete_me(). It is enabled when root->obj_idx() holds an
// id (0 included) and disabled for a new record, decided once, at construction.
class ActionWithDeleteRow : public ActionRow {
    Q_OBJECT
public:
    explicit ActionWithDeleteRow(ActionWithDeleteRowHost* root, ActionRowCaptions captions = {},
                                 QWidget* parent = nullptr);

    SymbolButton* delete_me_button() const { return delete_me_button_; }

protected:
    void place_buttons() override;

private:
    SymbolButton* delete_me_button_ = nullptr;
};

// A column of SelectRows on the lists' dark ground (device and backup lists), top-aligned. More rows
// than its height scroll, by finger or left-button drag as the recycled lists do (DragScroll): a
// drag never chooses a row. The rows are children of content(), so a tapped row marks itself among
// them only.
class SelectRowList : public QScrollArea {
    Q_OBJECT
public:
    explicit SelectRowList(const QString& content_name, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    SelectRow* add_row(SelectRow* row);  // at the end; made a child of content()
    void clear_rows();                   // takes every row out and deletes it later
    std::vector<SelectRow*> rows() const;  // top to bottom
    DragScroll* drag() const { return drag_; }

private:
    QWidget* content_;
    QVBoxLayout* rows_layout_;
    DragScroll* drag_;
};

}  // namespace rvx
