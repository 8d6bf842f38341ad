/*
 * Makes each optional operation throw std::logic_error unless an input overrides it; of these
 * four, FormDropDownTrigger overrides value() alone.
 */
#include "appcode/forms/form_input.h"

#include <stdexcept>

namespace rvx {

void FormInput::set_text(const QString&) { throw std::logic_error("this input has no text to set"); }
QString FormInput::state() const { throw std::logic_error("this input has no state"); }
void FormInput::set_state(const QString&) { throw std::logic_error("this input has no state"); }
Json FormInput::value() const { throw std::logic_error("this input has no value"); }

}  // namespace rvx
