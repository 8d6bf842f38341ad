#pragma once
#include "appcode/widgets/markup.h"
// Stand-ins for the parts of other areas that the metronome tab uses, kept in this one file so that
// each can be replaced by the real class once those areas are merged. Each says what it becomes.
#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/utils/json.h"
#include "appcode/utils/tab_protocol.h"

namespace rvx {

class MainApp;

// ---- Click engine --------------------------------------------------------------------------------
// Becomes RytmoClickerBase (the object in MainApp::AudioClickerClass).
class ClickEngine {
public:
    virtual ~ClickEngine() = default;
    virtual void start(int bpm, const std::vector<int>& clicks_params, int division) = 0;
    virtual void stop() = 0;
    virtual void set_bpm(int value) = 0;
    virtual void set_clicks(const std::vector<int>& clicks_params) = 0;
    virtual void set_division(int division) = 0;
    // Why the engine cannot sound (no output device, stream not opened), nullopt when it can.
    // Becomes the click engine's own query of whether its output works.
    virtual std::optional<QString> sound_error() const { return std::nullopt; }
};

// The application's engine. Becomes `app->AudioClickerClass`; until then the engine that
// set_app_click_engine() installed (tests install a recording one).
std::shared_ptr<ClickEngine> app_click_engine(MainApp* app);
void set_app_click_engine(std::shared_ptr<ClickEngine> engine);

// ---- Visual clicker -------------------------------------------------------------------------------
// Becomes VisualClicker (Part of the click engine): lights beat dot `count` of the tab's row
// `layout_metronome_flashing_points`; any thread.
class LocalVisualClicker {
public:
    explicit LocalVisualClicker(QWidget* root);
    void update(int count = 1, int strength = 1);

private:
    QPointer<QWidget> row_;
};

// Becomes `app->set_visual_clicker(std::make_shared<VisualClicker>(root))` / `app->visual_clicker()`.
void bind_visual_clicker(MainApp* app, QWidget* root);
std::shared_ptr<LocalVisualClicker> current_visual_clicker();

// ---- Song queries (favourites) -------------------------------------------------------------------
// Becomes SongQueries: get_favorites rows carry at least "name"; create_favorites sets favorite and
// is_cover in data and throws on a stored name; remove_from_favorite throws when nothing matches.
class FavoriteStore {
public:
    virtual ~FavoriteStore() = default;
    virtual std::vector<Json> get_favorites(bool case_sensitive = false) = 0;
    virtual Json create_favorites(Json& data) = 0;
    virtual void remove_from_favorite(const std::string& name) = 0;
};

// In-memory stand-in until the data layer is merged.
class MemoryFavoriteStore : public FavoriteStore {
public:
    std::vector<Json> get_favorites(bool case_sensitive = false) override;
    Json create_favorites(Json& data) override;
    void remove_from_favorite(const std::string& name) override;

private:
    std::vector<Json> rows_;
};

// The tab class's shared query object. Becomes a static `SongQueries song_queries`.
FavoriteStore& song_queries();
void set_song_queries(std::shared_ptr<FavoriteStore> store);

// ---- Widget toolkit -------------------------------------------------------------------------------
// Family of the icon font res/rezizur.otf (loaded once); empty when the file is missing.
// Becomes the widget toolkit's SymbolButton font.


// The current language's text of a message id: MainApp::trans() when set, else the id.
// Becomes the widget toolkit's binding to app.trans[...].
QString translated_label(const QString& message_id);

// Becomes SymbolLabelButton: a 60 x 60 dp button showing an icon glyph and, while the preference
// "show_labels_on_icons" is on, its translated label in small grey text under it.
class LocalSymbolLabelButton : public QAbstractButton, public Relabelable {
public:
    LocalSymbolLabelButton(QString icon, QString label_id, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    void set_icon(const QString& icon);
    QColor color() const { return color_; }
    void set_color(const QColor& color);
    QString label() const { return label_; }
    void reset_label() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString icon_;
    QString label_id_;
    QString label_;
    QColor color_{Qt::white};
};

// Becomes SymbolLabelToggleButton: shows values[0] (glyph, colour) while not enabled, values[1] while
// enabled; only its owner changes enabled.
class LocalSymbolLabelToggleButton : public LocalSymbolLabelButton {
public:
    LocalSymbolLabelToggleButton(std::vector<std::pair<QString, QColor>> values, QString label_id,
                                 QWidget* parent = nullptr);
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);

private:
    std::vector<std::pair<QString, QColor>> values_;
    bool enabled_ = false;
};

// Becomes FlashingPointLabel: one beat dot coloured by strength and lit state; lit() from any thread
// lights it and dims its siblings on the main thread; a release on a clickable dot steps its strength
// round 0..3 and hands (index, strength) to write_back (the tab's clicks_params[index]).
class LocalFlashingPoint : public QWidget {
public:
    LocalFlashingPoint(int strength, std::function<void(int, int)> write_back, int index, bool clickable,
                       QWidget* parent = nullptr);
    void lit();
    bool is_lit() const { return lit_; }
    int strength() const { return strength_; }
    int index() const { return index_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int strength_;
    std::function<void(int, int)> write_back_;
    int index_;
    bool clickable_;
    bool lit_ = false;
};

// Becomes the widget toolkit's overlay base of popups: a full-window child of the main window that
// dims what lies under it, with open() and dismiss().
class LocalOverlay : public QWidget {
public:
    explicit LocalOverlay(QWidget* anchor);
    virtual void open();
    void dismiss();
    bool is_open() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> anchor_;
};

}  // namespace rvx
