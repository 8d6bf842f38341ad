#pragma once
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

#include "appcode/models.h"

namespace rvx {

// The account record: the first row of "user".
class UserQueries {
public:
    static const ModelMeta& model() { return user_model(); }
    // The account record, or nullptr when the table is empty or cannot be read.
    std::shared_ptr<User> get_data() const;
    // Clears username and token (device_uuid stays); DoesNotExist when there is no row.
    User logout() const;
    // Stores the user name and token of a login: the stored record, or nullopt when a constraint
    // refused the write (nothing stored); DoesNotExist when there is no row.
    std::optional<User> update_token(const QString& username, const QUuid& token) const;
};

}  // namespace rvx
