/*
 * Holds the metre of a playing tab and tells listeners when it changes. Tempo and count are
 * clamped and a division is checked before it is compared with the stored value; a pattern is
 * compared as it comes. The new value is stored before the signal goes out, so a listener that
 * reads the object back sees it. Count and pattern are independent here: setting one does not
 * resize or alter the other.
 */
#include "appcode/views/metre_state.h"

#include <stdexcept>
#include <string>

#include "appcode/const.h"
#include "appcode/utils/clickers/base.h"

namespace rvx {

// Clamps in long long and narrows afterwards, so a value too big for int, such as 5000000000,
// gives the maximum tempo instead of wrapping.
int clamp_tempo(long long value) {
    return static_cast<int>(clamp_bounded<long long>(value, MetronomeConst::MINIMUM_TEMPO, MetronomeConst::MAXIMUM_TEMPO));
}

int clamp_count(long long value) {
    return static_cast<int>(clamp_bounded<long long>(value, MetronomeConst::MINIMUM_COUNT, MetronomeConst::MAXIMUM_COUNT));
}

bool is_allowed_division(int division) { return MetronomeConst::division_label(division) != nullptr; }

QString division_label_text(int division) {
    const std::string* label = MetronomeConst::division_label(division);
    return label ? QString::fromStdString(*label) : QString();
}

MetreState::MetreState(QObject* parent)
    : QObject(parent),
      current_tempo_(MetronomeConst::DEFAULT_TEMPO),
      count_to_(MetronomeConst::DEFAULT_COUNT),
      division_(MetronomeConst::DEFAULT_DIVISION),
      clicks_params_(MetronomeConst::get_initial_click_order()) {}

bool MetreState::set_current_tempo(long long value) {
    const int v = clamp_tempo(value);
    // Compared after clamping: a step up from the maximum comes back to the same number, so it
    // returns false and emits nothing.
    if (v == current_tempo_) return false;
    current_tempo_ = v;
    emit current_tempo_changed(v);
    return true;
}

bool MetreState::set_count_to(long long value) {
    const int v = clamp_count(value);
    if (v == count_to_) return false;
    count_to_ = v;
    emit count_to_changed(v);
    return true;
}

bool MetreState::set_division(int value) {
    // Thrown before anything is stored or emitted, so a refused division leaves the metre as it
    // was.
    if (!is_allowed_division(value))
        throw std::invalid_argument("division " + std::to_string(value) + " is not one of 3, 4, 6, 8, 12, 16");
    if (value == division_) return false;
    division_ = value;
    emit division_changed(value);
    return true;
}

bool MetreState::set_clicks_params(std::vector<int> value) {
    if (value == clicks_params_) return false;
    clicks_params_ = std::move(value);
    emit clicks_params_changed();
    return true;
}

void MetreState::set_clicks_params_item(int index, int strength) {
    if (index < 0 || index >= static_cast<int>(clicks_params_.size()))
        throw std::out_of_range("no beat " + std::to_string(index));
    if (strength < 0 || strength > 3) throw std::invalid_argument("a click strength is 0 to 3");
    clicks_params_[static_cast<std::size_t>(index)] = strength;
    emit clicks_params_changed();
}

// Only checks and stores nothing, so it has to run before set_clicks_params. [2, 1, 1, 1] passes;
// an empty pattern or [4] throws.
void MetreState::check_clicks_params(const std::vector<int>& value) {
    if (value.empty() || static_cast<int>(value.size()) > MetronomeConst::MAXIMUM_COUNT)
        throw std::invalid_argument("a click pattern has 1 to 12 beats");
    for (int s : value)
        if (s < 0 || s > 3) throw std::invalid_argument("a click strength is 0 to 3");
}

bool MetreState::start_engine(RytmoClickerBase& engine) const {
    // count_to_ is not handed over: the number of beats reaches the engine only as the length of
    // the pattern.
    engine.start(current_tempo_, clicks_params_, division_);
    if (engine.output_ok()) return true;
    engine.stop();
    return false;
}

}  // namespace rvx
