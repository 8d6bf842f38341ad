#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace rvx {

class SettingsButton;

// The tiles of the settings tab in rows of cols(): each tile takes an equal share of the row (the
// width less the 8 dp padding on both sides and 5 dp between columns) and is as high as it is wide.
// The column count follows the window's width (tile_columns), at once on every resize of the window.
class SettingsGridLayout : public QWidget {
    Q_OBJECT
public:
    explicit SettingsGridLayout(QWidget* parent = nullptr);

    int cols() const { return cols_; }
    // Sets cols() from the window width in pixels.
    void recalculate_tiles_size(int width);
    void add_tile(SettingsButton* tile);
    const std::vector<SettingsButton*>& tiles() const { return tiles_; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Follows the resizes of the window the grid is in (it changes when the tab is placed).
    void watch_window();
    void place_tiles();
    std::vector<SettingsButton*> tiles_;
    QPointer<QWidget> window_;
    int cols_ = 1;
};

// The hub's third tab: ten tiles, each opening a secondary screen or popup. It offers no tab
// capability (it plays, locks and takes no footswitch command) and stores nothing.
class SettingsTabbedPanelItem : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTabbedPanelItem(QWidget* parent = nullptr);

    SettingsGridLayout* grid() const { return grid_; }
    // The tile of a caption id ("account", "preferences", ...), or nullptr.
    SettingsButton* tile(const QString& caption_id) const;

    void show_online_account();
    void show_preferences();
    void show_songs();
    void show_playlists();
    void show_click_sounds_popup();
    void show_switch_language_popup();
    void configure_footswitch();
    void show_backups();
    void show_partners();
    void show_about();
    // Opens the platform screen; no tile calls it.
    void show_system_info_popup();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    SettingsGridLayout* grid_;
    std::vector<std::pair<QString, SettingsButton*>> tiles_;
};

}  // namespace rvx
