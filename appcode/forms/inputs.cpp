#include "appcode/forms/inputs.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <limits>

#include "appcode/utils/input_panel.h"
#include "appcode/utils/misc.h"
#include "appcode/utils/metrics.h"

namespace rvx {

// --- InsertionFilter ---

InsertionFilter::InsertionFilter(InsertionRules rules, QLineEdit* input)
    : QValidator(input), rules_(rules), before_(input->text()) {
    connect(input, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

QValidator::State InsertionFilter::validate(QString& text, int& cursor) const {
    if (whole_ > 0 || text == before_) return Acceptable;
    const TextEdit edit = edit_between(before_, text, cursor);
    if (edit.inserted.isEmpty()) return Acceptable;
    const QStringView kept_head = QStringView(text).first(edit.head);
    const QStringView kept_tail = QStringView(text).last(edit.tail);
    const QString kept = filter_insertion(rules_, kept_head.toString() + kept_tail.toString(), edit.inserted);
    if (kept == edit.inserted) return Acceptable;
    const QString result = kept_head.toString() + kept + kept_tail.toString();
    if (user_edits_ > 0) {
        // Qt takes the edit back and keeps its undo history; the input inserts what is kept.
        if (result != before_)
            pending_ = Replacement{before_, int(edit.head), int(before_.size() - edit.head - edit.tail), kept};
        return Invalid;
    }
    // Undo, redo and calls from code: Qt does not take every refused change back (an undo stays)
    // and then lets every later change pass, so the filtered text is written in place.
    text = result;
    cursor = int(edit.head + kept.size());
    return Acceptable;
}

// --- FormLineInput ---

FormLineInput::FormLineInput(const QString& name, InsertionRules rules, QWidget* parent)
    : QLineEdit(parent), name_(name) {
    filter_ = new InsertionFilter(rules, this);  // in the body: adding the child runs event()
    setValidator(filter_);
    // Qt's own limit (32767 units by default) would cut a long text set by code without a word.
    setMaxLength(std::numeric_limits<int>::max());
    setFixedHeight(int(dp(36)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = font();
    f.setPixelSize(std::max(1, int(dp(18))));
    setFont(f);
    setTextMargins(int(dp(10)), 0, int(dp(10)), 0);
    connect(this, &QLineEdit::returnPressed, this, [this] { clearFocus(); });
}

bool FormLineInput::event(QEvent* e) {
    if (!filter_) return QLineEdit::event(e);
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) return QLineEdit::event(e);
    }
    bool handled = false;
    user_edit([&] { handled = QLineEdit::event(e); });
    return handled;
}

void FormLineInput::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's Paste entry is the action connected to QLineEdit::paste (Qt 6.4 by signature text).
    for (QAction* action : menu->actions()) {
        const bool paste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                           disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (paste) connect(action, &QAction::triggered, this, [this] { user_edit([this] { QLineEdit::paste(); }); });
    }
    menu->popup(e->globalPos());
}

void FormLineInput::user_edit(const std::function<void()>& fn) {
    const bool outermost = !filter_->in_user_edit();
    {
        InsertionFilter::UserEdit scope(*filter_);
        fn();
    }
    if (!outermost) return;
    const std::optional<InsertionFilter::Replacement> edit = filter_->take_pending();
    if (!edit || QLineEdit::text() != edit->base) return;
    // Qt has taken the refused edit back; the kept part replaces what the edit replaced.
    if (edit->length > 0)
        setSelection(edit->start, edit->length);
    else
        setCursorPosition(edit->start);
    insert(edit->text);
}

void FormLineInput::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Qt opens the panel on a tap only; focus given by code (a form opening) asks here.
    QGuiApplication::inputMethod()->show();
}

void FormLineInput::set_text(const QString& text) {
    {
        InsertionFilter::WholeText whole(*filter_);
        QLineEdit::setText(text);
    }
    if (!over_limit()) return;
    const QString kind = QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1);
    print_warning(QStringLiteral("%1 \"%2\": a text of %3 characters was set, more than its %4; "
                                 "kept whole, nothing more can be typed")
                      .arg(kind, name_)
                      .arg(character_count(text))
                      .arg(max_chars())
                      .toStdString());
}

// --- FormNumberInput, FormTextInput ---

FormNumberInput::FormNumberInput(const QString& name, QWidget* parent)
    : FormLineInput(name, InsertionRules{max_chars_limit, true}, parent) {
    setInputMethodHints(TEXT_INPUT_HINTS | Qt::ImhDigitsOnly);
}

FormTextInput::FormTextInput(const QString& name, QWidget* parent)
    : FormLineInput(name, InsertionRules{max_chars_limit, false}, parent) {
    setInputMethodHints(TEXT_INPUT_HINTS);
}

void FormTextInput::set_password(bool on) {
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // Qt's echo mode sets hints of its own, and takes them all back for a normal input.
    setInputMethodHints(on ? SECRET_INPUT_HINTS : TEXT_INPUT_HINTS);
}

// --- FormCheckboxInput ---

FormCheckboxInput::FormCheckboxInput(QWidget* parent) : Button(parent) {
    setFixedSize(int(dp(36)), int(dp(36)));
    bind_press([this] { set_state(state_ == QLatin1String("down") ? QStringLiteral("normal") : QStringLiteral("down")); });
}

void FormCheckboxInput::set_state(const QString& state) {
    if (state == state_) return;
    state_ = state;
    on_state();
    emit state_changed(state_);
}

void FormCheckboxInput::on_state() {
    setText(state_ == QLatin1String("down") ? QStringLiteral("X") : QString());
    update();  // the face
}

// --- LabelFormHeader, FormLabel ---

LabelFormHeader::LabelFormHeader(const QString& text, QWidget* parent) : Label(text, parent) {
    set_text_style({.font_size = dp(22), .bold = true, .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = true});
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LabelFormHeader::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        const int rule = std::max(1, int(dp(1)));
        p.fillRect(QRect(0, height() - rule, width(), rule), RULE_COLOR);
    }
    Label::paintEvent(e);
}

FormLabel::FormLabel(const QString& text, QWidget* parent) : Label(text, parent) {
    set_text_style({.font_size = dp(18), .markup = true, .alignment = Qt::AlignLeft | Qt::AlignVCenter, .wrap = true});
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(int(dp(36)));
}

void FormLabel::set_required(bool required) {
    if (required == required_) return;
    required_ = required;
    on_required();
    emit required_changed(required_);
}

void FormLabel::on_required() {
    TextStyle style = text_style();
    style.color = required_ ? REQUIRED_COLOR : OPTIONAL_COLOR;
    set_text_style(style);
}

}  // namespace rvx
