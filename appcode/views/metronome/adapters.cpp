/*
 * Supplies the metronome tab with a click engine slot, beat dots, a favourites store and small
 * widgets. The engine and the visual clicker sit in atomic shared pointers, so one thread can
 * replace an object while another still uses the copy it fetched; the store slot is a plain shared
 * pointer. A beat goes from LocalVisualClicker::update to the main thread, which finds the dot by
 * its place in the row and calls lit(), and that dims the others. Touches run the other way: a
 * released dot steps its strength and reports it through write_back_.
 */
#include "appcode/views/metronome/adapters.h"
#include "appcode/widgets/markup.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "appcode/utils/decorators.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/utils/misc.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

// ---- Click engine --------------------------------------------------------------------------------
namespace {
std::atomic<std::shared_ptr<ClickEngine>> g_click_engine;
std::atomic<std::shared_ptr<LocalVisualClicker>> g_visual_clicker;
std::shared_ptr<FavoriteStore>& store_slot() {
    // Made on first use and never left null, as set_song_queries puts a fresh store in place of a
    // null one. song_queries can therefore dereference it unchecked.
    static std::shared_ptr<FavoriteStore> store = std::make_shared<MemoryFavoriteStore>();
    return store;
}
}  // namespace

// Null until an engine is installed. The returned pointer keeps the engine alive for the caller
// even if the slot is changed meanwhile.
std::shared_ptr<ClickEngine> app_click_engine(MainApp*) { return g_click_engine.load(); }
void set_app_click_engine(std::shared_ptr<ClickEngine> engine) { g_click_engine.store(std::move(engine)); }

// ---- Visual clicker -------------------------------------------------------------------------------
LocalVisualClicker::LocalVisualClicker(QWidget* root)
    : row_(root ? root->findChild<QWidget*>(QStringLiteral("layout_metronome_flashing_points")) : nullptr) {}

void LocalVisualClicker::update(int count, int /*strength*/) {
    QWidget* row = row_.data();
    if (!row) return;
    // The row may be deleted before the main thread gets to the lambda, so the lambda tests the
    // guard again.
    QPointer<QWidget> guard(row);
    run_on_main_thread(row, [guard, count]() {
        if (!guard) return;
        int n = 0;
        for (QObject* child : guard->children()) {
            if (auto* dot = dynamic_cast<LocalFlashingPoint*>(child)) {
                // Counts from 1 and counts dots only, so a layout or other child does not shift
                // the numbering: count 3 lights the third dot. A count of 0 or past the last dot
                // changes nothing.
                if (++n == count) {
                    dot->lit();
                    return;
                }
            }
        }
    });
}

// The row is looked up once, when the clicker is made, so root must already contain it. A rebuilt
// row needs a new call.
void bind_visual_clicker(MainApp*, QWidget* root) { g_visual_clicker.store(std::make_shared<LocalVisualClicker>(root)); }
std::shared_ptr<LocalVisualClicker> current_visual_clicker() { return g_visual_clicker.load(); }

// ---- Song queries ---------------------------------------------------------------------------------
std::vector<Json> MemoryFavoriteStore::get_favorites(bool case_sensitive) {
    // Sorts a copy; rows_ stays in order of insertion.
    std::vector<Json> out = rows_;
    auto key = [case_sensitive](const Json& row) {
        QString name = QString::fromStdString(row["name"].get<std::string>());
        return case_sensitive ? name : name.toLower();
    };
    // The stable sort keeps names that compare equal, such as "Abba" and "abba" without case, in
    // order of insertion. Each row must hold a string "name".
    std::stable_sort(out.begin(), out.end(), [&](const Json& a, const Json& b) { return key(a) < key(b); });
    return out;
}

Json MemoryFavoriteStore::create_favorites(Json& data) {
    // Written into the caller's data before the duplicate test, so both flags stay set there even
    // when the call throws. Names are compared exactly, case included.
    data["favorite"] = true;
    data["is_cover"] = false;
    for (const Json& row : rows_)
        if (row["name"] == data["name"]) throw std::runtime_error("UNIQUE constraint failed: song.name");
    rows_.push_back(data);
    return data;
}

