/*
 * Builds the training popup once and moves its settings table to and from the tab as a shared
 * pointer. open() takes up the table the tab holds, select() hands the held table back, and
 * disable() gives the tab an empty one; the last two also dismiss the popup. The tab pointer is
 * used in all three without a null test, so the tab must exist whenever one of them runs.
 */
#include "appcode/views/metronome/popup_training.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "appcode/utils/metrics.h"
#include "appcode/views/metronome/metronome_tab.h"
#include "appcode/widgets/buttons.h"
#include "appcode/widgets/small_widgets.h"

namespace rvx {

TrainingSwitchDescription::TrainingSwitchDescription(QString text_id, QString setting_name,
                                                     PopupConfigureTrainingMode*, QWidget* parent)
    : QWidget(parent), text_id_(std::move(text_id)), setting_name_(std::move(setting_name)) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(static_cast<int>(dp(10)));
    label_ = new Label(this);
    label_->set_text_style({.color = Qt::white, .font_size = sp(17), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    switch_ = new QCheckBox(this);
    switch_->setObjectName(QStringLiteral("training_switch_button"));
    grid->addWidget(label_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(switch_, 0, 1, Qt::AlignCenter);
    grid->setColumnStretch(0, 7);
    grid->setColumnStretch(1, 3);
    // Every switch starts off: the starting state is looked up in an empty table.
    switch_state_ = Json::object().value(setting_name_.toStdString(), false);
    // The state follows user and program changes alike, since toggled fires for both. The row is
    // also the connection's context, so the link ends when the row is destroyed.
    QObject::connect(switch_, &QCheckBox::toggled, this, [this](bool on) { switch_state_ = on; });
    label_->bind_text(text_id_);
}

PopupConfigureTrainingMode::PopupConfigureTrainingMode(MetronomeTabbedPanelItem* root)
    : Overlay(nullptr), w_root_(root) {
    setObjectName(QStringLiteral("popup_configure_training_mode"));
    set_delete_on_dismiss(false);  // the tab keeps it for its whole life
    set_dim_color(QColor(0, 0, 0, 230));
    auto* outer = new QVBoxLayout(this);
    auto* title = new Label(this);
    title->set_text_style({.font_size = dp(22), .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    title->bind_text(QStringLiteral("Configure training"));
    outer->addWidget(title);
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("popup_configure_training_mode_layout"));
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // dark grey set below would not show.
    left->setAutoFillBackground(true);
    QPalette pal = left->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.15f, 0.15f, 0.15f, 1));
    left->setPalette(pal);
    auto* rows = new QVBoxLayout(left);
    // Each pair holds the label's text id and the setting name, in display order; rows_ keeps the
    // same order.
    for (auto [text, name] : {std::pair{"Change tempo by", "change_tempo_by"},
                              std::pair{"Silence every X clicks", "silence_every_x_clicks"}}) {
        auto* row = new TrainingSwitchDescription(QString::fromUtf8(text), QString::fromUtf8(name), this, left);
        rows_.push_back(row);
        rows->addWidget(row);
    }
    rows->addStretch(1);
    body->addWidget(left, 8);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("popup_configure_training_mode_buttons"));
    auto* buttons = new QVBoxLayout(right);
    // The id does double duty: "start" gives the object name button_training_start and is also the
    // text id of the caption. The captures by reference are sound because the lambda is called
    // only inside this constructor.
    auto add_button = [&](Button* b, const char* id, std::function<void()> action) {
        b->setObjectName(QStringLiteral("button_training_") + QString::fromUtf8(id));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->bind_press(std::move(action));
        b->bind_text(QString::fromUtf8(id));
        buttons->addWidget(b);
    };
    add_button(new ButtonGreen(right), "start", [this] { select(); });
    add_button(new ButtonRed(right), "disable", [this] { disable(); });
    add_button(new Button(right), "close", [this] { dismiss(); });
    body->addWidget(right, 2);
}

void PopupConfigureTrainingMode::open() {
    Overlay::open(w_root_->window());
    // This shares the tab's table instead of copying it, so a change made through setup_ would
    // show in the tab at once.
    setup_ = w_root_->training_setup();
}

void PopupConfigureTrainingMode::select() {
    w_root_->set_training_setup(setup_);
    // A fresh table ends the sharing: from here on the tab alone keeps the one just handed over.
    setup_ = std::make_shared<Json>(Json::object());
    dismiss();
}

void PopupConfigureTrainingMode::disable() {
    // setup_ keeps its old table here; the next open() replaces it with the tab's empty one.
    w_root_->set_training_setup(std::make_shared<Json>(Json::object()));
    dismiss();
}

}  // namespace rvx
