/*
 * Shows the preferences as a scrolling list of switches and stores each change at once. The table
 * in preference_rows drives the screen: each entry becomes a row, and its post_save name selects a
 * hook. A user's toggle runs from SwitchPreferences::on_active to set_value, which updates
 * app->preferences, writes it to the database and then calls the hook. The initial_state flag
 * separates positions set by code from those set by the user, so showing a value never saves it.
 */
#include "appcode/views/screens/preferences_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "appcode/queries/setting.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/views/screens/screen_parts.h"
#include "appcode/widgets/drag_scroll.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

// The first field is the key in app->preferences and also ends the row's object name. The last
// must match a name known to PostSaveHooks::get, since a misspelt one runs no hook and gives no
// error.
const std::vector<PreferenceRowSpec>& preference_rows() {
    static const std::vector<PreferenceRowSpec> rows = {
        {"precise_tap_tempo", "Tap tempo precise mode", "(4 clicks to calculate instead of 2)", ""},
        {"show_labels_on_icons", "Show icon labels", "(Show icons and labels on buttons)", "restart_labels"},
        {"force_double_tap_in_normal_mode", "Force double tap to change focus on normal mode",
         "(prevents accidental taps)", ""},
        {"show_dynamic_playlists", "Show dynamic playlists", "(All, covers, favorites, etc)", ""},
        {"enable_tempo_dial", "Enable tempo dial", "(Dial movement to change tempo)", ""},
        {"connect_footswitch_on_start", "Connect footswitch as start", "(Will try to connect if configured)", ""},
        {"android_keep_clicking", "Keep clicking in background", "(Only android, experimental)", ""},
        {"enable_bt_footswitch_scan", "Search for BT footswitch", "(BT scan is slow, disable to speed up)", ""},
        {"get_only_supported_footswitch", "Show only supported footswitches", "(Other devices can work as well)", ""},
        {"legacy_clicker_engine", "Use legacy sound engine", "(Only when you have problem with sound)",
         "reinit_clicker"},
    };
    return rows;
}

// --- PostSaveHooks ---

bool PostSaveHooks::restart_labels(bool, const std::function<void()>&) {
    // The argument is not used here: the labels rebuild after the new value is already in
    // app->preferences.
    reset_all_labels();
    return true;
}

// With no running app there is no engine to rebuild, which counts as success. Otherwise undo is
// handed on to rebuild_clickers, and its answer decides whether the row keeps the new position.
bool PostSaveHooks::reinit_clicker(bool, const std::function<void()>& undo) {
    MainApp* app = MainApp::get_running_app();
    return !app || app->rebuild_clickers(undo);
}

PostSaveHooks::Hook PostSaveHooks::get(const std::string& name) {
    if (name == "restart_labels") return &PostSaveHooks::restart_labels;
    if (name == "reinit_clicker") return &PostSaveHooks::reinit_clicker;
    return nullptr;
}

// --- SwitchPreferences ---

SwitchPreferences::SwitchPreferences(PreferencesDescriptionSwitch* root, QWidget* parent)
    : QCheckBox(parent), w_root(root) {
    setObjectName(QStringLiteral("preferences_switch_button"));
    // toggled fires for setChecked from code as well as for a click, hence the initial_state check
    // in on_active.
    connect(this, &QCheckBox::toggled, this, &SwitchPreferences::on_active);
}

QSize SwitchPreferences::sizeHint() const {
    return QSize(static_cast<int>(dp(80)), static_cast<int>(dp(36)));
}

void SwitchPreferences::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QSizeF track_size(dp(64), dp(28));
    QRectF track(QPointF(0, 0), track_size);
    track.moveCenter(QRectF(rect()).center());
    const double radius = track.height() / 2;
    QColor fill = isChecked() ? QColor(50, 164, 206) : QColor(88, 88, 88);
    QColor knob = Qt::white;
    if (!isEnabled()) {
        fill.setAlphaF(0.5);
        knob.setAlphaF(0.5);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(track, radius, radius);
    const double inset = dp(3);
    // With a track of 64 by 28 dp and an inset of 3 dp the knob is 22 dp wide. Its left edge lies
    // 3 dp from the track's left when off and 64 - 3 - 22 = 39 dp when on.
    const double d = track.height() - 2 * inset;
    const double x = isChecked() ? track.right() - inset - d : track.left() + inset;
    p.setBrush(knob);
    p.drawEllipse(QRectF(x, track.top() + inset, d, d));
}

// setChecked emits toggled before it returns, so the flag needs to be up only around this one
// call. If value is already shown, no signal is sent at all.
void SwitchPreferences::set_initial_state(bool value) {
    initial_state = true;
    setChecked(value);
    initial_state = false;
}

void SwitchPreferences::on_active(bool value) {
    if (initial_state || !w_root) return;
    // A slot lets no exception out.
    try {
        // Passing true for manual marks this as the user's change; without it set_value would only
        // update the display.
        w_root->set_value(value, true);
    } catch (const std::exception& e) {
        if (MainApp* app = MainApp::get_running_app()) app->show_error(QString::fromStdString(e.what()));
    }
}

// --- PreferencesDescriptionSwitch ---