void MemoryFavoriteStore::remove_from_favorite(const std::string& name) {
    auto it = std::find_if(rows_.begin(), rows_.end(), [&](const Json& row) { return row["name"] == name; });
    if (it == rows_.end()) throw std::runtime_error("Song matching query does not exist");
    rows_.erase(it);
}

// The reference holds only until set_song_queries replaces the store, so fetch it anew instead of
// keeping it.
FavoriteStore& song_queries() { return *store_slot(); }
void set_song_queries(std::shared_ptr<FavoriteStore> store) {
    store_slot() = store ? std::move(store) : std::make_shared<MemoryFavoriteStore>();
}

// ---- Widget toolkit -------------------------------------------------------------------------------

QString translated_label(const QString& message_id) {
    if (const MainApp* app = MainApp::get_running_app()) {
        if (auto table = app->trans()) return (*table)[message_id];
    }
    return message_id;
}

namespace {
QFont glyph_font(double pixel_size) {
    QFont font;
    const QString family = icon_font_family();
    if (!family.isEmpty()) font.setFamily(family);
    // Qt takes only pixel sizes above zero, so anything below 1 is raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(pixel_size)));
    return font;
}
}  // namespace

LocalSymbolLabelButton::LocalSymbolLabelButton(QString icon, QString label_id, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)), label_id_(std::move(label_id)) {
    setFixedSize(static_cast<int>(dp(60)), static_cast<int>(dp(60)));
    if (MainApp* app = MainApp::get_running_app()) {
        app->register_label(this);
        // With this as the context object, Qt drops the connection when the button is destroyed.
        QObject::connect(app, &MainApp::trans_changed, this, [this] { reset_label(); });
    }
    reset_label();
}

void LocalSymbolLabelButton::set_icon(const QString& icon) {
    icon_ = icon;
    update();
}

void LocalSymbolLabelButton::set_color(const QColor& color) {
    color_ = color;
    update();
}

void LocalSymbolLabelButton::reset_label() {
    label_ = translated_label(label_id_);
    // paintEvent draws label_ itself; this keeps the base button's own text in step with it.
    setText(label_);
    update();
}

void LocalSymbolLabelButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown()) p.fillRect(rect(), QColor(255, 255, 255, 30));
    const bool show_label = get_preference("show_labels_on_icons").value_or(true);
    QRectF icon_box = rect();
    // The icon gives up the lower part to the label: in a 60 px button its box ends at 43.2 and
    // the label starts at 42. With labels off the glyph is centred in the whole button.
    if (show_label) icon_box.setBottom(height() * 0.72);
    p.setPen(color_);
    p.setFont(glyph_font(dp(26)));
    p.drawText(icon_box, Qt::AlignCenter, icon_);
    if (show_label) {
        QFont small;
        small.setPixelSize(std::max(1, static_cast<int>(dp(10))));
        p.setFont(small);
        p.setPen(QColor(128, 128, 128));
        p.drawText(QRectF(0, height() * 0.7, width(), height() * 0.3), Qt::AlignHCenter | Qt::AlignTop, label_);
    }
}

LocalSymbolLabelToggleButton::LocalSymbolLabelToggleButton(std::vector<std::pair<QString, QColor>> values,
                                                           QString label_id, QWidget* parent)
    : LocalSymbolLabelButton(values.at(0).first, std::move(label_id), parent), values_(std::move(values)) {
    // Uses values_, since the parameter has been moved from by now. The base was built before that
    // move, so its values.at(0) still found the first pair; an empty list throws there.
    set_color(values_.at(0).second);
}

void LocalSymbolLabelToggleButton::set_enabled(bool on) {
    enabled_ = on;
    // Needs two pairs: with only one, at(1) throws std::out_of_range when enabling.
    const auto& [glyph, colour] = values_.at(on ? 1 : 0);
    set_icon(glyph);
    set_color(colour);
    reset_label();
}

