/*
 * Paints the buttons of the hub's tab strip and turns application state into their looks. A tab
 * header builds its markup in reset_label() from the icon, the translated label and a preference,
 * and lays it out again at each paint. The footswitch button registers itself with the running
 * application and shows an optional state, where unset means that there is nothing to connect. Its
 * taps only ask the application to connect or disconnect; the colour changes when set_connected()
 * is called.
 */
#include "appcode/widgets/hub_menu_button.h"

#include <QPainter>

#include "appcode/utils/footswitch/base.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/widgets/markup.h"
#include "kivy_translate/kvtranslate.h"

namespace rvx {

HubMenuButton::HubMenuButton(const QString& icon_glyph, const QString& label_id_, QWidget* parent)
    : QAbstractButton(parent), icon(icon_glyph), label_id(label_id_), label_size(static_cast<int>(sp(12))) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
}

QString HubMenuButton::label() const {
    const MainApp* app = MainApp::get_running_app();
    auto table = app ? app->trans() : nullptr;
    // With no running application or no table the message id itself serves as the label.
    return table ? (*table)[label_id] : label_id;
}

void HubMenuButton::reset_label() {
    bool show_labels = true;
    if (const MainApp* app = MainApp::get_running_app()) {
        // No application or no such key leaves the labels shown. null, false, 0 and an empty
        // string hide them, while an empty array or object still counts as true.
        auto it = app->preferences.find("show_labels_on_icons");
        if (it != app->preferences.end()) {
            // Read directly with a default of its own; any truthy value shows the label.
            show_labels = !(it->is_null() || (it->is_boolean() && !it->get<bool>()) ||
                            (it->is_number() && it->get<double>() == 0) ||
                            (it->is_string() && it->get<std::string>().empty()));
        }
    }
    if (show_labels) {
        // The font tag is closed before the label, so that only the icon is drawn in the icon
        // font.
        text_ = "[font=res/rezizur.otf]" + icon + "[/font]    [size=" + QString::number(label_size) +
                "][color=#CCCCCC]" + label() + "[/color][/size]";
    } else {
        text_ = "[font=res/rezizur.otf]" + icon;
    }
    style_.apply(renderer_, font(), width(), text_);
    updateGeometry();
    update();
}

QSize HubMenuButton::sizeHint() const { return {static_cast<int>(dp(120)), static_cast<int>(dp(42))}; }

void HubMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor back = isChecked() ? QColor(0x50, 0x50, 0x50) : QColor(0x30, 0x30, 0x30);
    // Being held lightens whichever background applies: the unchecked grey of 48 goes to about 62.
    p.fillRect(rect(), isDown() ? back.lighter(130) : back);
    if (isChecked()) p.fillRect(QRect(0, height() - static_cast<int>(dp(3)), width(), static_cast<int>(dp(3))),
                                QColor(0x33, 0xB5, 0xE5));
    // The width or font may have changed since reset_label() ran, so the layout is applied again
    // before it is painted.
    style_.apply(renderer_, font(), width(), text_);
    renderer_.paint(&p, rect());
}

HubMenuFootswitchButton::HubMenuFootswitchButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("footswitch_button");
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(static_cast<int>(dp(42)), static_cast<int>(dp(44)));
    color_ = color_for(std::nullopt);
    MainApp* app = MainApp::get_running_app();
    // Registration comes before the feature check, so the application holds the button even when
    // the footswitch is disabled.
    if (app) app->footswitch_button = this;
    connect(this, &QAbstractButton::released, this, [this]() { toggle_connection(); });
    if (!app || app->is_feature_disabled("footswitch")) return;
    const Json& fs = app->footswitch_settings;
    const bool has_connection = fs.is_object() && fs.contains("connection") && !fs["connection"].is_null();
    // A configured connection starts as not connected. Otherwise the state stays unset, the button
    // stays dim and toggle_connection() ignores its taps.
    if (has_connection) set_connected(false);
}

QColor HubMenuFootswitchButton::color_for(std::optional<bool> connected) {
    if (!connected) return QColor::fromRgbF(1, 1, 1, 0.3f);
    return *connected ? QColor::fromRgbF(1, 0, 0, 1) : QColor::fromRgbF(1, 1, 1, 1);
}

void HubMenuFootswitchButton::set_connected(std::optional<bool> connected) {
    // An unset state and false compare as different, so the first set_connected(false) does change
    // the colour.
    if (connected_ == connected) return;
    connected_ = connected;
    on_connected();
}

void HubMenuFootswitchButton::on_connected() {
    color_ = color_for(connected_);
    update();
}

void HubMenuFootswitchButton::toggle_connection(std::optional<bool> state) {
    MainApp* app = MainApp::get_running_app();
    if (!app || app->is_feature_disabled("footswitch") || !connected_) return;
    if (!state) {
        // Without a requested state the application's live footswitch decides the direction, not
        // connected_, which holds just what was last reported to this button.
        if (app->footswitch && app->footswitch->connected) {
            app->_disconnect_footswitch();
        } else {
            app->_reconnect_footswitch(false, true);
        }
    } else if (!*state) {
        app->_disconnect_footswitch();
    } else {
        app->_reconnect_footswitch(false, true);
    }
}

void HubMenuFootswitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(icon_font(dp(40)));
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignCenter, QString(QChar(0x0100)));
}

}  // namespace rvx
