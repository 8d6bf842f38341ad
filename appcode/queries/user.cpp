/*
 * Each operation fetches the first user row as a JSON map; the writers change fields in it, save
 * it and build the returned User from that map without reading again.
 */
#include "appcode/queries/user.h"

namespace rvx {

namespace {
Json first_row() {
    auto rows = select_rows(user_model(), {}, {}, {}, 1);
    if (rows.empty()) throw DoesNotExist(user_model().class_name);
    return std::move(rows.front());
}
}  // namespace

std::shared_ptr<User> UserQueries::get_data() const {
    try {
        return std::make_shared<User>(User::from_row(first_row()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

User UserQueries::logout() const {
    Json row = first_row();
    row["username"] = nullptr;
    row["token"] = nullptr;
    (void)save(model(), row);
    return User::from_row(row);
}

std::optional<User> UserQueries::update_token(const QString& username, const QUuid& token) const {
    Json row = first_row();
    row["username"] = username.toStdString();
    // A null id is stored as JSON null, not as a string of zeros.
    row["token"] = token.isNull() ? Json(nullptr) : Json(token.toString(QUuid::WithoutBraces).toStdString());
    const std::optional<int> written = save(model(), row);
    // No value and a count of zero both mean nothing was stored.
    if (!written || *written == 0) return std::nullopt;
    return User::from_row(row);
}

}  // namespace rvx