LocalFlashingPoint::LocalFlashingPoint(int strength, std::function<void(int, int)> write_back, int index,
                                       bool clickable, QWidget* parent)
    : QWidget(parent), strength_(strength), write_back_(std::move(write_back)), index_(index), clickable_(clickable) {}

void LocalFlashingPoint::lit() {
    QPointer<LocalFlashingPoint> self(this);
    run_on_main_thread(this, [self]() {
        if (!self) return;
        if (QWidget* row = self->parentWidget()) {
            // Dims the other dots under the same parent before lighting this one, so at most one
            // dot of a row is lit.
            for (QObject* child : row->children())
                if (auto* dot = dynamic_cast<LocalFlashingPoint*>(child); dot && dot != self) {
                    dot->lit_ = false;
                    dot->update();
                }
        }
        self->lit_ = true;
        self->update();
    });
}

void LocalFlashingPoint::paintEvent(QPaintEvent*) {
    QColor colour;
    try {
        colour = get_flashing_dot_color(strength_, lit_);
    } catch (const std::exception&) {
        // Fallback colours, indexed by strength, for when get_flashing_dot_color throws.
        static const QColor dim[4] = {QColor(40, 40, 40), QColor(60, 90, 60), QColor(100, 90, 40), QColor(100, 40, 40)};
        static const QColor bright[4] = {QColor(90, 90, 90), QColor(60, 230, 60), QColor(250, 220, 40),
                                         QColor(250, 50, 50)};
        // Keeps the index inside the four entries: a strength of 7 is drawn as 3.
        const int s = std::clamp(strength_, 0, 3);
        colour = lit_ ? bright[s] : dim[s];
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double size = std::min({dp(50), double(width()), double(height())});
    if (!icon_font_family().isEmpty()) {
        p.setPen(colour);
        p.setFont(glyph_font(size));
        p.drawText(rect(), Qt::AlignCenter, QString(QChar(0xF111)));  // filled circle
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // Without the icon font a plain circle stands in: in a 60 x 60 px widget with size 50 it
        // is 40 px across, 10 px from each edge.
        p.drawEllipse(QRectF((width() - size * 0.8) / 2, (height() - size * 0.8) / 2, size * 0.8, size * 0.8));
    }
}

// Accepting the press makes Qt send this dot the matching release; an ignored press would pass to
// the parent.
void LocalFlashingPoint::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LocalFlashingPoint::mouseReleaseEvent(QMouseEvent* event) {
    event->ignore();  // the tab's content still sees every touch-up
    // Sliding off the dot before letting go leaves its strength alone.
    if (!clickable_ || !rect().contains(event->position().toPoint())) return;
    // Steps 0, 1, 2, 3 and back to 0. The new value is stored before write_back_ runs, so a
    // callback reading strength() gets it.
    strength_ = strength_ == 3 ? 0 : strength_ + 1;
    update();
    if (write_back_) write_back_(index_, strength_);
}

LocalOverlay::LocalOverlay(QWidget* anchor) : QWidget(nullptr), anchor_(anchor) { hide(); }

void LocalOverlay::open() {
    QWidget* window = anchor_ ? anchor_->window() : nullptr;
    // Joins the anchor's window on first opening, or again if the anchor has moved to another one.
    // As its child the overlay is deleted with that window. Changing the parent hides a widget, so
    // show() has to come after.
    if (window && parentWidget() != window) {
        setParent(window);
        window->installEventFilter(this);
    }
    if (window) setGeometry(window->rect());
    show();
    raise();
}

// Only hides: the overlay keeps its parent and event filter and can be opened again.
void LocalOverlay::dismiss() { hide(); }

void LocalOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 230));
}

bool LocalOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Follows the window's size while it is the parent; a former window that still carries the
    // filter is ignored. The event is passed on, so the window handles its own resize too.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace rvx
