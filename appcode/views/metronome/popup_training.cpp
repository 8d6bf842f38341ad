#include "appcode/views/metronome/popup_training.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/metronome/metronome_tab.h"

namespace rvx {

TrainingSwitchDescription::TrainingSwitchDescription(QString text_id, QString setting_name,
                                                     PopupConfigureTrainingMode*, QWidget* parent)
    : QWidget(parent), text_id_(std::move(text_id)), setting_name_(std::move(setting_name)) {
    auto* grid = new QGridLayout(this);
    grid->setSpacing(static_cast<int>(dp(10)));
    label_ = new QLabel(this);
    QFont f = label_->font();
    f.setPixelSize(static_cast<int>(sp(17)));
    label_->setFont(f);
    label_->setStyleSheet(QStringLiteral("color: white"));
    switch_ = new QCheckBox(this);
    switch_->setObjectName(QStringLiteral("training_switch_button"));
    grid->addWidget(label_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(switch_, 0, 1, Qt::AlignCenter);
    grid->setColumnStretch(0, 7);
    grid->setColumnStretch(1, 3);
    // Every switch starts off: the starting state is looked up in an empty table.
    switch_state_ = Json::object().value(setting_name_.toStdString(), false);
    QObject::connect(switch_, &QCheckBox::toggled, this, [this](bool on) { switch_state_ = on; });
    reset_label();
    if (MainApp* app = MainApp::get_running_app())
        QObject::connect(app, &MainApp::trans_changed, this, [this] { reset_label(); });
}

void TrainingSwitchDescription::reset_label() { label_->setText(translated_label(text_id_)); }

PopupConfigureTrainingMode::PopupConfigureTrainingMode(MetronomeTabbedPanelItem* root)
    : LocalOverlay(root), w_root_(root) {
    setObjectName(QStringLiteral("popup_configure_training_mode"));
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(this);
    QFont tf = title->font();
    tf.setPixelSize(static_cast<int>(dp(22)));
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white"));
    outer->addWidget(title);
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);

    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("popup_configure_training_mode_layout"));
    left->setStyleSheet(QStringLiteral("#popup_configure_training_mode_layout { background: rgb(38, 38, 38); }"));
    left->setAttribute(Qt::WA_StyledBackground);
    auto* rows = new QVBoxLayout(left);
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
    auto add_button = [&](const char* id, const char* colour, auto action) {
        auto* b = new QPushButton(translated_label(QString::fromUtf8(id)), right);
        b->setObjectName(QStringLiteral("button_training_") + QString::fromUtf8(id));
        if (*colour) b->setStyleSheet(QStringLiteral("background: %1; color: white").arg(QString::fromUtf8(colour)));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(b, &QPushButton::pressed, this, action);
        buttons->addWidget(b);
    };
    add_button("start", "green", [this] { select(); });
    add_button("disable", "red", [this] { disable(); });
    add_button("close", "", [this] { dismiss(); });
    body->addWidget(right, 2);

    auto relabel = [title] { title->setText(translated_label(QStringLiteral("Configure training"))); };
    relabel();
    if (MainApp* app = MainApp::get_running_app()) QObject::connect(app, &MainApp::trans_changed, title, relabel);
}

void PopupConfigureTrainingMode::open() {
    LocalOverlay::open();
    setup_ = w_root_->training_setup();
}

void PopupConfigureTrainingMode::select() {
    w_root_->set_training_setup(setup_);
    setup_ = std::make_shared<Json>(Json::object());
    dismiss();
}

void PopupConfigureTrainingMode::disable() {
    w_root_->set_training_setup(std::make_shared<Json>(Json::object()));
    dismiss();
}

}  // namespace rvx
