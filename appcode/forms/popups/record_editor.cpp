/*
 * Runs the save and delete flows shared by the record editors, leaving storage to the functions in
 * kind_ and the form's contents to the derived class. A save goes from validation through the name
 * lookup and decide_save() to a create or update; a delete goes from confirmation through the
 * optional refusal to the removal. Both confirmations call the same method again with the flag
 * set. Failures end in an error box with the editor still open, successes in dismiss() followed by
 * a signal.
 */
#include "appcode/forms/popups/record_editor.h"

#include <exception>
#include <string>

#include "appcode/forms/popups/save_decision.h"
#include "appcode/models.h"
#include "appcode/utils/misc.h"
#include "appcode/widgets/prompt_box.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

RecordEditor::RecordEditor(QWidget* w_root, const Json& data_, const QString& title_id, const RecordKind& kind,
                           double header_dp)
    : TitledPopup(title_id, nullptr, header_dp), w_root_(w_root), kind_(kind) {
    // Anything but a filled object counts as a new record; without an integer id obj_idx_ stays
    // empty, which decide_save() reads as nothing being edited.
    data = data_.is_object() && !data_.empty() ? data_ : Json::object();
    if (const auto it = data.find("id"); it != data.end() && it->is_number_integer()) obj_idx_ = it->get<qint64>();
}

void RecordEditor::open() {
    Overlay::open(w_root_ ? w_root_->window() : nullptr);
    // Drawing waits until here because draw_form() is pure virtual and cannot be reached from this
    // class's constructor.
    draw_form();
    fill_form_with_initial_data();
}

void RecordEditor::show_errors(const Json& errors) {
    auto* box = new ErrorsBox(Trans::_("Errors"), errors, this);
    box->open(this);
}

void RecordEditor::show_failure(const char* what_id, const QString& reason) {
    Json errors = Json::object();
    // The translated phrase serves as the key and the reason as its value, so a failed write fits
    // the same box as the validation errors.
    errors[Trans::_(what_id).toStdString()] = reason.toStdString();
    show_errors(errors);
}

void RecordEditor::save_form(bool force_update) {
    const Json errors = form_have_errors();
    if (!errors.empty()) {
        show_errors(errors);
        return;
    }
    Json values = clean_form_values();
    add_values(values);
    const std::string failed = std::string("Failed ") + kind_.cannot_save;
    std::optional<qint64> stored;
    try {
        // A missing or non-text name throws here, inside the try, and is shown like any other
        // failed save.
        const std::optional<qint64> found =
            kind_.id_named(QString::fromStdString(values.at("name").get<std::string>()));
        const SaveDecision decision = decide_save(found, obj_idx_, force_update);
        switch (decision.action) {
        case SaveDecision::Action::ask_overwrite: {
            // This call stops without storing. Confirming starts save_form(true), which validates
            // and looks the name up again: with record 5 edited and the name held by record 9, the
            // first pass asks and the second updates 9.
            auto* box = new ConfirmBox(
                Trans::_("Overwrite?"),
                [this](const Json& args) { save_form(args.value("force_update", false)); }, {},
                Json{{"force_update", true}}, this);
            box->open(this);
            return;
        }
        case SaveDecision::Action::create:
            stored = kind_.create(values);
            break;
        case SaveDecision::Action::update:
            stored = kind_.update(decision.target, values);
            break;
        }
    } catch (const DoesNotExist& e) {
        // This handler stands before the general one so that a vanished record is reported with
        // kind_.gone instead of the exception's text.
        print_line(failed);
        debug_print(e.what());
        show_failure(kind_.cannot_save, Trans::_(kind_.gone));
        return;
    } catch (const std::exception& e) {
        print_line(failed);
        debug_print(e.what());
        show_failure(kind_.cannot_save, QString::fromStdString(e.what()));
        return;
    }
    if (!stored) {
        // The database refused the row (a name already used): nothing was stored.
        print_line(failed);
        debug_print(std::string(kind_.name) + " not stored:", values.at("name").get<std::string>());
        show_failure(kind_.cannot_save, Trans::_("The database refused it, nothing was stored"));
        return;
    }
    dismiss();
    emit saved(*stored, values);
}

void RecordEditor::delete_me(bool confirmed) {
    if (!confirmed) {
        auto* box = new ConfirmBox(
            Trans::_("Delete?"), [this](const Json& args) { delete_me(args.value("confirmed", false)); }, {},
            Json{{"confirmed", true}}, this);
        box->open(this);
        return;
    }
    try {
        if (kind_.refusal) {
            // The refusal is asked only after the confirmation and just before the removal, so it
            // judges the record as it then stands.
            if (const Json refusal = kind_.refusal(obj_idx_); !refusal.empty()) {
                show_errors(refusal);
                return;
            }
        }
        kind_.remove(obj_idx_);
    } catch (const DoesNotExist& e) {
        debug_print(e.what());
        show_failure(kind_.cannot_delete, Trans::_(kind_.gone));
        return;
    } catch (const std::exception& e) {
        debug_print(e.what());
        show_failure(kind_.cannot_delete, QString::fromStdString(e.what()));
        return;
    }
    dismiss();
    emit deleted();
}

}  // namespace rvx
