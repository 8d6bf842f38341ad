#pragma once
#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <functional>
#include <optional>
#include <utility>

#include "appcode/const.h"
#include "appcode/forms/form_input.h"
#include "appcode/forms/input_filter.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

// The one input filter of a form's text input, run by Qt on every change of the text. A change is
// read as the removal of a selection plus an insertion, and the insertion goes through
// filter_insertion: a refused insertion still takes the selection out, one that is too long is
// cut to fit. So every way the user inserts text (typing, a paste by shortcut, context menu or
// middle button, a drop, an input-method commit, undo and redo) is filtered alike. A text set by
// code through the input's set_text is taken whole.
//
// Rewriting the text of an edit clears Qt's undo history. So within a user edit (UserEdit) an
// edit the filter changes is refused instead, which Qt takes back keeping its history, and what
// the filter keeps of it is left pending for the input to replay as an edit of its own: a cut
// insertion is undone and redone like any other. Elsewhere (undo, redo, calls from code) Qt
// does not always take a refused change back, so the filtered text is written in place.
class InsertionFilter : public QValidator {
    Q_OBJECT
public:
    InsertionFilter(InsertionRules rules, QLineEdit* input);

    const InsertionRules& rules() const { return rules_; }
    State validate(QString& text, int& cursor) const override;

    // While one is open, changes are taken whole.
    class WholeText {
    public:
        explicit WholeText(InsertionFilter& filter) : filter_(filter) { ++filter_.whole_; }
        ~WholeText() { --filter_.whole_; }
        WholeText(const WholeText&) = delete;
        WholeText& operator=(const WholeText&) = delete;

    private:
        InsertionFilter& filter_;
    };

    // While one is open, a changed edit is refused and its remainder left pending.
    class UserEdit {
    public:
        explicit UserEdit(InsertionFilter& filter) : filter_(filter) { ++filter_.user_edits_; }
        ~UserEdit() { --filter_.user_edits_; }
        UserEdit(const UserEdit&) = delete;
        UserEdit& operator=(const UserEdit&) = delete;

    private:
        InsertionFilter& filter_;
    };
    bool in_user_edit() const { return user_edits_ > 0; }

    // What the filter kept of a refused edit: in `base`, the text the edit was made in, `length`
    // units from `start` are replaced by `text`.
    struct Replacement {
        QString base;
        int start = 0;
        int length = 0;
        QString text;
    };
    // The remainder of the latest refused user edit, if any; taking it clears it.
    std::optional<Replacement> take_pending() { return std::exchange(pending_, std::nullopt); }

private:
    InsertionRules rules_;
    QString before_;  // the input's text as it stands before the change under validation
    int whole_ = 0;
    int user_edits_ = 0;
    mutable std::optional<Replacement> pending_;
};

// The single-line text inputs of the forms: Qt's own line edit with the insertion filter.
// Taking the focus, however it comes, asks for the on-screen keyboard (where the platform has one:
// the kiosk's Qt virtual keyboard), which neither capitalises nor suggests words in them
// (TEXT_INPUT_HINTS); Enter takes the focus away.
class FormLineInput : public QLineEdit, public FormInput {
    Q_OBJECT
public:
    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    qsizetype max_chars() const { return filter_->rules().max_chars; }

    QString text() const override { return QLineEdit::text(); }
    // The value of a field, set by code: taken whole. A text longer than max_chars is never cut:
    // it is kept, a warning names it, over_limit() says so and the filter lets nothing more in.
    void set_text(const QString& text) override;
    void setText(const QString& text) { set_text(text); }
    bool over_limit() const { return character_count(QLineEdit::text()) > max_chars(); }

protected:
    FormLineInput(const QString& name, InsertionRules rules, QWidget* parent);
    // Every event is a user edit (see InsertionFilter) but the undo and redo keys.
    bool event(QEvent* e) override;
    // Qt's menu, whose Paste (run after this event) is a user edit of its own.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // Runs fn as a user edit; once the outermost one has ended, and Qt with it has closed the
    // edit's undo step, the remainder of an edit the filter refused is inserted where the edit was.
    void user_edit(const std::function<void()>& fn);

    QString name_;
    InsertionFilter* filter_ = nullptr;
};

// Decimal digits only (any script), up to 3; asks the on-screen keyboard for its digits layout.
class FormNumberInput : public FormLineInput {
    Q_OBJECT
public:
    static constexpr const char* type = FieldType::NUMBER;
    static constexpr qsizetype max_chars_limit = 3;

    explicit FormNumberInput(const QString& name = QStringLiteral("xxx"), QWidget* parent = nullptr);
};

// Any characters, up to 64.
class FormTextInput : public FormLineInput {
    Q_OBJECT
public:
    static constexpr const char* type = FieldType::STRING;
    static constexpr qsizetype max_chars_limit = 64;

    explicit FormTextInput(const QString& name = QStringLiteral("xxx"), QWidget* parent = nullptr);

    // A secret (the login's password): the text is shown masked, and the keyboard is told it is
    // hidden and sensitive (SECRET_INPUT_HINTS).
    bool password() const { return echoMode() == QLineEdit::Password; }
    void set_password(bool on);
};

// A check box of the forms: a toggle button whose state ("normal" or "down") flips on every press;
// while down it shows the mark "X" on the pressed face. 36 x 36 dp.
class FormCheckboxInput : public Button, public FormInput {
    Q_OBJECT
public:
    explicit FormCheckboxInput(QWidget* parent = nullptr);

    QString name() const { return name_; }
    void set_name(const QString& name) { name_ = name; }
    // The form's default (`default` in the form rules); nothing in the input reads it.
    bool default_() const { return default_value_; }
    void set_default(bool value) { default_value_ = value; }

    QString text() const override { return Button::text(); }
    QString state() const override { return state_; }
    // A change, by a press or by code, runs on_state.
    void set_state(const QString& state) override;

signals:
    void state_changed(const QString& state);

protected:
    bool face_down() const override { return isDown() || state_ == QLatin1String("down"); }

private:
    void on_state();
    QString name_;
    bool default_value_ = false;
    QString state_ = QStringLiteral("normal");
};

// The header of a form popup: its title, bold, 22 dp, left-aligned and wrapping, as tall as its
// text, over a 1 dp rule in #2FA7D4 along the bottom edge. Popups show their title with
// set_text(title) or bind_text(message id).
class LabelFormHeader : public Label {
    Q_OBJECT
public:
    static inline const QColor RULE_COLOR = QColor(0x2F, 0xA7, 0xD4);

    explicit LabelFormHeader(const QString& text = QString(), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The caption of a form field: 18 dp, left-aligned, wrapping, markup on, at least 36 dp high.
// Placed with bind_text(field caption id) (or set_text), then set_required. `required` marks the
// field in the text style's colour: a change to true shows it in red, a change to false in grey; a
// label whose `required` never changed keeps the plain colour. The colour is the label's, not
// markup around its text, so it holds for every text the label shows, a language switch included.
class FormLabel : public Label {
    Q_OBJECT
public:
    static inline const QColor REQUIRED_COLOR = QColor(0xFF, 0x66, 0x66);
    static inline const QColor OPTIONAL_COLOR = QColor(0x66, 0x66, 0x66);

    explicit FormLabel(const QString& text = QString(), QWidget* parent = nullptr);

    bool required() const { return required_; }
    // A change runs on_required; the value it already has changes nothing.
    void set_required(bool required);

signals:
    void required_changed(bool required);

private:
    void on_required();
    bool required_ = false;
};

}  // namespace rvx
