/*
 * Lets the user assign a footswitch code to each player function, working on a private copy of the
 * stored mapping until Save. A function button chooses whose entry is edited; a grid cell or a
 * captured message then supplies a code through set_selected_note(), and on_selected_note() writes
 * it to the copy and moves the function's strip between cells. The current function, the selected
 * code and the copy must stay in step, so the order of the updates matters. Close drops the copy,
 * while Save stores it first and then hands it to the application.
 */
#include "appcode/forms/popups/popup_midi_mapping.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "appcode/const.h"
#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/titled_popup.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/footswitch/mapping_codes.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/drag_scroll.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// The caption is a message id, marked for translation here and bound to the button later; f_ is
// the key of the function in the mapping.
struct FunctionEntry {
    const char* caption;
    const char* f_;
};
// The first entry has to stay f_play: the constructor shows the first button as pressed, and
// open() makes f_play the current function by name.
const FunctionEntry kFunctions[] = {
    {N_("Play / Pause"), "f_play"},
    {N_("Minus"), "f_minus"},
    {N_("Plus"), "f_plus"},
    {N_("TAP tempo"), "f_tap_tempo"},
};

QScrollArea* scroll_area(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // QScrollArea::setWidget() turns on the content's background fill, so the fill is switched off
    // after that call; done earlier, it would be undone and the popup's own background would be
    // covered.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

}  // namespace

PopupMidiMapping::PopupMidiMapping(QWidget* w_root_, const QString& title_id)
    : Overlay(nullptr), w_root(w_root_), app(MainApp::get_running_app()),
      title_(title_id.isEmpty() ? QString() : Trans::_(title_id)) {
    setObjectName(QStringLiteral("popup_midi_mapping"));
    set_dim_color(QColor::fromRgbF(0.15, 0.15, 0.15, 1));

    auto* column = new QVBoxLayout(this);
    const int pad = static_cast<int>(dp(TitledPopup::PADDING_DP));  // as the other full-window popups
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);

    header_ = new LabelFormHeader(QString(), this);
    header_->setFixedHeight(static_cast<int>(dp(40)));
    header_->set_text(title_);
    column->addWidget(header_);

    auto* body = new QHBoxLayout();
    body->setSpacing(static_cast<int>(dp(8)));
    column->addLayout(body, 1);

    // Left: the function strip over the grid.
    auto* left = new QVBoxLayout();
    left->setSpacing(0);
    // The stretch factors 8 and 2 give the grid side about four fifths of the width: of 1000 free
    // pixels, roughly 800 go here and 200 to the right column.
    body->addLayout(left, 8);

    auto* strip = new QWidget();
    strip->setObjectName(QStringLiteral("footswitch_mapping_functions"));
    auto* strip_row = new QHBoxLayout(strip);
    strip_row->setContentsMargins(0, 0, 0, 0);
    strip_row->setSpacing(0);
    for (const FunctionEntry& entry : kFunctions) {
        const QString f = QString::fromUtf8(entry.f_);
        auto* button = new MidiMapperFunctionButton(f, function_color(entry.f_).value_or(QColor()), strip);
        button->setObjectName(QStringLiteral("function_") + f);
        button->bind_text(QString::fromUtf8(entry.caption));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // f is captured by value because the loop variable is gone by the time the button is
        // released.
        button->bind_release([this, f] { set_current_function(f); });
        strip_row->addWidget(button);
        function_buttons_.push_back(button);
    }
    auto* strip_area = scroll_area(strip, this);
    strip_area->setFixedHeight(static_cast<int>(dp(42)));
    strip_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip_area->horizontalScrollBar()->setFixedHeight(static_cast<int>(dp(8)));
    left->addWidget(strip_area);

    midi_grid_ = new QWidget();
    midi_grid_->setObjectName(QStringLiteral("midi_grid"));
    grid_layout_ = new QGridLayout(midi_grid_);
    grid_layout_->setContentsMargins(0, 0, 0, 0);
    grid_layout_->setSpacing(0);
    grid_layout_->setSizeConstraint(QLayout::SetMinimumSize);
    grid_area_ = scroll_area(midi_grid_, this);
    grid_area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Dragging the cells scrolls the grid; a cell is chosen by a tap (its release), so a drag
    // never changes a mapping.
    grid_drag_ = new DragScroll(grid_area_);
    grid_drag_->watch(midi_grid_);
    left->addWidget(grid_area_, 1);

    // Right: the selected code, capture, clear, save, close.
    auto* right = new QVBoxLayout();
    right->setSpacing(static_cast<int>(dp(4)));
    body->addLayout(right, 2);
    auto* caption = new Label(this);
    caption->setObjectName(QStringLiteral("selected_note_caption"));
    caption->bind_text(QStringLiteral("Selected note"));
    caption->set_text_style({.wrap = true});
    caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // A narrow column (the kiosk, German's "Ausgewählte Note"): smaller type, never a broken word.
    caption->keep_fitted(caption->text_style().font_size, std::round(caption->text_style().font_size * 0.6), 1,
                         Label::FitTo::width);
    right->addWidget(caption);
    selected_note_label_ = new Label(this);
    selected_note_label_->setObjectName(QStringLiteral("selected_note"));
    selected_note_label_->set_text_style({.wrap = true});
    right->addWidget(selected_note_label_, 1);

    capture_button_ = new CaptureMidiButton(this, this);
    connect(capture_button_, &ToggleButton::state_changed, this, [](const QString& state) {
        if (MainApp* running = MainApp::get_running_app())
            running->set_capture_midi_note_for_mapper(state == QLatin1String("down"));
    });
    clear_button_ = new ButtonRed(this);
    clear_button_->bind_text(QStringLiteral("Clear"));
    clear_button_->bind_press([this] { clear_note(); });
    save_button_ = new ButtonGreen(this);
    save_button_->bind_text(QStringLiteral("Save"));
    save_button_->bind_press([this] { save_mapping(); });
    close_button_ = new Button(this);
    close_button_->bind_text(QStringLiteral("Close"));
    close_button_->bind_press([this] { close(); });
    for (Button* b : {static_cast<Button*>(capture_button_), clear_button_, save_button_, close_button_}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        TextStyle style = b->text_style();
        style.wrap = true;
        b->set_text_style(style);
        right->addWidget(b, 1);
    }

    // The working copy of the stored mapping.
    if (app && app->footswitch_settings.is_object()) {
        // The mapping is copied, so edits do not reach the application's settings before Save. If
        // the entry is missing or is not an object, the copy is left as it was initialised.
        auto it = app->footswitch_settings.find("midi_mapping");
        if (it != app->footswitch_settings.end() && it->is_object()) selected_notes_ = *it;
    }
    // Inverts the copy from function to code into code to functions, because several functions may
    // share one code. Functions without a code gather under the empty key, which draw_grid() never
    // looks up. This must come before draw_grid(), which takes the cells' strips from it.
    for (auto it = selected_notes_.begin(); it != selected_notes_.end(); ++it)
        selected_notes_reversed_[mapping_code(*it)].push_back(it.key());

    function_buttons_.front()->set_state(QStringLiteral("down"));
    draw_grid();
}

