/*
 * Lists online backups and sends the requests to upload, refresh and download them. A reply given
 * to set_backups_list maps labels to backup ids and is turned into one row per entry. Picking a
 * row stores its id in selected_key_, which is what download asks for; an empty key means that
 * nothing is picked and keeps the download button off.
 */
#include "appcode/views/screens/screen_backups.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "appcode/backup_document.h"
#include "appcode/forms/rows.h"
#include "appcode/utils/main_app.h"
#include "appcode/utils/metrics.h"
#include "appcode/views/screens/screen_header.h"
#include "appcode/widgets/buttons.h"

namespace rvx {

ScreenBackups::ScreenBackups(const QString& name, QWidget* parent) : RvxScreen(name, parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new ScreenHeader(this, QStringLiteral("Online backup"), 20, 80);
    column->addWidget(header_, 20);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // More backups than the height holds scroll, so every backup can be reached.
    list_ = new SelectRowList(QStringLiteral("popup_online_backups_list"), this);
    body->addWidget(list_, 70);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("popup_online_backups_buttons"));
    buttons->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto* button_column = new QVBoxLayout(buttons);
    button_column->setContentsMargins(0, 0, 0, 0);
    button_column->setSpacing(0);
    // The outer lambda runs only inside this constructor and may capture by reference. The press
    // handler lives on with the button, so it captures this and action by value.
    auto add_button = [&](Button* b, const char* id, void (ScreenBackups::*action)()) {
        b->setObjectName(QStringLiteral("button_backups_") + QString::fromLatin1(id));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->bind_text(QString::fromLatin1(id));
        b->bind_press([this, action] { (this->*action)(); });
        button_column->addWidget(b, 1);
        return b;
    };
    upload_button_ = add_button(new ButtonRed(buttons), "upload", &ScreenBackups::upload);
    refresh_button_ = add_button(new ButtonYellow(buttons), "refresh", &ScreenBackups::list);
    download_button_ = add_button(new ButtonGreen(buttons), "download", &ScreenBackups::download);
    // Matches the empty selected_key_ at the start; from then on set_selected_key keeps the two in
    // step.
    download_button_->setEnabled(false);
    body->addWidget(buttons, 30);
    column->addLayout(body, 100);
}

void ScreenBackups::set_backups_list(const Json& reply) {
    // An unchanged reply leaves the rows and the selection as they are.
    if (reply == backups_list_) return;
    backups_list_ = reply;
    on_backups_list();
}

void ScreenBackups::on_backups_list() {
    list_->clear_rows();
    bool pick_listed = false;
    if (backups_list_.is_object()) {
        for (const auto& [label, id] : backups_list_.items()) {
            const QString value = id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString();
            // The selection survives a refresh as long as its id is still listed. If two labels
            // carry the id "7", only the first is marked. An id that is no text gives an empty
            // value, which never counts as picked.
            const bool picked = !pick_listed && !selected_key_.isEmpty() && value == selected_key_;
            pick_listed = pick_listed || picked;
            auto* row = new SelectRow(QString::fromStdString(label), value,
                                      {.selected = picked, .callback = [this] { _set_selected_row(); }});
            // The server's label is shown as text: tags in it are no markup (a row without icon).
            TextStyle style = row->text_style();
            style.markup = false;
            row->set_text_style(style);
            list_->add_row(row);
        }
    }
    // The selected backup is gone from the list, so the key is dropped and download goes off with
    // it.
    if (!pick_listed) set_selected_key(QString());
}

std::vector<SelectRow*> ScreenBackups::rows() const { return list_->rows(); }

// Reads the choice back from the rows' own state; if no row is selected, the earlier key stays.
void ScreenBackups::_set_selected_row() {
    for (SelectRow* row : rows()) {
        if (row->selected()) {
            set_selected_key(row->value());
            return;
        }
    }
}

void ScreenBackups::set_selected_key(const QString& key) {
    selected_key_ = key;
    download_button_->setEnabled(!selected_key_.isEmpty());
}

// The qualifier is needed: a bare load_backup would name this method and call itself without end.
void ScreenBackups::load_backup(const Json& data) { rvx::load_backup(data); }

void ScreenBackups::upload() { ServerApi::send_save_backup(build_backup_upload_body(), this); }

void ScreenBackups::list() { ServerApi::send_list_backups(this); }

void ScreenBackups::download() {
    // A direct call can arrive without a selection, whatever the button's state, and then sends
    // nothing.
    if (selected_key_.isEmpty()) return;
    ServerApi::send_get_backup(selected_key_, this);
}

}  // namespace rvx
