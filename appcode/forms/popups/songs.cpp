/*
 * Builds the song editor and its quick variant, and tells the record editor how a song is found,
 * stored, refused and removed. The constructor lays out captions and plain inputs; draw_form then
 * adds the drop-downs, the action row and the input table. The click pattern lives in
 * clicks_params_: a new count-to resizes it, a changed dot replaces one entry, and both end in
 * on_clicks_params, which redraws the dots. No input in the table holds the pattern, so add_values
 * puts it among the saved values.
 */
#include "appcode/forms/popups/songs.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "appcode/const.h"
#include "appcode/forms/drop_down.h"
#include "appcode/forms/inputs.h"
#include "appcode/forms/popups/song_pattern.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// The label is the key, so a label that occurred twice would keep its last value.
Json choices_object(const IntChoices& choices) {
    Json out = Json::object();
    for (const auto& [label, value] : choices) out[label] = value;
    return out;
}

// A caption over its input, the column of a form row. It is at least min_width wide and never
// narrower than its caption on one line, in whatever language the caption is shown.
class FieldBox : public QWidget {
public:
    FieldBox(const char* caption_id, bool required, int min_width) : min_width_(min_width) {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        caption = new FormLabel(QString(), this);
        caption->bind_text(QString::fromUtf8(caption_id));
        if (required) caption->set_required(true);
        column->addWidget(caption);
    }
    // The width is measured at each call instead of being stored, so it follows a caption whose
    // language has changed.
    QSize sizeHint() const override { return {width_needed(), QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {width_needed(), QWidget::minimumSizeHint().height()}; }

    QVBoxLayout* column;
    FormLabel* caption;

private:
    // Measures with the font of the label's own text style. With 1 dp as one pixel and a minimum
    // of 95, a caption 90 wide gives 95 and one 100 wide gives 104.
    int width_needed() const {
        const QFontMetrics metrics(caption->text_style().font(caption->font()));
        return std::max(min_width_, metrics.horizontalAdvance(caption->shown_text()) + static_cast<int>(dp(4)));
    }
    int min_width_;
};

// A row of the form: full width, 72 dp high.
QHBoxLayout* form_row(QVBoxLayout* form, int spacing_dp, const char* name) {
    auto* row_widget = new QWidget;
    row_widget->setObjectName(QString::fromUtf8(name));
    row_widget->setFixedHeight(static_cast<int>(dp(72)));
    auto* row = new QHBoxLayout(row_widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(dp(spacing_dp)));
    // Adding it to the layout gives the parentless row widget to the form, which then owns it.
    form->addWidget(row_widget);
    return row;
}

}  // namespace

// The song's part of the generic record editor. The messages are ids, translated only when shown,
// as open_for does with gone. The functions capture nothing and work through the class's static
// query objects, which lets the whole table be a constant.
constexpr RecordKind PopupSongForm::kind{
    .name = "song",
    .cannot_save = N_("Cannot add song"),
    .cannot_delete = N_("Cannot delete song"),
    .gone = N_("The song no longer exists"),
    .id_named = [](const QString& name) {
        const std::optional<Song> found = song_queries.get_song_by_name(name);
        return found ? found->id : std::nullopt;
    },
    .create = [](const Json& values) { return song_queries.create_song(values).id; },
    .update = [](std::optional<qint64> target, const Json& values) {
        // When update_song returns no song, the result is nullopt instead of an id.
        const std::optional<Song> song = song_queries.update_song(target, values);
        return song ? song->id : std::nullopt;
    },
    // A song still in a playlist stays: the error box names the playlists.
    .refusal = [](std::optional<qint64> id) {
        // A missing id throws, because a null result would mean that nothing stands in the way of
        // the deletion.
        if (!id) throw DoesNotExist(song_queries.model().class_name);
        const std::vector<QString> used = playlist_queries.is_song_used_in_any_playlist(*id);
        if (used.empty()) return Json();
        Json names = Json::array();
        for (const QString& name : used) names.push_back(name.toStdString());
        // For a song in playlists A and B this is an object with the one key "song is used in" and
        // the list ["A", "B"].
        return Json{{"song is used in", names}};
    },
    .remove = [](std::optional<qint64> id) { song_queries.remove_song_by_id(id); },
};

PopupSongForm::PopupSongForm(QWidget* w_root, const Json& data, const QString& title_id)
    : RecordEditor(w_root, data, title_id, kind) {
    setObjectName(QStringLiteral("popup_song_form"));
    // Runs here because draw_form needs form_layout_ and the two drop-down columns to exist
    // already.
    build_layout();
}

