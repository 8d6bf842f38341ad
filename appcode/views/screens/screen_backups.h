#pragma once
#include <QString>
#include <vector>

#include "appcode/api.h"
#include "appcode/forms/rows.h"
#include "appcode/views/base_screen.h"

namespace rvx {

class Button;
class ScreenHeader;

// The online backups of a logged-in user: upload the whole library, refresh the list of the
// account's backups, pick one and restore it (which replaces every song and playlist).
class ScreenBackups : public RvxScreen, public ApiBackupsCaller {
    Q_OBJECT
public:
    static constexpr const char* NAME = "screen_backups";

    explicit ScreenBackups(const QString& name = QString::fromLatin1(NAME), QWidget* parent = nullptr);

    // The latest list reply (backup label -> id); a different value rebuilds the rows.
    const Json& backups_list() const { return backups_list_; }
    void set_backups_list(const Json& reply) override;
    // The id of the backup picked; empty until a row is tapped. Download is enabled while it is set.
    QString selected_key() const { return selected_key_; }

    // Takes the first selected row's id as selected_key.
    void _set_selected_row();
    // Replaces the library by the document's songs and playlists, all or nothing; throws on any fault.
    void load_backup(const Json& data) override;
    void upload();
    void list();
    void download();

    // The rows of the list, top to bottom.
    std::vector<SelectRow*> rows() const;
    QWidget* backups_list_widget() const { return list_->content(); }
    ScreenHeader* header() const { return header_; }
    Button* upload_button() const { return upload_button_; }
    Button* refresh_button() const { return refresh_button_; }
    Button* download_button() const { return download_button_; }

private:
    // Rebuilds the rows from backups_list. The pick survives only when its backup is still
    // listed (its row is selected again); otherwise it is cleared, so download never fetches a
    // backup the list no longer shows as picked.
    void on_backups_list();
    void set_selected_key(const QString& key);

    Json backups_list_ = Json::object();
    QString selected_key_;
    ScreenHeader* header_;
    SelectRowList* list_;
    Button* upload_button_;
    Button* refresh_button_;
    Button* download_button_;
};

}  // namespace rvx
