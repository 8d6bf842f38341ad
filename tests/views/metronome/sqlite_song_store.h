/*
 * Keeps songs as rows of a table in a SQLite file and answers the favourites interface from them.
 * The constructor opens a connection under a name of its own and creates the table if it is
 * absent; later queries find the connection again by that name, the only state kept. Both reads
 * pass their rows through one converter that goes by column position. Inserting a taken name, or
 * removing a favourite that is not there, throws std::runtime_error.
 */
#pragma once
// The song table's favourite queries over a real SQLite file, for the favourites tests: a unique
// name, so a clash raises as the data layer's integrity error does.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <stdexcept>

#include "appcode/views/metronome/adapters.h"

namespace rvx::test {

class SqliteSongStore : public FavoriteStore {
public:
    // A fresh UUID lets several stores be open at once: Qt replaces an existing connection when a
    // name is used again.
    explicit SqliteSongStore(const QString& path) : connection_(QUuid::createUuid().toString()) {
        auto db = QSqlDatabase::addDatabase("QSQLITE", connection_);
        db.setDatabaseName(path);
        if (!db.open()) throw std::runtime_error(db.lastError().text().toStdString());
        exec("CREATE TABLE IF NOT EXISTS song (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, "
             "is_cover INTEGER, favorite INTEGER, tempo_normal INTEGER, tempo_concert INTEGER, "
             "count_to INTEGER, division INTEGER, click_order TEXT)");
    }
    ~SqliteSongStore() override {
        // The handle is a temporary that ends with this statement, because removeDatabase expects
        // no handle to the connection to be alive.
        QSqlDatabase::database(connection_).close();
        QSqlDatabase::removeDatabase(connection_);
    }

    std::vector<Json> get_favorites(bool) override {
        QSqlQuery q(db());
        // row() reads by position, so a change of the column order here must be made there and in
        // all_songs() too.
        q.exec("SELECT name, tempo_normal, tempo_concert, count_to, division, click_order, favorite, is_cover "
               "FROM song WHERE favorite = 1 ORDER BY lower(name)");
        std::vector<Json> rows;
        while (q.next()) rows.push_back(row(q));
        return rows;
    }
    std::vector<Json> all_songs() {
        QSqlQuery q(db());
        q.exec("SELECT name, tempo_normal, tempo_concert, count_to, division, click_order, favorite, is_cover "
               "FROM song ORDER BY id");
        std::vector<Json> rows;
        while (q.next()) rows.push_back(row(q));
        return rows;
    }
    Json create_favorites(Json& data) override {
        // Changes the caller's object before the insert, so the flags stay set even when the
        // insert throws.
        data["favorite"] = true;
        data["is_cover"] = false;
        QSqlQuery q(db());
        q.prepare("INSERT INTO song (name, is_cover, favorite, tempo_normal, tempo_concert, count_to, division, "
                  "click_order) VALUES (?, 0, 1, ?, ?, ?, ?, ?)");
        // Values bind to the question marks in order; the cover and favourite flags are literals
        // in the statement.
        q.addBindValue(QString::fromStdString(data["name"].get<std::string>()));
        q.addBindValue(data["tempo_normal"].get<int>());
        q.addBindValue(data["tempo_concert"].get<int>());
        q.addBindValue(data["count_to"].get<int>());
        q.addBindValue(data["division"].get<int>());
        q.addBindValue(QString::fromStdString(data["click_order"].dump()));
        if (!q.exec()) throw std::runtime_error("IntegrityError: " + q.lastError().text().toStdString());
        return data;
    }
    void remove_from_favorite(const std::string& name) override {
        QSqlQuery q(db());
        q.prepare("DELETE FROM song WHERE name = ? AND favorite = 1");
        q.addBindValue(QString::fromStdString(name));
        q.exec();
        // A plain song of the same name is left alone and counts as not found.
        if (q.numRowsAffected() < 1) throw std::runtime_error("SongDoesNotExist");
    }
    void exec(const QString& sql) {
        QSqlQuery q(db());
        if (!q.exec(sql)) throw std::runtime_error(q.lastError().text().toStdString());
    }

private:
    QSqlDatabase db() const { return QSqlDatabase::database(connection_); }
    static Json row(const QSqlQuery& q) {
        return Json{{"name", q.value(0).toString().toStdString()},
                    {"tempo_normal", q.value(1).toInt()},
                    {"tempo_concert", q.value(2).toInt()},
                    {"count_to", q.value(3).toInt()},
                    {"division", q.value(4).toInt()},
                    {"click_order", Json::parse(q.value(5).toString().toStdString())},
                    {"favorite", q.value(6).toBool()},
                    {"is_cover", q.value(7).toBool()}};
    }
    QString connection_;
};

}  // namespace rvx::test