// Leaves the count-to and division columns with a caption only; draw_form puts the drop-downs
// under them. The inputs made here get their place in the table later, in assign_all_inputs.
void PopupSongForm::build_layout() {
    QVBoxLayout* outer = column();
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("popup_song_form_layout"));
    form_layout_ = new QVBoxLayout(form);
    form_layout_->setContentsMargins(0, 0, 0, 0);
    form_layout_->setSpacing(0);
    outer->addWidget(form, 1);

    QHBoxLayout* row1 = form_row(form_layout_, 25, "popup_song_form_row_name");
    auto* name_box = new FieldBox("name", true, 0);
    name_input_ = new FormTextInput(QStringLiteral("song_name"));
    name_input_->setObjectName(QStringLiteral("form_input__songs__name"));
    name_box->column->addWidget(name_input_);
    // The stretches 9 and 1 share out the width, yet neither box goes below the width its caption
    // needs.
    row1->addWidget(name_box, 9);
    auto* cover_box = new FieldBox("cover", false, static_cast<int>(dp(36)));
    cover_input_ = new FormCheckboxInput;
    cover_input_->set_name(QStringLiteral("is_cover"));
    cover_input_->setObjectName(QStringLiteral("form_input__songs__cover"));
    cover_box->column->addWidget(cover_input_);
    row1->addWidget(cover_box, 1);

    // Four boxes of 95 dp, wider where a caption needs it.
    QHBoxLayout* row2 = form_row(form_layout_, 15, "popup_song_form_row_numbers");
    const int box_width = static_cast<int>(dp(95));
    // The Fixed policy holds each box at its size hint, which FieldBox computes from box_width and
    // the caption. The stretch at the end of the row takes the remaining width, so the boxes stay
    // together at the left.
    const auto fixed_box = [&](const char* caption_id, const char* name) {
        auto* box = new FieldBox(caption_id, true, box_width);
        box->setObjectName(QString::fromUtf8(name));
        box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row2->addWidget(box);
        return box;
    };
    tempo_normal_input_ = new FormNumberInput(QStringLiteral("tempo_normal"));
    tempo_normal_input_->setObjectName(QStringLiteral("form_input__songs__tempo_normal"));
    fixed_box("normal", "tempo_normal_parent")->column->addWidget(tempo_normal_input_);
    tempo_concert_input_ = new FormNumberInput(QStringLiteral("tempo_concert"));
    tempo_concert_input_->setObjectName(QStringLiteral("form_input__songs__tempo_concert"));
    fixed_box("concert", "tempo_concert_parent")->column->addWidget(tempo_concert_input_);
    count_to_parent_ = fixed_box("count to", "count_to_selector_parent")->column;
    division_parent_ = fixed_box("division", "division_selector_parent")->column;
    row2->addStretch(1);

    // The dots get this editor as their ClicksParamsHandler, so a change on them comes back
    // through set_clicks_params_item.
    flashing_points_ = new BeatDotRow(this, form);
    flashing_points_->setObjectName(QStringLiteral("layout_edit_song_flashing_points"));
    flashing_points_->setFixedHeight(static_cast<int>(dp(72)));
    form_layout_->addWidget(flashing_points_);
    // Must stay the last item: draw_form inserts the action row just before it.
    form_layout_->addStretch(1);
}

// ActionWithDeleteRow asks for obj_idx() while it is being made, so the record's id must be
// settled before this is called.
ActionRow* PopupSongForm::make_action_row() { return new ActionWithDeleteRow(this); }

// The order matters: the drop-downs come before assign_all_inputs, which copies their pointers,
// and the pattern comes last, fitted to the count that the drop-down shows.
void PopupSongForm::draw_form() {
    // The same count feeds the drop-down and the pattern. A stored 40 is shown as 12 and gets
    // twelve dots.
    const auto [count_text, count] = initial_count_to(data);
    count_to_selector_ = new FormDropDownTrigger(
        QStringLiteral("count_to_selector_input"), choices_object(MetronomeConst::get_choices_count_to()),
        FormDropDownTrigger::Initial{QString::fromStdString(count_text), Json(count)}, [this] { count_to_changed_callback(); });
    count_to_selector_->setObjectName(QStringLiteral("count_to_selector"));
    count_to_parent_->addWidget(count_to_selector_);

    const auto [division_text, division] = initial_division(data);
    division_selector_ = new FormDropDownTrigger(
        QStringLiteral("division_selector_input"), choices_object(MetronomeConst::get_choices_division()),
        FormDropDownTrigger::Initial{QString::fromStdString(division_text), Json(division)});
    division_selector_->setObjectName(QStringLiteral("division_selector"));
    division_parent_->addWidget(division_selector_);

    // Virtual, so the quick edit gets its own row here. A call from the constructor would not
    // reach the override.
    action_row_ = make_action_row();
    action_row_->setObjectName(QStringLiteral("action_row"));
    // Below the dots, above the stretch.
    form_layout_->insertWidget(form_layout_->count() - 1, action_row_);
    // Called any earlier, the table would hold null pointers for count_to and division.
    assign_all_inputs();
    set_clicks_params(initial_click_order(data, count));
}

