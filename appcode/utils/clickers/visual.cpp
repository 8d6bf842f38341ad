#include "appcode/utils/clickers/visual.h"

#include <exception>
#include <vector>

#include "appcode/utils/dot_row.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/tab_protocol.h"

namespace rvx {

// Lives on the main thread. A click queued on it runs only while it exists and uses only what it
// holds, so it stays safe when the last owner of the visual clicker lets go on an engine's thread.
class VisualClicker::Dots : public QObject {
public:
    Dots(Route route, QWidget* container) : route_(route), container_(container) {}

    QWidget* container() const { return container_.data(); }

    void deliver(int count, int strength) {
        try {
            if (route_ == Route::metronome) light_row_dot(count);
            else if (route_ == Route::concert) blink_dot(strength);
        } catch (const std::exception& e) {
            debug_print("visual click not shown:", e.what());
        } catch (...) {
            debug_print("visual click not shown");
        }
    }

    void light_row_dot(int count) {
        const std::vector<BeatDot*> dots = row_dots_of<BeatDot>(container_.data());
        if (count < 1 || count > static_cast<int>(dots.size())) return;
        dots[count - 1]->_lit();  // already on the main thread: no second hop
    }

    void blink_dot(int strength) {
        if (auto* dot = dynamic_cast<BeatDot*>(container_.data())) dot->_blink(strength);
    }

private:
    const Route route_;
    const QPointer<QWidget> container_;
};

VisualClicker::VisualClicker(QObject* root) : root_(root) {
    QWidget* container = nullptr;
    if (const auto* tab = dynamic_cast<const TabBeatDotRow*>(root)) {
        debug_print("root to metronom");
        flashing_function_ = Route::metronome;
        container = tab->beat_dot_row();
    } else if (const auto* tab = dynamic_cast<const TabBlinkingDot*>(root)) {
        debug_print("root to koncert");
        flashing_function_ = Route::concert;
        container = dynamic_cast<QWidget*>(tab->blinking_dot());
    } else {
        debug_print("root nie ma punktów");
    }
    dots_ = make_main_thread_object<Dots>(flashing_function_, container);
}

VisualClicker::~VisualClicker() = default;

QWidget* VisualClicker::flashing_container() const { return dots_->container(); }

void VisualClicker::update(int count, int strength) {
    // Only immutable members are read here: the engine's thread never touches a widget.
    if (flashing_function_ == Route::none) return;
    Dots* dots = dots_.get();
    run_on_main_thread(dots, [dots, count, strength]() { dots->deliver(count, strength); });
}

void VisualClicker::handle_metronome_flashing_dots(int count, int /*strength: the dot shows its own*/) {
    dots_->light_row_dot(count);
}

void VisualClicker::handle_concert_flashing_dot(int /*count*/, int strength) { dots_->blink_dot(strength); }

}  // namespace rvx
