/*
 * Keeps the loaded list, the labels and the click engine on the same song. Stepping, loading and a
 * saved quick edit end in set_current_song(), whose signal runs on_current_song() at once: it
 * derives the settings, stores them in metre_, passes them to the engine and fills the labels. The
 * list and the index have to be up to date before that call, as the counter reads both. A change
 * of tempo mode takes a shorter path that touches the tempo alone.
 */
#include "appcode/views/concert/concert_tab.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/const.h"
#include "appcode/forms/popups/songs.h"
#include "appcode/models.h"
#include "appcode/utils/clickers/base.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/concert/concert_logic.h"
#include "appcode/views/concert/playlist_picker.h"
#include "appcode/views/concert/fitting_label.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/flashing_point.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

namespace {
const QColor kCounterGrey = QColor::fromRgbF(0.7, 0.7, 0.7, 1);
}  // namespace

ConcertTabbedPanelItem::ConcertTabbedPanelItem(QWidget* parent)
    : PlayingTab(parent) {
    // A step pedal let go ends nothing: this tab has no hold to repeat.
    command_mapping_ = build_concert_command_mapping(
        {[this] { play_pause(); }, [this] { button_minus(); }, [this] { button_plus(); }, [] {}});
    // The widgets have to exist before a song or mode change arrives: the slots write through
    // ids_, whose pointers start as null.
    build_layout();
    using Self = ConcertTabbedPanelItem;
    // Passes the changes of metre_ on as this tab's own signals, which its properties name as
    // NOTIFY.
    metre_.forward_changes(this, &Self::current_tempo_changed, &Self::count_to_changed, &Self::current_division_changed,
                           &Self::clicks_params_changed);
    connect(this, &ConcertTabbedPanelItem::tempo_mode_changed, this, &ConcertTabbedPanelItem::on_tempo_mode,
            Qt::DirectConnection);
    // A direct connection runs the slot inside the emit, so set_current_song() returns with the
    // engine and labels already updated. load_songs() counts on this when it stops the click
    // afterwards.
    connect(this, &ConcertTabbedPanelItem::current_song_changed, this, &ConcertTabbedPanelItem::on_current_song,
            Qt::DirectConnection);
}

ConcertTabbedPanelItem::~ConcertTabbedPanelItem() = default;

