#pragma once
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/widgets/midi_mapper.h"
#include "appcode/widgets/overlay.h"

class QGridLayout;
class QScrollArea;

namespace rvx {

class Button;
class DragScroll;
class Label;
class LabelFormHeader;
class MainApp;

// The full-window popup that maps the footswitch functions to MIDI notes and controllers: a
// function strip, the grid of the 192 codes 0..191, and capture of the footswitch's next press. It
// edits a working copy of footswitch_settings["midi_mapping"]; "Save" stores the whole settings,
// "Close" drops the copy. A new popup is built for every opening.
class PopupMidiMapping : public Overlay, public MidiCaptureTarget {
    Q_OBJECT
public:
    static inline const QString name = QStringLiteral("Midi Mapping");

    // w_root: the opener (the popup covers its window); title_id: the message id of the header's
    // text, shown in the language of the moment.
    explicit PopupMidiMapping(QWidget* w_root, const QString& title_id = QString());
    ~PopupMidiMapping() override;

    QString title() const { return title_; }
    void set_title(const QString& title);

    // The working mapping: function name -> code or null, in the stored order.
    const Json& selected_notes() const { return selected_notes_; }
    // Code -> the functions stored on it (a null or non-integer code under nullopt), in stored order.
    const std::map<std::optional<long long>, std::vector<std::string>>& selected_notes_reversed() const {
        return selected_notes_reversed_;
    }
    // The code of the cell selected for the current function; nullopt when it has none. Setting a
    // different value moves the current function's mapping (on_selected_note).
    std::optional<long long> selected_note() const { return selected_note_; }
    void set_selected_note(std::optional<long long> code);
    QString current_f() const { return current_f_; }

    QPointer<QWidget> w_root;
    MainApp* app = nullptr;

    // Shows the popup over w_root's window and selects "f_play".
    void open();
    void set_current_function(const QString& f_);
    // Tap handler of the grid's cells.
    void select_note(MidiMapperMatrixButton* instance);
    // A captured message (on the main thread): a note-on or a control change selects its code and
    // ends the capture; any other kind is ignored and the capture goes on.
    void capture_note(const std::shared_ptr<const RytmoMidiMessage>& message) override;
    void mark_button(MidiMapperMatrixButton* button, const QString& f_);
    void unmark_button(MidiMapperMatrixButton* button, const QString& f_);
    void draw_grid();
    // The cell of a code; nullptr for none and for codes without a cell (controllers 64..127).
    MidiMapperMatrixButton* get_button_by_note(std::optional<long long> note) const;
    void update_label();
    void clear_note();
    // Stores the whole footswitch settings with the working mapping and closes. A failed write
    // throws and leaves the popup open and the application's settings as they were.
    void save_mapping();
    // Fades the popup out; nothing is stored. A capture ends as the popup starts to leave.
    void close();

    // Parts, for the owner's tests and pictures.
    const std::vector<MidiMapperFunctionButton*>& function_buttons() const { return function_buttons_; }
    const std::vector<MidiMapperMatrixButton*>& matrix_buttons() const { return matrix_buttons_; }
    QWidget* midi_grid() const { return midi_grid_; }
    QScrollArea* grid_area() const { return grid_area_; }
    LabelFormHeader* header() const { return header_; }
    Label* selected_note_label() const { return selected_note_label_; }
    CaptureMidiButton* capture_button() const { return capture_button_; }
    Button* clear_button() const { return clear_button_; }
    Button* save_button() const { return save_button_; }
    Button* close_button() const { return close_button_; }

protected:
    void about_to_leave() override;

private:
    void on_selected_note();
    // Puts the capture button up: the application's capture flag goes off with it.
    void end_capture();
    std::optional<long long> code_of(const QString& f_) const;

    QString title_;
    Json selected_notes_ = Json::object();
    std::map<std::optional<long long>, std::vector<std::string>> selected_notes_reversed_;
    std::optional<long long> selected_note_ = 0;
    QString current_f_;

    LabelFormHeader* header_ = nullptr;
    std::vector<MidiMapperFunctionButton*> function_buttons_;
    QWidget* midi_grid_ = nullptr;
    QGridLayout* grid_layout_ = nullptr;
    QScrollArea* grid_area_ = nullptr;
    DragScroll* grid_drag_ = nullptr;
    std::vector<MidiMapperMatrixButton*> matrix_buttons_;
    Label* selected_note_label_ = nullptr;
    CaptureMidiButton* capture_button_ = nullptr;
    Button* clear_button_ = nullptr;
    Button* save_button_ = nullptr;
    Button* close_button_ = nullptr;
};

}  // namespace rvx
