#include "appcode/utils/clickers/visual.h"

#include <QCoreApplication>
#include <exception>
#include <vector>

#include "appcode/utils/decorators.h"
#include "appcode/utils/dot_row.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/tab_protocol.h"

namespace rvx {

VisualClicker::VisualClicker(QObject* root) : root_(root) {
    const auto* tab = dynamic_cast<const TabMetronomeMode*>(root);
    const std::string mode = tab ? tab->metronome_mode() : std::string();
    if (mode == "metronome") {
        debug_print("root to metronom");
        flashing_function_ = Route::metronome;
        flashing_container_ = root->findChild<QWidget*>(QStringLiteral("layout_metronome_flashing_points"));
    } else if (mode == "concert") {
        debug_print("root to koncert");
        flashing_function_ = Route::concert;
        flashing_container_ = root->findChild<QWidget*>(QStringLiteral("layout_concert_flashing_point"));
    } else {
        debug_print("root nie ma punktów");
    }
}

void VisualClicker::update(int count, int strength) {
    // Only immutable members are read here: the engine's thread never touches a widget.
    if (flashing_function_ == Route::none) return;
    std::weak_ptr<VisualClicker> self = weak_from_this();
    if (self.expired()) return;
    run_on_main_thread(QCoreApplication::instance(), [self, count, strength]() {
        if (std::shared_ptr<VisualClicker> clicker = self.lock()) clicker->deliver(count, strength);
    });
}

void VisualClicker::deliver(int count, int strength) {
    try {
        if (flashing_function_ == Route::metronome) handle_metronome_flashing_dots(count, strength);
        else if (flashing_function_ == Route::concert) handle_concert_flashing_dot(count, strength);
    } catch (const std::exception& e) {
        debug_print("visual click not shown:", e.what());
    } catch (...) {
        debug_print("visual click not shown");
    }
}

void VisualClicker::handle_metronome_flashing_dots(int count, int /*strength: the dot shows its own*/) {
    const std::vector<BeatDot*> dots = row_dots_of<BeatDot>(flashing_container_.data());
    if (count < 1 || count > static_cast<int>(dots.size())) return;
    dots[count - 1]->_lit();  // already on the main thread: no second hop
}

void VisualClicker::handle_concert_flashing_dot(int /*count*/, int strength) {
    if (auto* dot = dynamic_cast<BeatDot*>(flashing_container_.data())) dot->_blink(strength);
}

}  // namespace rvx
