#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "appcode/utils/decorators.h"

namespace rvx {

// Turns each click of the running engine into a visual beat on the tab that created it: lights the
// beat's dot in the metronome tab's row, or blinks the concert tab's single dot.
// Hold it in a std::shared_ptr (MainApp::set_visual_clicker). Clicks reach the main thread queued on
// an object it holds there, so a visual clicker replaced meanwhile shows nothing.
class VisualClicker {
public:
    enum class Route { none, metronome, concert };

    // root offers TabBeatDotRow or TabBlinkingDot: the row or the dot it gives now is the target
    // for good; a root offering neither shows nothing. Main thread.
    explicit VisualClicker(QObject* root);
    virtual ~VisualClicker();
    VisualClicker(const VisualClicker&) = delete;
    VisualClicker& operator=(const VisualClicker&) = delete;

    // Any thread: hands (count, strength) to the main thread, where the dot is picked and changed.
    // Never throws; a position beyond the row or a dot gone shows nothing.
    virtual void update(int count, int strength);

    // The routes, on the main thread.
    void handle_metronome_flashing_dots(int count = 1, int strength = 1);
    void handle_concert_flashing_dot(int count = 1, int strength = 1);

    QObject* root() const { return root_.data(); }
    Route flashing_function() const { return flashing_function_; }
    QWidget* flashing_container() const;

private:
    class Dots;  // the main-thread side: the guard of the queued clicks and the container they change

    QPointer<QObject> root_;
    Route flashing_function_ = Route::none;
    MainThreadObject<Dots> dots_;
};

}  // namespace rvx
