#pragma once
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "appcode/const.h"
#include "appcode/forms/form_input.h"
#include "appcode/utils/json.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/lists.h"
#include "appcode/widgets/overlay.h"

namespace rvx {

// Where a drop-down list content_height high stands in an area of area_size (y down) for an opener
// at opener: as wide as the opener and level with it, moved left to stay inside the area (never
// past its left edge); below the opener when the whole list fits there, else above it when it
// fits there, else on the side with more room, cut to that room (the list then scrolls).
QRect drop_down_geometry(QSize area_size, const QRect& opener, int content_height);

// One choice of a drop-down: its label (a message id) and its value. It shows the label in the
// current language (Trans::_, the label itself when no catalogue holds it).
struct FormDropDownOption {
    QString label;
    Json value;

    QString text() const { return translated(label, TextLookup::catalogue); }
};

class FormDropDown;

// The options of an open drop-down, one 36 dp row each, drawn as buttons on black: the toolkit's
// scrolling list (dragged by finger or mouse); a tap on a row chooses it.
class FormDropDownList : public RecycleList {
    Q_OBJECT
public:
    explicit FormDropDownList(FormDropDown* dropdown);
    void set_options(const std::vector<FormDropDownOption>& options);

protected:
    void on_touch_down(const QPoint& pos) override;
    void on_tap(const QPoint& down, const QPoint& up) override;
    void on_touch_cancel() override;

private:
    void set_pressed_row(int row);
    FormDropDown* dropdown_;
};

// The list of a select input's options, opened over the opener's window and attached to the
// opener (see drop_down_geometry). It dims nothing; a touch outside the list or Escape closes it
// without a choice, and choosing closes it after on_select has run. Kept when closed, so its
// opener opens it again.
class FormDropDown : public Overlay {
    Q_OBJECT
public:
    explicit FormDropDown(QWidget* parent = nullptr);

    void add_option(FormDropDownOption option);
    const std::vector<FormDropDownOption>& options() const { return options_; }
    // Opens the list over opener's window, attached to opener.
    void open_for(QWidget* opener);
    QWidget* attach_to() const { return attach_to_; }
    // Runs on_select with option, then closes the list (also when on_select throws).
    void select(const FormDropDownOption& option);
    FormDropDownList* list() const { return list_; }
    // Where the list stands in the drop-down's coordinates (the opener's window).
    QRect list_geometry() const;

    std::function<void(const FormDropDownOption& option)> on_select;

protected:
    void layout_content() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<FormDropDownOption> options_;
    FormDropDownList* list_;
    QPointer<QWidget> attach_to_;
};

// The select input of the forms: a button (full width, 36 dp, font 18 dp) showing the chosen
// option's label; a release opens its drop-down of `choices`, and choosing an option shows the
// option's label (following the language) and stores its value. `choices` is a JSON object,
// label (a message id) -> value, listed in its order. `initial`, a pair (text shown as it is,
// value), may name a value that is no choice. `callback` runs after every real change of `value`
// once the input is built: a choice with another value or set_value by code; never during
// construction and never for the value it already holds (another label with an equal value
// included). The form operations read it as a "select" field: text() and value().
class FormDropDownTrigger : public Button, public FormInput {
    Q_OBJECT
public:
    static constexpr const char* type = FieldType::SELECT;
    using Initial = std::pair<QString, Json>;

    // Throws std::invalid_argument when choices is not a JSON object.
    FormDropDownTrigger(const QString& name, const Json& choices, std::optional<Initial> initial = std::nullopt,
                        std::function<void()> callback = {}, QWidget* parent = nullptr);
    ~FormDropDownTrigger() override;

    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    const Json& choices() const { return choices_; }
    const std::optional<Initial>& initial() const { return initial_; }
    bool initialized() const { return initialized_; }
    FormDropDown* dropdown() const { return dropdown_; }

    QString text() const override { return Button::text(); }
    Json value() const override { return value_; }
    // A value that differs from the held one runs on_value.
    void set_value(const Json& value);
    // The drop-down's choice: shows the option's label, then takes its value.
    void select_value(const FormDropDownOption& option);

    std::function<void()> callback;

private:
    void create_options();
    void handle_initial();
    void on_value();

    QString name_;
    Json choices_;
    std::optional<Initial> initial_;
    Json value_;
    bool initialized_ = false;
    QPointer<FormDropDown> dropdown_;
};

}  // namespace rvx
