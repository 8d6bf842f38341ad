/*
 * Lists the devices the footswitch driver finds and stores the one the user picks. A scan fills
 * fs_list_, and a changed list rebuilds the rows; a tap or a scan sets selected_key_, and a
 * changed key enables the select button and moves the mark. Rows and key meet only through the
 * connection string, so both must be built by the same function. Nothing reaches the app's
 * settings or its driver until select() has stored the choice.
 */
#include "appcode/views/screens/screen_footswitch_configuration.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "appcode/forms/rows.h"
#include "appcode/queries/setting.h"
#include "appcode/utils/footswitch/init_footswitch.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/tab_protocol.h"
#include "appcode/views/screens/connection_string.h"
#include "appcode/forms/popups/popup_midi_mapping.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/markup.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

// A device row's label: the name, and the address in grey on a second line, both shown as they are.
QString device_label(const DeviceRecord& record) {
    // Brackets in a device's own name must not be read as tags: only the colour tag added here is
    // markup.
    return escape_markup(QString::fromStdString(record.label)) + QStringLiteral("\n[color=#666666]") +
           escape_markup(QString::fromStdString(record.address)) + QStringLiteral("[/color]");
}

}  // namespace

const std::map<std::string, QString>& ScreenFootswitchConfiguration::icon_mapping() {
    // Built on the first call and shared by later ones. The keys are compared with
    // DeviceRecord::connection exactly, letter case included.
    static const std::map<std::string, QString> mapping = {
        {"BLUETOOTH", Icon::bluetooth}, {"USB", Icon::usb}, {"MIDI", Icon::midi}};
    return mapping;
}

ScreenFootswitchConfiguration::ScreenFootswitchConfiguration(const QString& name, QWidget* parent)
    : RvxScreen(name, parent) {
    initialized = false;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new ScreenHeader(this, QStringLiteral("Footswitch configuration"), 20, 80);
    // The stretches 2 and 8 would give the header a fifth of the height, but it stops at its own
    // maximum of 46 dp. With 1 px per dp and a height of 400, it gets 46 instead of 80 and the
    // body takes the other 354.
    column->addWidget(header_, 2);

    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    column->addLayout(body, 8);

    // More devices than the height holds scroll, so every device can be reached.
    device_list_ = new SelectRowList(QStringLiteral("popup_configure_footswitch_layout"), this);
    body->addWidget(device_list_, 7);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("popup_configure_footswitch_buttons"));
    auto* button_column = new QVBoxLayout(buttons);
    button_column->setContentsMargins(0, 0, 0, 0);
    button_column->setSpacing(0);
    // Buttons stand from top to bottom in the order of these calls, each with stretch 1 and so a
    // third of the height. Returning the button lets the caller keep it in its member.
    auto add_button = [&](Button* b, const char* caption, std::function<void()> action) {
        b->bind_text(QString::fromUtf8(caption));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->bind_press(std::move(action));
        button_column->addWidget(b, 1);
        return b;
    };
    mapping_button_ = add_button(new ButtonRed(buttons), "mapping", [this] { open_mapping(); });
    scan_button_ = add_button(new ButtonYellow(buttons), "scan", [this] { scan(); });
    select_button_ = add_button(new ButtonGreen(buttons), "select", [this] { select(); });
    // No key is set yet; on_selected_key() enables the button once there is one.
    select_button_->setEnabled(false);
    body->addWidget(buttons, 3);
}

void ScreenFootswitchConfiguration::set_fs_list(std::vector<DeviceRecord> list) {
    // An equal list keeps the rows as they are. A first scan that finds nothing equals the initial
    // empty list and so rebuilds nothing, which is why init() draws the "None" row itself.
    if (list == fs_list_) return;
    fs_list_ = std::move(list);
    on_fs_list();
}

void ScreenFootswitchConfiguration::set_selected_key(const QString& key) {
    if (key == selected_key_) return;
    selected_key_ = key;
    on_selected_key();
}

void ScreenFootswitchConfiguration::init() {
    if (already_initialized()) return;
    // The stored choice is set before scan(), so that rows built from the devices found can be
    // marked by it.
    set_selected_key(_build_connection_string(app ? app->footswitch_settings : Json::object()));
    draw_default_row();
    scan();
    initialized = true;
}

// Enters the row both in the visible list and in rows_, which must stay in step. The callback
// doesn't say which row was tapped; _set_selected_row() looks for the marked one in rows_, so a
// row missing there could not be chosen.
void ScreenFootswitchConfiguration::add_row(SelectRow* row, std::optional<DeviceRecord> record) {
    row->callback = [this] { _set_selected_row(); };
    device_list_->add_row(row);
    rows_.emplace_back(row, std::move(record));
}

void ScreenFootswitchConfiguration::draw_default_row() {
    // The caption is for display; the value is the fixed key that select() compares with, so the
    // choice doesn't depend on the language.
    add_row(new SelectRow(N_("None"), NO_DEVICE_KEY, {}), std::nullopt);
}

