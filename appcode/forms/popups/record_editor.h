#pragma once
// The base of the song and playlist editors: saving with "Overwrite?", deleting with "Delete?",
// and the error boxes of a write that fails.
#include <QPointer>
#include <QString>
#include <optional>

#include "appcode/forms/mixins.h"
#include "appcode/forms/popups/titled_popup.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/json.h"

namespace rvx {

// A kind of record an editor stores (songs, playlists): how, and what it says of it (message ids,
// but for `name`).
struct RecordKind {
    const char* name;           // in debug lines ("song")
    const char* cannot_save;    // the key of the error box of a failed save, printed as "Failed <id>"
    const char* cannot_delete;  // the key of the error box of a failed delete
    const char* gone;           // the reason shown when the record is no longer stored
    // The id of the stored record of that name (letter case counts), if any.
    std::optional<qint64> (*id_named)(const QString& name);
    // Stores a new record, or the values on the record target: the stored id, nothing when the
    // database refused the row; DoesNotExist when target is no longer stored.
    std::optional<qint64> (*create)(const Json& values);
    std::optional<qint64> (*update)(std::optional<qint64> target, const Json& values);
    // Why the record id may not be deleted, as the error box lists it; empty when it may
    // (DoesNotExist when there is none). Null: a record of the kind may always be deleted.
    Json (*refusal)(std::optional<qint64> id);
    void (*remove)(std::optional<qint64> id);  // DoesNotExist when there is none
};

// A full-window editor of one stored record (or of a new one), opened over its opener's window.
// Save validates the form, asks "Overwrite?" before taking the name of another record and stores;
// delete asks "Delete?" and deletes. A write that fails, or that the database refuses, is shown in
// an error box over the editor, which stays open with what was typed; a write that succeeds closes
// the editor and goes out as the signal saved or deleted, to which the opener connects.
class RecordEditor : public TitledPopup, public PopupFormMixin, public ActionWithDeleteRowHost {
    Q_OBJECT
public:
    using PopupFormMixin::data;  // not QWidget's own

    // Shows the editor over the opener's window, then builds and fills the form.
    virtual void open();

    // Validates and stores the record; force_update is the confirmed "Overwrite?".
    void save_form(bool force_update);
    void save_form() override { save_form(false); }
    // Deletes the record; confirmed is the answered "Delete?".
    void delete_me(bool confirmed);
    void delete_me() override { delete_me(false); }
    void dismiss() override { Overlay::dismiss(); }
    std::optional<long long> obj_idx() const override { return obj_idx_; }

    QWidget* w_root() const { return w_root_; }

signals:
    // A save stored values (the form's, with what add_values adds; no id) in the record id, which
    // may be another record than the edited one after "Overwrite?"; the editor is dismissed.
    void saved(qint64 id, const Json& values);
    // A delete removed the edited record; the editor is dismissed.
    void deleted();

protected:
    // data: the edited record's field map (id included), empty for a new record; title_id: the
    // message id of the title.
    RecordEditor(QWidget* w_root, const Json& data, const QString& title_id, const RecordKind& kind,
                 double header_dp = 40);

    // Adds the action row and the inputs (the table `inputs`); open() fills them from data next.
    virtual void draw_form() = 0;
    // What the form holds beyond its inputs (the song's click order, the playlist's song order).
    virtual void add_values(Json& values) const = 0;

    QPointer<QWidget> w_root_;
    std::optional<long long> obj_idx_;

private:
    // The errors box over the editor (field or reason -> what is wrong).
    void show_errors(const Json& errors);
    void show_failure(const char* what_id, const QString& reason);

    const RecordKind& kind_;
};

}  // namespace rvx