// The child widgets are still alive in this body, so the capture button can still be released and
// its state handler can tell the application to stop capturing.
PopupMidiMapping::~PopupMidiMapping() { end_capture(); }

void PopupMidiMapping::set_title(const QString& title) {
    title_ = title;
    header_->set_text(title);
}

// Until set_current_function() has run there is no current function, and both a chosen note and
// Clear are ignored.
void PopupMidiMapping::open() {
    Overlay::open(w_root ? w_root->window() : nullptr);
    set_current_function(QStringLiteral("f_play"));
}

// Gives an empty result both for a function with no entry and for one whose entry holds no code,
// such as after Clear.
std::optional<long long> PopupMidiMapping::code_of(const QString& f_) const {
    auto it = selected_notes_.find(f_.toStdString());
    return it == selected_notes_.end() ? std::nullopt : mapping_code(*it);
}

// The function must change before the note. If f_play has 60 and f_minus has 64, switching to
// f_minus selects 64 and on_selected_note() writes 64 back to f_minus; in the opposite order it
// would overwrite f_play. The label is updated separately because on_selected_note() does not run
// when both functions share a code, and returns early when the new one has none.
void PopupMidiMapping::set_current_function(const QString& f_) {
    current_f_ = f_;
    set_selected_note(code_of(f_));
    update_label();
}

// An unchanged code ends here, so tapping the selected cell again does not touch the mapping or
// the strips.
void PopupMidiMapping::set_selected_note(std::optional<long long> code) {
    if (code == selected_note_) return;
    selected_note_ = code;
    on_selected_note();
}

void PopupMidiMapping::select_note(MidiMapperMatrixButton* instance) {
    if (instance && instance->note) set_selected_note(*instance->note);
}

// Moves the current function to the selected code. With f_play going from 60 to 64, the old code
// is read before the entry is overwritten, then the strip leaves cell 60 and appears on cell 64.
// Unmarking comes before marking because both cells are the same when a function is merely
// selected, and the reverse order would remove its strip. A code without a cell is still stored.
void PopupMidiMapping::on_selected_note() {
    if (!selected_note_ || current_f_.isEmpty()) return;
    const std::optional<long long> previous = code_of(current_f_);
    MidiMapperMatrixButton* previous_cell = previous ? get_button_by_note(previous) : nullptr;
    MidiMapperMatrixButton* new_cell = get_button_by_note(selected_note_);
    selected_notes_[current_f_.toStdString()] = *selected_note_;
    update_label();
    if (previous_cell) unmark_button(previous_cell, current_f_);
    if (new_cell) mark_button(new_cell, current_f_);
}

