#include "appcode/widgets/prompt_box.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

namespace {

QString text_form(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean()) return value.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.is_null()) return QStringLiteral("None");
    return QString::fromStdString(value.dump());
}

const QColor kVeil = QColor::fromRgbF(0, 0, 0, 0.8);

}  // namespace

QString errors_message(const Json& errors) {
    QString message;
    if (!errors.is_object()) return message;
    for (auto it = errors.begin(); it != errors.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (it->is_array()) {
            QStringList items;
            for (const Json& item : *it) items << text_form(item);
            message += key + ":\n" + items.join('\n') + "\n";
        } else {
            message += key + " - " + text_form(*it) + "\n";
        }
    }
    return message;
}

void install_error_box(QWidget* root) {
    MainApp* app = MainApp::get_running_app();
    if (!app) return;
    QPointer<QWidget> target(root);
    app->error_presenter = [target](const QString& title, const QString& message) {
        if (!target) return;
        Json errors = Json::object();
        errors[""] = message.toStdString();
        // One box at a time: an error told again while its box is up (a repeated press) adds none.
        for (const ErrorsBoxMainScreen* shown : target->findChildren<ErrorsBoxMainScreen*>())
            if (shown->is_open() && !shown->is_closing() && shown->text() == title && shown->errors() == errors) return;
        auto* box = new ErrorsBoxMainScreen(title, errors, target);
        box->open(target);
    };
}

// A grey panel with a light outline, holding the box's children in one column.
class PromptPanel : public QWidget {
public:
    explicit PromptPanel(QWidget* parent) : QWidget(parent), column(new QVBoxLayout(this)) {
        const int pad = static_cast<int>(dp(12));
        column->setContentsMargins(pad, pad, pad, pad);
        column->setSpacing(static_cast<int>(dp(24)));
    }
    QVBoxLayout* column;

    QHBoxLayout* add_button_row() {
        auto* row = new QHBoxLayout;
        row->setSpacing(static_cast<int>(dp(25)));
        row->setContentsMargins(0, 0, 0, 0);
        column->addLayout(row);
        return row;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgbF(0.2, 0.2, 0.2, 1));
        p.setPen(QPen(QColor::fromRgbF(0.8, 0.8, 0.8, 1), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

namespace {

Label* make_title(QWidget* parent) {
    auto* title = new Label(parent);
    title->setObjectName("prompt_title");
    title->set_font_size(dp(30));
    title->set_bold(true);
    title->set_alignment(Qt::AlignCenter);
    title->set_wrap(true, dp(16));
    title->set_padding(QMargins(0, static_cast<int>(dp(8)), 0, static_cast<int>(dp(8))));
    return title;
}

void fit_button(Button* button) {
    button->setFixedHeight(static_cast<int>(dp(48)));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

}  // namespace

// --- ConfirmBox ---

ConfirmBox::ConfirmBox(const QString& text, ConfirmAction on_ok, CancelAction on_cancel, Json args, QWidget* parent)
    : Overlay(parent),
      confirm_action(std::move(on_ok)),
      cancel_action(std::move(on_cancel)),
      confirm_args(std::move(args)) {
    set_dim_color(kVeil);
    panel_ = new PromptPanel(this);
    set_content(panel_);
    title_ = make_title(panel_);
    title_->set_text(text);
    panel_->column->addWidget(title_);
    QHBoxLayout* row = panel_->add_button_row();
    cancel_button_ = new ButtonRed(Trans::_("Cancel"), panel_);
    cancel_button_->setObjectName("confirm_box_cancel_button");
    ok_button_ = new ButtonGreen(Trans::_("OK"), panel_);
    ok_button_->setObjectName("confirm_box_ok_button");
    fit_button(cancel_button_);
    fit_button(ok_button_);
    row->addWidget(cancel_button_);
    row->addWidget(ok_button_);
    cancel_button_->bind_press([this] { cancel(); });
    ok_button_->bind_press([this] { ok(); });
}

QString ConfirmBox::text() const { return title_->text(); }
void ConfirmBox::set_text(const QString& text) {
    title_->set_text(text);
    layout_content();
}
QString ConfirmBox::ok_text() const { return ok_button_->text(); }
void ConfirmBox::set_ok_text(const QString& text) { ok_button_->setText(text); }
QString ConfirmBox::cancel_text() const { return cancel_button_->text(); }
void ConfirmBox::set_cancel_text(const QString& text) { cancel_button_->setText(text); }

bool ConfirmBox::begin_answer() {
    if (answered_ || is_closing() || is_dismissed()) return false;
    answered_ = true;
    ok_button_->setEnabled(false);
    cancel_button_->setEnabled(false);
    return true;
}

void ConfirmBox::ok() {
    if (!begin_answer()) return;
    QPointer<ConfirmBox> self(this);
    if (confirm_action) {
        const Json args = confirm_args.is_null() ? Json::object() : confirm_args;
        run_guarded([&] { confirm_action(args); });
    }
    if (self) close();
}

void ConfirmBox::cancel() {
    if (!begin_answer()) return;
    QPointer<ConfirmBox> self(this);
    if (cancel_action) run_guarded([&] { cancel_action(); });
    if (self) close();
}

void ConfirmBox::layout_content() {
    const int w = static_cast<int>(width() * 0.66);
    QLayout* l = panel_->layout();
    const int h = std::min(height(), l->hasHeightForWidth() ? l->heightForWidth(w) : l->sizeHint().height());
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// --- ErrorsBox ---

ErrorsBox::ErrorsBox(const QString& text, const Json& errors, QWidget* parent) : Overlay(parent) {
    set_dim_color(kVeil);
    panel_ = new PromptPanel(this);
    set_content(panel_);
    title_ = make_title(panel_);
    title_->set_text(text);
    panel_->column->addWidget(title_);
    message_label_ = new Label(panel_);
    message_label_->setObjectName("errors_box_message");
    message_label_->set_font_size(dp(15));
    message_label_->set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    message_label_->set_wrap(true, dp(16));
    message_label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    panel_->column->addWidget(message_label_, 1);
    QHBoxLayout* row = panel_->add_button_row();
    ok_button_ = new Button(Trans::_("OK"), panel_);
    ok_button_->setObjectName("errors_box_ok_button");
    fit_button(ok_button_);
    row->addWidget(ok_button_);
    ok_button_->bind_press([this] { ok(); });
    set_errors(errors);
}

QString ErrorsBox::text() const { return title_->text(); }
void ErrorsBox::set_text(const QString& text) { title_->set_text(text); }
QString ErrorsBox::ok_text() const { return ok_button_->text(); }
void ErrorsBox::set_ok_text(const QString& text) { ok_button_->setText(text); }

void ErrorsBox::set_errors(const Json& errors) {
    errors_ = errors;
    on_errors();
}

void ErrorsBox::on_errors() {
    message_ = errors_message(errors_);
    message_label_->set_text(message_);
}

void ErrorsBox::ok() { close(); }

void ErrorsBox::layout_content() {
    const int w = static_cast<int>(width() * 0.66);
    const int h = static_cast<int>(height() * 0.66);
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// --- ErrorsBoxMainScreen ---

ErrorsBoxMainScreen::ErrorsBoxMainScreen(const QString& text, const Json& errors, QWidget* parent)
    : ErrorsBox(text, errors, parent) {
    // Two veils of 80 % black, one over the other.
    set_dim_color(QColor::fromRgbF(0, 0, 0, 1 - 0.2 * 0.2));
    ok_button_->setObjectName("close_error_main_button");
}

}  // namespace rvx
