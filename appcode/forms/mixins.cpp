/*
 * Moves values between a form's field table and its input widgets, one pass over the table per
 * operation: fill_form writes record data into the inputs, form_errors checks what they hold, and
 * clean_form reads it back as typed values. Nothing is kept between calls; the inputs hold the
 * state. The check is meant to run before the read, which throws on an integer text that cannot be
 * converted.
 */
#include "appcode/forms/mixins.h"

#include <stdexcept>

#include "appcode/forms/input_filter.h"
#include "appcode/utils/text_forms.h"

namespace rvx {

namespace {

FormInput& input_of(const std::string& name, const FormField& field) {
    if (!field.input) throw std::invalid_argument("form field " + name + " has no input");
    return *field.input;
}

// A value's truth as the record maps carry it: booleans, 0/1 integers, null.
bool truthy(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_null()) return false;
    if (value.is_number()) return value != 0;
    // Only the empty string is false: the texts "0" and "false" both count as true.
    if (value.is_string()) return !value.get<std::string>().empty();
    return !value.empty();
}

// A string goes in as it is, without the quotes dump() would put around it; the number 12 becomes
// "12".
QString text_form(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

long long integer_of_text(const std::string& name, const QString& text) {
    if (text.isEmpty()) return 0;
    const auto value = decimal_value(text);
    if (!value) throw std::invalid_argument("form field " + name + ": not an integer: " + text.toStdString());
    return *value;
}

// A select value as an integer: a number (a fraction loses its part) or a text that Python's
// int() reads.
long long integer_of_value(const std::string& name, const Json& value) {
    if (value.is_number()) {
        // A number that gives no integer here fails the boolean and string tests too, and so ends
        // in the throw.
        if (const auto v = saturated_integer(value)) return *v;
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string())
        if (const auto v = python_int_text(value.get_ref<const std::string&>())) return *v;
    throw std::invalid_argument("form field " + name + ": not an integer value: " + value.dump());
}

}  // namespace

void fill_form(const FormFields& inputs, const Json& data) {
    // Has to come before the loop: at() would throw on the empty data of a new record.
    if (data.is_null() || data.empty()) return;
    for (const auto& [name, field] : inputs) {
        switch (field.type) {
        case FieldKind::boolean:
            input_of(name, field).set_state(truthy(data.at(name)) ? QStringLiteral("down") : QStringLiteral("normal"));
            break;
        case FieldKind::integer:
        case FieldKind::text:
            input_of(name, field).set_text(text_form(data.at(name)));
            break;
        case FieldKind::select:
            break;
        }
    }
}

Json form_errors(const FormFields& inputs) {
    Json errors = Json::object();
    for (const auto& [name, field] : inputs) {
        const QString text = input_of(name, field).text();
        // An unticked checkbox has an empty text, so boolean fields are left out. The continue
        // keeps "required" from being replaced by a number error for the same field.
        if (field.required && field.type != FieldKind::boolean && text.isEmpty()) {
            errors[name] = FormErrorCode::required;
            continue;
        }
        if (field.type != FieldKind::integer) continue;
        if (!all_decimal_digits(text)) {
            errors[name] = FormErrorCode::not_number;
            continue;
        }
        const auto value = decimal_value(text);
        // Both bounds pass: with limits 20 to 300, 20 and 300 are valid and 301 is not.
        if (!value || (field.limits && (field.limits->min > *value || *value > field.limits->max)))
            errors[name] = FormErrorCode::invalid_value;
    }
    return errors;
}

Json clean_form(const FormFields& inputs) {
    Json values = Json::object();
    for (const auto& [name, field] : inputs) {
        FormInput& input = input_of(name, field);
        switch (field.type) {
        case FieldKind::text:
            values[name] = input.text().toStdString();
            break;
        case FieldKind::integer:
            values[name] = integer_of_text(name, input.text());
            break;
        case FieldKind::select: {
            if (!field.subtype) throw std::invalid_argument("select field " + name + " has no subtype");
            const Json value = input.value();
            if (*field.subtype == "int")
                values[name] = integer_of_value(name, value);
            else
                values[name] = text_form(value).toStdString();
            break;
        }
        case FieldKind::boolean:
            // Mirrors fill_form, which writes "down" for a true value.
            values[name] = input.state() == QLatin1String("down");
            break;
        }
    }
    return values;
}

}  // namespace rvx
