#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace rvx {

// Turns each click of the running engine into a visual beat on the tab that created it: lights the
// beat's dot in the metronome tab's row, or blinks the concert tab's single dot.
// Hold it in a std::shared_ptr (MainApp::set_visual_clicker): a report in flight keeps only a weak
// reference, so a visual clicker replaced meanwhile shows nothing.
class VisualClicker : public std::enable_shared_from_this<VisualClicker> {
public:
    enum class Route { none, metronome, concert };

    // root offers TabMetronomeMode; its children with the object names of the mode's ids are the
    // targets. Main thread.
    explicit VisualClicker(QObject* root);
    virtual ~VisualClicker() = default;

    // Any thread: hands (count, strength) to the main thread, where the dot is picked and changed.
    // Never throws; a position beyond the row or a dot gone shows nothing.
    virtual void update(int count, int strength);

    // The routes, on the main thread.
    void handle_metronome_flashing_dots(int count = 1, int strength = 1);
    void handle_concert_flashing_dot(int count = 1, int strength = 1);

    QObject* root() const { return root_.data(); }
    Route flashing_function() const { return flashing_function_; }
    QWidget* flashing_container() const { return flashing_container_.data(); }

private:
    void deliver(int count, int strength);

    QPointer<QObject> root_;
    Route flashing_function_ = Route::none;
    QPointer<QWidget> flashing_container_;
};

}  // namespace rvx
