#pragma once
#include <QString>

#include "appcode/utils/json.h"

namespace rvx {

// What the form operations read and write of an input: its text (every kind), the state of a
// toggle ("normal" or "down") and the chosen value of a choice. An input offers what its kind has;
// the others throw std::logic_error, so a table that names the wrong input fails at that field.
class FormInput {
public:
    virtual ~FormInput() = default;

    virtual QString text() const = 0;
    virtual void set_text(const QString& text);
    virtual QString state() const;
    virtual void set_state(const QString& state);
    virtual Json value() const;
};

}  // namespace rvx