PreferencesDescriptionSwitch::PreferencesDescriptionSwitch(const PreferenceRowSpec& entry, QWidget* parent)
    : QWidget(parent),
      setting_name_(QString::fromUtf8(entry.setting_name)),
      post_save_(QString::fromUtf8(entry.post_save)) {
    setObjectName(QStringLiteral("preferences_row_") + setting_name_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    text_ = new Label(this);
    text_->set_text_style({.color = Qt::white, .font_size = sp(17), .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = true});
    text_help_ = new Label(this);
    text_help_->set_text_style(
        {.color = QColor::fromRgbF(1, 1, 1, 0.6), .font_size = sp(13), .alignment = Qt::AlignLeft | Qt::AlignTop, .wrap = true});
    text_->bind_text(QString::fromUtf8(entry.text));
    text_help_->bind_text(QString::fromUtf8(entry.text_help));
    texts->addWidget(text_);
    texts->addWidget(text_help_);
    row->addLayout(texts, 8);
    button_ = new SwitchPreferences(this, this);
    button_->setMinimumHeight(static_cast<int>(dp(36)));
    row->addWidget(button_, 2, Qt::AlignCenter);
    // Comes last because it sets the position of button_, which must exist by then.
    on_kv_post();
}

// Disabling affects only the switch; set_value still works on a disabled row.
void PreferencesDescriptionSwitch::set_switch_disabled(bool disabled) {
    switch_disabled_ = disabled;
    button_->setDisabled(disabled);
}

std::optional<bool> PreferencesDescriptionSwitch::get_default_value() const {
    return get_preference(setting_name_.toStdString());
}

// A key with neither a stored value nor a default shows as off. switch_state_ is left empty, as
// nothing has been given to set_value yet.
void PreferencesDescriptionSwitch::on_kv_post() { button_->set_initial_state(get_default_value().value_or(false)); }

void PreferencesDescriptionSwitch::show_state(bool value) {
    switch_state_ = value;
    // After a click the button already stands at value and is left alone. When code changes the
    // value, the button follows through set_initial_state, so on_active does not save it a second
    // time.
    if (button_->isChecked() != value) button_->set_initial_state(value);
}

void PreferencesDescriptionSwitch::set_value(bool value, bool manual) {
    show_state(value);
    if (!manual) return;
    MainApp* app = MainApp::get_running_app();
    if (!app) return;
    const std::string key = setting_name_.toStdString();
    // This copy must be taken before the key is written: it is what undo puts back.
    const Json previous = app->preferences;
    // Anything but an object, such as null, is replaced by an empty one, so that the keyed write
    // below cannot throw on a wrong type.
    if (!app->preferences.is_object()) app->preferences = Json::object();
    app->preferences[key] = value;
    // A write the database refuses is shown; the value stays in force for this run.
    auto store = [app](const Json& preferences) {
        try {
            // The whole dictionary is written as one value under "preferences", not just the
            // changed key.
            SettingQueries().update_settings(Json{{"preferences", preferences}});
        } catch (const std::exception& e) {
            debug_print(e.what());
            app->show_error(QString::fromStdString(e.what()));
        }
    };
    // Memory and database are both updated before the hook, because the hooks ignore the value
    // they are given and rely on what is stored.
    store(app->preferences);
    debug_print("saved", key);
    if (PostSaveHooks::Hook hook = PostSaveHooks::get(post_save_.toStdString())) {
        // Captures copies of previous and store, so it does not depend on this function's locals.
        // It restores memory first and then the database, where a failed write is again only
        // reported.
        auto undo = [app, previous, store] {
            app->preferences = previous;
            store(previous);
        };
        // The hook has already run undo when it answers false, so reading the preference gives the
        // earlier value. For a switch turned on from off, the row slides back to off without
        // another save.
        if (!hook(value, undo)) show_state(get_default_value().value_or(false));
    }
}

// --- ScreenPreferences ---

ScreenPreferences::ScreenPreferences(const QString& name, QWidget* parent) : RvxScreen(name, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ScreenHeader(this, QStringLiteral("Preferences"), 2, 8);
    header->setFixedHeight(static_cast<int>(dp(ScreenHeader::MAX_HEIGHT_DP)));
    title_ = header->title();
    // The header has a fixed height and no stretch, so the scroll area takes all the height that
    // is left.
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("preferences_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: %1px; background: transparent; margin: 0; }"
        "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); min-height: %2px; border-radius: %3px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                                                   .arg(static_cast<int>(dp(6)))
                                                   .arg(static_cast<int>(dp(24)))
                                                   .arg(static_cast<int>(dp(3))));
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent: setWidget below hands it to the scroll area, which then owns it
    // and its rows.
    auto* list = new QWidget();
    list->setObjectName(QStringLiteral("preferences_list"));
    auto* rows = new QVBoxLayout(list);
    const int pad = static_cast<int>(dp(6));
    rows->setContentsMargins(pad, pad, pad, pad);
    rows->setSpacing(static_cast<int>(dp(12)));
    for (const PreferenceRowSpec& entry : preference_rows()) {
        auto* row = new PreferencesDescriptionSwitch(entry, list);
        row->setMinimumHeight(static_cast<int>(dp(36)));
        rows_.push_back(row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // A finger or the left button drags the list, wherever it goes down; a drag never flips a switch.
    auto* drag = new DragScroll(scroll);
    drag->watch(list);
    // findChildren goes through all levels, labels and switches included. It must run after the
    // rows are built, since a widget added later would not be watched.
    for (QWidget* w : list->findChildren<QWidget*>()) drag->watch(w);
}

// Searches by preference key and gives nullptr for a key that has no row.
PreferencesDescriptionSwitch* ScreenPreferences::row(const QString& setting_name) const {
    for (PreferencesDescriptionSwitch* r : rows_)
        if (r->setting_name() == setting_name) return r;
    return nullptr;
}

}  // namespace rvx