// The keys are the field names under which the values are stored; "count_to" and "division" are
// the ones the initial values are read from. The pointers are copied, so the table must be built
// again if an input is replaced.
void PopupSongForm::assign_all_inputs() {
    inputs = {
        {"name", {.type = FieldKind::text, .input = name_input_, .required = true}},
        {"is_cover", {.type = FieldKind::boolean, .input = cover_input_}},
        {"tempo_normal",
         {.type = FieldKind::integer, .input = tempo_normal_input_, .required = true,
          .limits = FieldLimits{MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO}}},
        {"tempo_concert",
         {.type = FieldKind::integer, .input = tempo_concert_input_, .required = true,
          .limits = FieldLimits{MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO}}},
        {"count_to", {.type = FieldKind::select, .input = count_to_selector_, .required = true, .subtype = "int"}},
        {"division", {.type = FieldKind::select, .input = division_selector_, .required = true, .subtype = "int"}},
    };
}

// Going from 4 to 6 turns [2, 1, 1, 1] into [2, 1, 1, 1, 1, 1]. Going back to 4 drops the last two
// beats along with any strength set on them, and a later 6 brings them back as 1.
void PopupSongForm::count_to_changed_callback() {
    const Json value = count_to_selector_->value();
    // Without an integer value the pattern stays as it is.
    if (!value.is_number_integer()) return;
    const int count = value.get<int>();
    // Choosing the same count again changes nothing and needs no redraw.
    if (count == static_cast<int>(clicks_params_.size())) return;
    set_clicks_params(resized_pattern(clicks_params_, count));
}

// Replaces the whole pattern. Changes go through here or set_clicks_params_item, as writing
// clicks_params_ directly would leave the dots showing the old pattern.
void PopupSongForm::set_clicks_params(std::vector<int> pattern) {
    clicks_params_ = std::move(pattern);
    on_clicks_params();
}

void PopupSongForm::set_clicks_params_item(int index, int strength) {
    // An index outside the pattern is ignored. The cast to size_t below relies on this check.
    if (index < 0 || index >= static_cast<int>(clicks_params_.size())) return;
    clicks_params_[static_cast<size_t>(index)] = strength;
    on_clicks_params();
}

void PopupSongForm::on_clicks_params() { _draw_flashing_points(); }

void PopupSongForm::_draw_flashing_points() { flashing_points_->draw(clicks_params_); }

// Stored as a list of integers, the form that initial_click_order accepts when the song is next
// opened.
void PopupSongForm::add_values(Json& values) const { values["click_order"] = clicks_params_; }

// --- PopupSongQuickEditForm ---

PopupSongQuickEditForm::PopupSongQuickEditForm(QWidget* w_root, const Json& data, const QString& title_id)
    : PopupSongForm(w_root, data, title_id) {
    // Replaces the object name that the base constructor has just set.
    setObjectName(QStringLiteral("popup_song_quick_edit_form"));
}

// Reads the song from the store before making the popup, so a missing song leaves nothing to clean
// up. The result is nullptr then, and callers must check for it.
PopupSongQuickEditForm* PopupSongQuickEditForm::open_for(QWidget* w_root, qint64 song_id) {
    Json data;
    try {
        data = song_queries.get_by_id(song_id).as_dict();
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        // With no running application there is no error box, and only the debug output tells of
        // the missing song.
        if (MainApp* app = MainApp::get_running_app()) app->show_error(Trans::_(kind.gone));
        return nullptr;
    }
    auto* popup = new PopupSongQuickEditForm(w_root, data, N_("adjust"));
    popup->open();
    return popup;
}

// Reached through draw_form of the base class; the rest of the form is the same as in the full
// editor.
ActionRow* PopupSongQuickEditForm::make_action_row() { return new ActionRow(this); }

}  // namespace rvx
