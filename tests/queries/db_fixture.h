#pragma once
// A real database file in a temporary folder, with a running application in debug mode (its
// shell installed, nothing built).
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "appcode/main_app_init.h"
#include "appcode/models.h"
#include "appcode/queries/queries.h"
#include "appcode/utils/main_app.h"
#include "support/test_support.h"

namespace rvx::test {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        app = std::make_unique<MainApp>();
        install_application_shell(*app);
        app->debug = true;
        initialize_connection_to_db(dir.path());
    }
    void TearDown() override { app.reset(); }

    // The start-up chain of the application on this file.
    void start() {
        SettingQueries q;
        q.init_if_empty();
        validate_database();
        q.fix_if_needed();
    }
    // A new connection to the same file, as at the next start of the program.
    void reopen() { initialize_connection_to_db(dir.path()); }
    QString path() const { return dir.filePath("rytmovex.db"); }
    static QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        auto rows = execute_sql(sql, binds);
        return rows.empty() ? QVariant() : rows.front().front();
    }
    static void sql(const QString& statement) { execute_sql(statement); }

    QTemporaryDir dir;
    std::unique_ptr<MainApp> app;
};

// Song data for create_song.
inline Json song_data(const std::string& name, int tempo = 120, bool cover = false) {
    return Json{{"name", name}, {"tempo_normal", tempo}, {"tempo_concert", tempo + 5}, {"count_to", 4},
                {"division", 4}, {"click_order", {2, 1, 1, 1}}, {"is_cover", cover}};
}

}  // namespace rvx::test
