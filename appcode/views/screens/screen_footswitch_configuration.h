#pragma once
#include <QPointer>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/json.h"
#include "appcode/forms/rows.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class Button;
class PopupMidiMapping;
class ScreenHeader;

// The footswitch configuration: the devices the footswitch driver sees (a row each, below the
// no-device row "None"), "scan" to look again, "select" to store the marked choice, and "mapping"
// for the MIDI mapping popup. Registered as "screen_footswitch_configuration"; a new screen per
// opening, which scans when it is first shown.
class ScreenFootswitchConfiguration : public RvxScreen {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("screen_footswitch_configuration");
    // Connection kind -> glyph of the icon font; another kind has no icon.
    static const std::map<std::string, QString>& icon_mapping();

    explicit ScreenFootswitchConfiguration(const QString& name = NAME, QWidget* parent = nullptr);

    // The devices of the last scan, in the driver's order. A different list rebuilds the rows.
    const std::vector<DeviceRecord>& fs_list() const { return fs_list_; }
    void set_fs_list(std::vector<DeviceRecord> list);
    // The connection string of the chosen row, "None" for the no-device row; empty until init().
    QString selected_key() const { return selected_key_; }
    void set_selected_key(const QString& key);

    void init() override;
    void draw_default_row();
    void on_fs_list();
    void on_selected_key();
    // Marks the row of selected_key as the only marked row; without such a row nothing changes.
    void select_selected_connection();
    // The rows' callback: the marked row's value becomes the key.
    void _set_selected_row();
    static QString _build_connection_string(const Json& connection);

    PopupMidiMapping* open_mapping();
    // Asks the driver for its devices; a failing discovery gives an empty list.
    void scan();
    // Stores the choice (the chosen device's own fields, or none), replaces the driver without
    // opening it, and closes the screen. A failed write throws and changes nothing.
    void select();

    // Parts, for tests and pictures. Rows in the order they were added, the no-device row first.
    std::vector<SelectRow*> rows() const;
    QWidget* device_list() const { return device_list_->content(); }
    ScreenHeader* header() const { return header_; }
    Button* mapping_button() const { return mapping_button_; }
    Button* scan_button() const { return scan_button_; }
    Button* select_button() const { return select_button_; }

private:
    // The record a key stands for: a row of this scan, or the row last tapped (gone from a later
    // scan); nullopt for "None" and for the stored device when no scan shows it.
    std::optional<DeviceRecord> device_for_key(const QString& key) const;
    void add_row(SelectRow* row, std::optional<DeviceRecord> record);

    std::vector<DeviceRecord> fs_list_;
    QString selected_key_;
    std::vector<std::pair<QPointer<SelectRow>, std::optional<DeviceRecord>>> rows_;
    std::optional<DeviceRecord> tapped_;
    SelectRowList* device_list_ = nullptr;
    ScreenHeader* header_ = nullptr;
    Button* mapping_button_ = nullptr;
    Button* scan_button_ = nullptr;
    Button* select_button_ = nullptr;
};

}  // namespace rvx