// Builds three rows that share the height 20 : 57 : 23. Qt's parent widgets own everything created
// here; ids_ only points to it.
void ConcertTabbedPanelItem::build_layout() {
    setObjectName(QStringLiteral("tab_concert"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Fills the tab without margins, so the playlist picker, which opens over this widget, covers
    // all the content.
    auto* main = new QWidget(this);
    main->setObjectName(QStringLiteral("layout_concert_mainlayout"));
    ids_.layout_concert_mainlayout = main;
    outer->addWidget(main);

    auto* grid = new QVBoxLayout(main);
    grid->setSpacing(static_cast<int>(dp(12)));
    const int pad = static_cast<int>(dp(4));
    grid->setContentsMargins(pad, pad, pad, pad);
    const int side = static_cast<int>(dp(20));

    // Header: dot, tempo, division, counter; four equal cells.
    auto* header = new QWidget(main);
    header->setObjectName(QStringLiteral("layout_concert_header"));
    ids_.layout_concert_header = header;
    auto* head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    // The cell gives the dot the side margins that the labels beside it get as padding.
    auto* dot_cell = new QWidget(header);
    auto* dot_layout = new QHBoxLayout(dot_cell);
    dot_layout->setContentsMargins(side, 0, side, 0);
    auto* dot = new FlashingPointLabel(0, this, 0, false, dot_cell);
    dot->setObjectName(QStringLiteral("layout_concert_flashing_point"));
    dot->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Takes the dot's own size hint out of the layout, so that its cell's width follows from the
    // stretch.
    dot->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    dot_layout->addWidget(dot);
    ids_.layout_concert_flashing_point = dot;
    auto header_label = [&](const char* id, Qt::Alignment align, const QColor& color, const QString& text) {
        auto* label = new FittingLabel({.color = color, .font_size = dp(40), .alignment = align | Qt::AlignVCenter}, header);
        label->setObjectName(QString::fromUtf8(id));
        label->set_padding(QMargins(side, 0, side, 0));
        label->set_fitted_text(text);
        return label;
    };
    // The starting texts are the ones on_current_song() shows without a song, since that slot does
    // not run during construction.
    ids_.label_concert_current_tempo = header_label("label_concert_current_tempo", Qt::AlignLeft, kWhite, QString());
    ids_.label_concert_current_division =
        header_label("label_concert_current_division", Qt::AlignRight, kWhite, QString());
    ids_.label_concert_song_counter =
        header_label("label_concert_song_counter", Qt::AlignRight, kCounterGrey, QStringLiteral("0/0"));
    head->addWidget(dot_cell, 1);
    head->addWidget(ids_.label_concert_current_tempo, 1);
    head->addWidget(ids_.label_concert_current_division, 1);
    head->addWidget(ids_.label_concert_song_counter, 1);
    grid->addWidget(header, 20);

    // Body: previous, the song's name, next.
    auto* body = new QWidget(main);
    body->setObjectName(QStringLiteral("layout_concert_body"));
    ids_.layout_concert_body = body;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto step_button = [&](const char* id, const QString& glyph) {
        auto* b = new SymbolButton(glyph, body);
        b->setObjectName(QString::fromUtf8(id));
        // Starts from the button's own style so that only the font size changes.
        TextStyle style = b->text_style();
        style.font_size = dp(50);
        b->set_text_style(style);
        // Ignored horizontally, so the glyph's width does not disturb the 25 : 50 : 25 split of
        // the row.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        // A click on the button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    ids_.button_concert_previous = step_button("button_concert_previous", Icon::previous_song);
    ids_.button_concert_next = step_button("button_concert_next", Icon::next_song);
    // The same methods serve the footswitch, so both ways of stepping stop alike at the ends of
    // the list.
    ids_.button_concert_previous->bind_release([this] { button_minus(); });
    ids_.button_concert_next->bind_release([this] { button_plus(); });
    auto* name = new FittingLabel({.font_size = dp(40), .alignment = Qt::AlignCenter, .wrap = true}, body);
    name->setObjectName(QStringLiteral("label_concert_song_name"));
    name->set_padding(QMargins(side, side, side, side));
    ids_.label_concert_song_name = name;
    row->addWidget(ids_.button_concert_previous, 25);
    row->addWidget(name, 50);
    row->addWidget(ids_.button_concert_next, 25);
    grid->addWidget(body, 57);

    // Footer: lock, load, tempo mode, quick edit and play.
    auto* footer = new QWidget(main);
    ids_.layout_concert_footer = footer;
    QHBoxLayout* foot = footer_row(footer, "layout_concert_footer");
    ids_.button_concert_lock = make_lock_button(footer, "button_concert_lock");
    ids_.button_concert_load_playlist =
        footer_button(new SymbolLabelButton(Icon::load_playlist, QString(), footer), "button_concert_load_playlist", "load");
    ids_.button_concert_toggle_tempo_type =
        footer_button(new SymbolLabelMultiToggleButton({{Icon::star, kWhite}, {Icon::star, kRed}}, QString(), footer),
              "button_concert_toggle_tempo_type", "alt. tempo");
    ids_.button_concert_quick_edit =
        footer_button(new SymbolLabelButton(Icon::adjust_song, QString(), footer), "button_concert_quick_edit", "adjust");
    ids_.button_concert_play_pause = make_play_button(footer, "button_concert_play_pause");
    ids_.button_concert_load_playlist->bind_release([this] { open_playlist_popup(); });
    ids_.button_concert_toggle_tempo_type->bind_release([this] { toggle_tempo_mode(); });
    ids_.button_concert_quick_edit->bind_release([this] { quick_edit_button(); });
    foot->addWidget(ids_.button_concert_lock);
    foot->addWidget(ids_.button_concert_load_playlist);
    foot->addWidget(ids_.button_concert_toggle_tempo_type);
    // The two spacers share the spare width equally, which centres the quick-edit button between
    // its neighbours.
    foot->addWidget(new Spacer(footer), 1);
    foot->addWidget(ids_.button_concert_quick_edit);
    foot->addWidget(new Spacer(footer), 1);
    foot->addWidget(ids_.button_concert_play_pause);
    grid->addWidget(footer, 23);
    // There is no song yet, so the quick-edit button starts disabled.
    update_quick_edit_button();
}

// ---- Tab protocol -----------------------------------------------------------------------------------
void ConcertTabbedPanelItem::darken_beats() { ids_.layout_concert_flashing_point->dimm_dot(); }

void ConcertTabbedPanelItem::_close_all_popups() {
    // The QPointer reads as null once the picker has been destroyed, so a stale one is not closed
    // again.
    if (PlaylistSelectorBox* picker = open_popup_.data()) picker->close(true);
}

// ---- Properties -------------------------------------------------------------------------------------
BeatDot* ConcertTabbedPanelItem::blinking_dot() const { return ids_.layout_concert_flashing_point; }

void ConcertTabbedPanelItem::set_tempo_mode(const QString& value) {
    if (value == tempo_mode_) return;
    tempo_mode_ = value;
    emit tempo_mode_changed(value);
}

void ConcertTabbedPanelItem::set_current_song(Json song, bool refresh) {
    if (!refresh && song == current_song_) return;
    // A copy of the row, not a link to it: values merged into playlist_ show only when the song is
    // set again, as reload_song() does.
    current_song_ = std::move(song);
    emit current_song_changed();
}

// ---- Song changes -------------------------------------------------------------------------------------
void ConcertTabbedPanelItem::on_current_song() {
    // An empty object stands for no song, the state after loading a list in which no song was
    // found.
    if (current_song_.empty()) {
        ids_.label_concert_song_name->set_fitted_text(QString());
        ids_.label_concert_current_tempo->set_fitted_text(QString());
        ids_.label_concert_current_division->set_fitted_text(QString());
        ids_.label_concert_song_counter->set_fitted_text(QStringLiteral("0/0"));
        set_tempo_alone(MetronomeConst::DEFAULT_TEMPO);
        metre_.set_count_to(MetronomeConst::DEFAULT_COUNT);
        metre_.set_division(MetronomeConst::DEFAULT_DIVISION);
        metre_.set_clicks_params(MetronomeConst::get_initial_click_order());
    } else {
        SongSettings song = song_settings(current_song_, tempo_mode_);
        // The engine's tempo waits for the pattern and the division: the three reach it as one
        // change, so the first click of the song has all of them.
        metre_.set_current_tempo(song.tempo);
        metre_.set_count_to(song.count_to);
        // song.clicks is moved away here, so the engine call below reads the pattern back from
        // metre_.
        metre_.set_clicks_params(std::move(song.clicks));
        metre_.set_division(song.division);
        // Retunes a running click at once: it is neither stopped nor restarted.
        if (auto e = engine()) e->set_song(current_tempo(), clicks_params(), current_division());
        ids_.label_concert_song_counter->set_fitted_text(song_counter_text(current_song_index_, playlist_.size()));
        // Looked up by hand because value() with a string default would throw on a null name; such
        // a song gets a blank label.
        const auto name = current_song_.find("name");
        ids_.label_concert_song_name->set_fitted_text(name != current_song_.end() && name->is_string()
                                                          ? QString::fromStdString(name->get<std::string>())
                                                          : QString());
        // Read from metre_ rather than the row, so the label shows the tempo in force: a stored
        // 400 appears as 300.
        ids_.label_concert_current_tempo->set_fitted_text(QString::number(current_tempo()));
        ids_.label_concert_current_division->set_fitted_text(division_label_text(current_division()));
    }
    update_quick_edit_button();
    debug_print("self.current_song", current_song_);
}

void ConcertTabbedPanelItem::set_tempo_alone(long long tempo) {
    // When metre_ reports no change, the engine is left alone. Otherwise it gets the tempo metre_
    // holds, not the raw argument.
    if (!metre_.set_current_tempo(tempo)) return;
    if (auto e = engine()) e->set_bpm(current_tempo());
}

void ConcertTabbedPanelItem::on_tempo_mode() {
    if (current_song_.empty()) return;  // the mode applies from the next song
    // Only the tempo depends on the mode, so the count, pattern and division stay as they are.
    // With tempo_normal 120 and tempo_concert 132, switching to "concert" sends just set_bpm(132).
    set_tempo_alone(song_tempo(current_song_, tempo_mode_));
    ids_.label_concert_current_tempo->set_fitted_text(QString::number(current_tempo()));
}

void ConcertTabbedPanelItem::update_quick_edit_button() {
    // The same condition guards quick_edit_button(), so a call that does not come from the button
    // is held back too.
    ids_.button_concert_quick_edit->setEnabled(!is_fav_playlist_ && !current_song_.empty());
}

// ---- Stepping -----------------------------------------------------------------------------------------
void ConcertTabbedPanelItem::button_minus() {
    const std::optional<int> index = previous_song_index(current_song_index_);
    if (!index) return;
    current_song_index_ = *index;
    // Listeners are told of the new index while current_song() is still the previous song;
    // current_song_changed comes after it.
    emit current_song_index_changed(*index);
    set_current_song(playlist_[static_cast<std::size_t>(*index)]);
}

void ConcertTabbedPanelItem::button_plus() {
    const std::optional<int> index = next_song_index(current_song_index_, playlist_.size());
    // Also covers an empty list, so playlist_ is not indexed then. In a list of three, index 1
    // steps to 2 and a further press does nothing.
    if (!index) return;
    // Stored before the song is set, because on_current_song() builds the counter from it.
    current_song_index_ = *index;
    emit current_song_index_changed(*index);
    set_current_song(playlist_[static_cast<std::size_t>(*index)]);
}

void ConcertTabbedPanelItem::toggle_tempo_mode() {
    set_tempo_mode(tempo_mode_ == QLatin1String("concert") ? QStringLiteral("normal") : QStringLiteral("concert"));
    // set_tempo_mode() does not touch the button, so its star has to be moved on here to stay in
    // step with the mode.
    ids_.button_concert_toggle_tempo_type->change_state();
}

// ---- Loading --------------------------------------------------------------------------------------------
// The order as stored: a song added twice plays twice, in its places.
void ConcertTabbedPanelItem::load_playlist(const Playlist& playlist) {
    // Passing false marks the list as an ordinary one, whose songs the quick edit may change.
    load_songs(song_queries.get_songs_of_order(playlist.song_ids()), false);
}

void ConcertTabbedPanelItem::load_dynamic_playlist(const std::vector<qint64>& song_order, bool is_fav) {
    load_songs(song_queries.get_songs_of_order(song_order), is_fav);
}

void ConcertTabbedPanelItem::load_songs(std::vector<Json> songs, bool is_fav) {
    // Set before the song changes, so that the quick-edit button sees the new list's kind.
    is_fav_playlist_ = is_fav;
    // An edit still open for the old list loses its target here, and reload_song() then drops what
    // it saves. Kept, its index could point at a row of the new list.
    edit_target_.reset();
    playlist_ = std::move(songs);
    // Remembered before the reset, so that the index signal goes out only on a real move. The
    // index must be 0 before the song is set, or the counter would show the old place.
    const bool moved = current_song_index_ != 0;
    current_song_index_ = 0;
    if (moved) emit current_song_index_changed(0);
    // Always shown anew: the counter and the name must follow the new list even when its first
    // song equals the one on show.
    set_current_song(playlist_.empty() ? Json::object() : playlist_.front(), true);
    // Comes after the new song has reached the engine: a click that was running ends here, and the
    // new list waits for play.
    set_play(false);
    stop_engine();
}

// ---- Playlist picker --------------------------------------------------------------------------------------
PlaylistSelectorBox* ConcertTabbedPanelItem::open_popup() const { return open_popup_.data(); }

void ConcertTabbedPanelItem::open_playlist_popup() {
    std::vector<Json> top;
    // A preference that was never set counts as on, so the built-in playlists are listed by
    // default.
    if (get_preference("show_dynamic_playlists").value_or(true)) top = playlist_queries.get_dynamic_playlists();
    auto* picker = new PlaylistSelectorBox(std::move(top), playlist_queries.get_all_playlists(), this);
    open_popup_ = picker;
    // Forgotten as soon as it is gone, whoever closed it.
    connect(picker, &Overlay::dismissed, this, [this, picker] {
        // A newer picker may have taken the place of this one; the late dismissal of the older
        // must not make the tab forget it.
        if (open_popup_ == picker) open_popup_ = nullptr;
    });
    // Opened only after the connection is made, so that no dismissal is missed.
    picker->open(ids_.layout_concert_mainlayout);
}

// ---- Quick edit -------------------------------------------------------------------------------------------
void ConcertTabbedPanelItem::quick_edit_button() {
    if (is_fav_playlist_ || current_song_.empty()) return;
    // A missing id reads as null and fails the integer test below, so get<qint64>() is reached
    // only with a number.
    const Json id = current_song_.value("id", Json());
    if (!id.is_number_integer()) return;
    edit_target_ = EditTarget{current_song_index_, id};
    // A song deleted since the load (a built-in list keeps it) opens nothing; the popup says so.
    PopupSongQuickEditForm* edit = PopupSongQuickEditForm::open_for(this, id.get<qint64>());
    if (!edit) {
        // No edit is open, so no target may stay behind.
        edit_target_.reset();
        return;
    }
    // The place is captured by value now, since current_song_index_ may move on while the edit is
    // open.
    connect(edit, &RecordEditor::saved, this,
            [this, place = current_song_index_](qint64, const Json& values) { reload_song(place, values); });
}

void ConcertTabbedPanelItem::reload_song(int place, const Json& new_data) {
    if (!edit_target_ || !new_data.is_object()) return;
    // The footswitch may have stepped on while the edit was open: the values belong to the song
    // the edit was opened for, wherever the list now stands, and to every place it holds.
    const EditTarget target = *edit_target_;
    // An edit whose place differs from the latest target is ignored, and the range is checked
    // before the list is indexed.
    if (place != target.index || target.index < 0 || static_cast<std::size_t>(target.index) >= playlist_.size())
        return;
    // The place must still hold the song the edit was opened for.
    if (playlist_[static_cast<std::size_t>(target.index)].value("id", Json()) != target.id) return;
    // Goes through the whole list because a song may stand in it repeatedly: with ids 7, 9, 7 and
    // an edit opened at place 0, the rows at 0 and 2 both take the values.
    for (Json& entry : playlist_) {
        if (entry.value("id", Json()) != target.id) continue;
        // Saved fields overwrite or extend the row and the others stay. The id is left out so that
        // the row keeps its identity. The target is not cleared, so a further save from the same
        // edit is merged as well.
        for (auto it = new_data.begin(); it != new_data.end(); ++it)
            if (it.key() != "id") entry[it.key()] = it.value();
    }
    // Compared by id, not by place. If the tab has stepped from song 7 to song 9, the display and
    // engine are left alone and the new values appear on stepping back.
    if (current_song_.value("id", Json()) == target.id)
        set_current_song(playlist_[static_cast<std::size_t>(current_song_index_)], true);
}

}  // namespace rvx
