#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "appcode/forms/form_input.h"
#include "appcode/utils/json.h"

namespace rvx {

// The kind of a form field; it decides which property of the input is read and how it converts.
enum class FieldKind { text, integer, boolean, select };

// Bounds of an integer field; both are allowed values.
struct FieldLimits {
    long long min = 0;
    long long max = 0;
};

// One field's parameters.
struct FormField {
    FieldKind type = FieldKind::text;
    FormInput* input = nullptr;
    bool required = false;                 // may not be left empty (not read for boolean fields)
    std::optional<FieldLimits> limits{};   // integer fields
    std::optional<std::string> subtype{};  // select fields: "int" gives an integer, anything else a text
    bool password = false;                 // a secret; its input shows the text masked
};

// Field name -> parameters; the order of the entries is the order of every operation and result.
using FormFields = std::vector<std::pair<std::string, FormField>>;

// The codes of the errors table.
namespace FormErrorCode {
inline constexpr const char* required = "required";
inline constexpr const char* not_number = "not_number";
inline constexpr const char* invalid_value = "invalid_value";
}  // namespace FormErrorCode

// Writes the inputs from data (field name -> value): a boolean field's state is "down" when its
// value is true (a true value in general) and "normal" otherwise; an integer or text field takes the
// value's text (a number in decimal digits, null as the empty text); select fields are left as
// they are. Empty or null data changes nothing. A field missing from non-empty data throws
// nlohmann's out_of_range there, the fields before it already written.
void fill_form(const FormFields& inputs, const Json& data);

// The errors table (field name -> code, in table order, at most one per field; empty: valid):
// "required" for an empty text of a required field that is not boolean; for integer fields
// "not_number" unless the text is all decimal digits, then "invalid_value" outside the limits
// (or beyond 64 bits).
Json form_errors(const FormFields& inputs);

// The typed values (field name -> value, in table order): text for text fields, the integer of an
// integer field (0 for the empty text), the select value as an integer (subtype "int") or as text,
// true/false for boolean fields. Meant for a form without errors: an integer text that is not all
// digits throws std::invalid_argument, a select field without subtype std::invalid_argument.
Json clean_form(const FormFields& inputs);

// The three form operations over a popup's own table: the popup takes it as a second base, sets
// `inputs` when it has built its inputs and `data` to the edited record's field map (empty for a
// new record).
class PopupFormMixin {
public:
    FormFields inputs;
    Json data = Json::object();

    void fill_form_with_initial_data() { fill_form(inputs, data); }
    Json form_have_errors() const { return form_errors(inputs); }
    Json clean_form_values() const { return clean_form(inputs); }

protected:
    ~PopupFormMixin() = default;
};

}  // namespace rvx