void ScreenFootswitchConfiguration::on_fs_list() {
    // The key is left alone during the rebuild. The last step marks its row again if the device is
    // still listed.
    device_list_->clear_rows();
    rows_.clear();
    draw_default_row();
    for (const DeviceRecord& device : fs_list_) {
        auto icon = icon_mapping().find(device.connection);
        SelectRowOptions options;
        options.icon = icon == icon_mapping().end() ? QString() : icon->second;
        // The whole record is kept beside its row because select() stores the label, connection
        // and address separately, not the connection string.
        add_row(new SelectRow(device_label(device), connection_string(device), options), device);
    }
    select_selected_connection();
}

void ScreenFootswitchConfiguration::on_selected_key() {
    // "None" is a choice too and enables the button; only an empty key disables it.
    select_button_->setEnabled(!selected_key_.isEmpty());
    select_selected_connection();
}

std::vector<SelectRow*> ScreenFootswitchConfiguration::rows() const {
    std::vector<SelectRow*> out;
    // A QPointer turns null when its row is destroyed, so such an entry is skipped.
    for (const auto& [row, record] : rows_)
        if (row) out.push_back(row);
    return out;
}

void ScreenFootswitchConfiguration::select_selected_connection() {
    // If two devices give the same connection string, only the later row is marked, because the
    // marking below compares row pointers and not values.
    const std::vector<SelectRow*> all = rows();
    // The most recently added row first, as the rows are walked in the framework.
    auto match = std::find_if(all.rbegin(), all.rend(), [&](SelectRow* r) { return r->value() == selected_key_; });
    if (match == all.rend()) return;
    // One marked row: a row tapped before the key changed (a scan that went back to "None") is unmarked.
    for (SelectRow* r : all) r->set_selected(r == *match);
}

void ScreenFootswitchConfiguration::_set_selected_row() {
    for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
        if (!it->first || !it->first->selected()) continue;
        // Remembers the record in case a later scan drops the device while its key stays chosen.
        // The "None" row has no record and leaves the old one, which does no harm:
        // device_for_key() uses it only if its connection string equals the key.
        if (it->second) tapped_ = it->second;
        set_selected_key(it->first->value());
        return;
    }
}

QString ScreenFootswitchConfiguration::_build_connection_string(const Json& connection) {
    return connection_string(connection);
}

PopupMidiMapping* ScreenFootswitchConfiguration::open_mapping() {
    auto* popup = new PopupMidiMapping(this, N_("Footswitch mapping"));
    popup->open();
    return popup;
}

void ScreenFootswitchConfiguration::scan() {
    // Stays empty without an app, without a driver or when discovery throws, so the rows of an
    // earlier scan are then removed.
    std::vector<DeviceRecord> devices;
    try {
        if (app && app->footswitch) devices = app->footswitch->discover_devices();
    } catch (const std::exception& e) {
        debug_print("footswitch discovery failed:", e.what());
    }
    set_fs_list(std::move(devices));
    // With no device configured, each scan returns the choice to "None", even if a device was
    // tapped but not stored. With one configured, the key stays, even when the scan doesn't find
    // its device.
    if (!app || !footswitch_configured(app->footswitch_settings)) set_selected_key(NO_DEVICE_KEY);
}

std::optional<DeviceRecord> ScreenFootswitchConfiguration::device_for_key(const QString& key) const {
    // The current scan is searched before the remembered tap, so a device found again supplies its
    // latest fields.
    for (const DeviceRecord& device : fs_list_)
        if (connection_string(device) == key) return device;
    if (tapped_ && connection_string(*tapped_) == key) return tapped_;
    return std::nullopt;
}

void ScreenFootswitchConfiguration::select() {
    if (!app || selected_key_.isEmpty()) return;
    const bool none = selected_key_ == NO_DEVICE_KEY;
    // Edited as a copy and taken over once stored, so a refused write changes nothing.
    Json settings = app->footswitch_settings.is_object() ? app->footswitch_settings : Json::object();
    if (none) {
        // The three fields are set to null and the other entries of the settings are kept.
        settings["label"] = nullptr;
        settings["connection"] = nullptr;
        settings["address"] = nullptr;
    } else if (const std::optional<DeviceRecord> device = device_for_key(selected_key_)) {
        settings["label"] = device->label;
        settings["connection"] = device->connection;
        settings["address"] = device->address;
    }
    // Otherwise the key is the stored device's, which no scan shows: it is stored again as it is.
    Json update = Json::object();
    update["footswitch_settings"] = settings;
    // On a false result the screen stays open for another try, with the app's settings and driver
    // as they were.
    if (!SettingQueries().update_settings(update)) {
        app->show_error(Trans::_("The footswitch could not be saved"));
        return;
    }
    // Taken over before the reconnect, so that the app already holds the new choice when the
    // driver is replaced.
    app->footswitch_settings = std::move(settings);

    // With no device stored this closes an open footswitch; otherwise the new driver is not started.
    app->_reconnect_footswitch(false, false);
    // The cast gives null if the button is gone or is another kind of widget, and the update is
    // skipped. The indicator gets nullopt for no device and false for a device that is chosen but
    // not connected.
    if (auto* button = dynamic_cast<FootswitchIndicator*>(app->footswitch_button.data()))
        button->set_connected(none ? std::nullopt : std::optional<bool>(false));
    debug_print("tu powinien być popup czy zreconnectować");
    back();
}

}  // namespace rvx