void PopupMidiMapping::capture_note(const std::shared_ptr<const RytmoMidiMessage>& message) {
    // Each message is taken as it was stored, so a pedal's release that follows its press within a
    // frame does not hide the press.
    if (!message) return;
    // A message that yields no code is skipped and capture goes on; the first one that does yield
    // a code ends it, even if that code was already selected.
    const std::optional<int> code = captured_code(*message);
    if (!code) return;
    set_selected_note(*code);
    if (app) app->set_last_captured_midi_message(nullptr);
    end_capture();
}

// Releasing the button is enough: its state handler, connected in the constructor, passes the
// change on to the application.
void PopupMidiMapping::end_capture() {
    if (capture_button_) capture_button_->set_state(QStringLiteral("normal"));
}

// Adds the function's strip at most once; strips of other functions that share the code stay on
// the cell.
void PopupMidiMapping::mark_button(MidiMapperMatrixButton* button, const QString& f_) {
    const std::string f = f_.toStdString();
    const auto& list = button->strip_list();
    if (std::find(list.begin(), list.end(), f) == list.end()) button->append_strip(f);
}

void PopupMidiMapping::unmark_button(MidiMapperMatrixButton* button, const QString& f_) {
    button->remove_strip(f_.toStdString());
}

void PopupMidiMapping::draw_grid() {
    // Taking an item out of the layout deletes neither the item nor its widget, so both are
    // deleted here. The pointers in matrix_buttons_ then dangle, and the list is cleared before
    // new cells are made.
    while (QLayoutItem* item = grid_layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    matrix_buttons_.clear();
    const std::vector<std::optional<int>> places = grid_places();
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
        QWidget* cell = nullptr;
        if (const std::optional<int> code = places[i]) {
            auto* button = new MidiMapperMatrixButton(code_name(*code), *code, midi_grid_);
            auto it = selected_notes_reversed_.find(static_cast<long long>(*code));
            if (it != selected_notes_reversed_.end() && !it->second.empty()) {
                // Strips are appended in the reverse of the order in which the constructor
                // collected the functions.
                std::reverse(it->second.begin(), it->second.end());
                for (const std::string& f : it->second) button->append_strip(f);
            }
            button->bind_release([this, button] { select_note(button); });
            // Fillers are left out of this list, so they do not shift the positions that
            // get_button_by_note() uses.
            matrix_buttons_.push_back(button);
            cell = button;
        } else {
            cell = new MidiMapperMatrixFiller(midi_grid_);
        }
        grid_drag_->watch(cell);
        // Places fill the grid row by row: with 12 columns, place 14 would land in row 1, column
        // 2.
        grid_layout_->addWidget(cell, i / GRID_COLUMNS, i % GRID_COLUMNS);
    }
}

// Uses the code itself as the index into matrix_buttons_. This relies on grid_places() giving the
// codes in ascending order from 0 without gaps, whatever empty places lie between them. With 128
// buttons, 127 finds the last one and 128 gives nullptr, as do negative and empty codes.
MidiMapperMatrixButton* PopupMidiMapping::get_button_by_note(std::optional<long long> note) const {
    if (!note || *note < 0 || *note >= static_cast<long long>(matrix_buttons_.size())) return nullptr;
    return matrix_buttons_[static_cast<size_t>(*note)];
}

// Reads the working copy and not selected_note_, so callers must write the entry before calling
// this.
void PopupMidiMapping::update_label() {
    auto it = selected_notes_.find(current_f_.toStdString());
    selected_note_label_->set_text(it == selected_notes_.end() ? QString() : mapping_caption(*it));
}

void PopupMidiMapping::clear_note() {
    if (!selected_note_ || current_f_.isEmpty()) return;
    // The cell is looked up first because the next step empties selected_note_. That step leaves
    // the mapping alone, as on_selected_note() returns without a note, so the entry is set to null
    // explicitly. Its key remains, and Save stores the function with a null value.
    MidiMapperMatrixButton* previous_cell = get_button_by_note(selected_note_);
    set_selected_note(std::nullopt);
    selected_notes_[current_f_.toStdString()] = nullptr;
    update_label();
    if (previous_cell) unmark_button(previous_cell, current_f_);
}

void PopupMidiMapping::save_mapping() {
    // A further press on Save while the popup is closing stores nothing.
    if (is_closing() || is_dismissed()) return;
    // Starts from a copy of all footswitch settings so that the keys beside midi_mapping survive
    // the write; if there is no settings object, it starts from an empty one.
    Json settings = app && app->footswitch_settings.is_object() ? app->footswitch_settings : Json::object();
    settings["midi_mapping"] = selected_notes_;
    Json update = Json::object();
    update["footswitch_settings"] = settings;
    // Taken over only once stored; a refused write leaves the popup open with its changes.
    if (!SettingQueries().update_settings(update)) {
        if (app) app->show_error(Trans::_("The footswitch mapping could not be saved"));
        return;
    }
    // The drivers read the mapping from here at every message: the next press uses it.
    if (app) app->footswitch_settings = std::move(settings);
    close();
}

void PopupMidiMapping::close() { Overlay::close(); }

void PopupMidiMapping::about_to_leave() {
    // However the popup goes, the footswitch is not left capturing for it.
    end_capture();
}

}  // namespace rvx
