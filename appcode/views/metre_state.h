#pragma once
#include <QObject>
#include <QString>
#include <vector>

namespace rvx {

class RytmoClickerBase;

// The bounds of tempo, metre and division that both playing tabs apply.

// A bounded number's assignment: above the maximum stores the maximum, anything else outside
// [minimum, maximum] the minimum.
template <typename T>
T clamp_bounded(T value, T minimum, T maximum) {
    if (value >= minimum && value <= maximum) return value;
    return value > maximum ? maximum : minimum;
}

int clamp_tempo(long long value);
int clamp_count(long long value);
bool is_allowed_division(int division);
// The label ALLOWED_DIVISIONS gives division, or an empty text for any other value.
QString division_label_text(int division);

// The metre a playing tab holds: tempo, count, division and a strength per beat. Tempo and count
// are clamped to their bounds; a division other than the six throws std::invalid_argument. Each
// *_changed signal fires on a real change only, but for set_clicks_params_item, which always
// tells; the setters return whether the value changed. A tab acts on the signals itself and
// re-emits them as its own for others (forward_changes); main thread.
class MetreState : public QObject {
    Q_OBJECT
public:
    // 120 BPM, 4 beats of [2, 1, 1, 1], division 4.
    explicit MetreState(QObject* parent = nullptr);

    int current_tempo() const { return current_tempo_; }
    bool set_current_tempo(long long value);
    int count_to() const { return count_to_; }
    bool set_count_to(long long value);
    int division() const { return division_; }
    bool set_division(int value);
    const std::vector<int>& clicks_params() const { return clicks_params_; }
    // Stored as given; see check_clicks_params for a pattern the user makes.
    bool set_clicks_params(std::vector<int> value);
    // clicks_params[index] = strength; std::out_of_range / std::invalid_argument for a bad one.
    void set_clicks_params_item(int index, int strength);
    // Throws std::invalid_argument unless value holds 1 to 12 strengths of 0 to 3.
    static void check_clicks_params(const std::vector<int>& value);

    // Re-emits every change as the owner's own signal of that property, at once, after the
    // listeners connected before.
    template <class Owner>
    void forward_changes(Owner* owner, void (Owner::*tempo)(int), void (Owner::*count)(int),
                         void (Owner::*division)(int), void (Owner::*clicks)()) {
        connect(this, &MetreState::current_tempo_changed, owner, tempo, Qt::DirectConnection);
        connect(this, &MetreState::count_to_changed, owner, count, Qt::DirectConnection);
        connect(this, &MetreState::division_changed, owner, division, Qt::DirectConnection);
        connect(this, &MetreState::clicks_params_changed, owner, clicks, Qt::DirectConnection);
    }

    // Starts engine on this metre. An engine whose output does not play is stopped again at once
    // (it tells the user itself) and false returned, so that no tab shows "playing" in silence.
    bool start_engine(RytmoClickerBase& engine) const;

signals:
    void current_tempo_changed(int value);
    void count_to_changed(int value);
    void division_changed(int value);
    void clicks_params_changed();

private:
    int current_tempo_;
    int count_to_;
    int division_;
    std::vector<int> clicks_params_;
};

}  // namespace rvx
