// A writer killed inside its transaction: opens DATABASE, begins a transaction, runs SQL, makes the
// engine write its changed pages into the file (which it does only after the journal holding the
// pages as they were is on disk), then ends itself with SIGKILL before the commit. What it leaves
// is what a power cut in the middle of a save leaves: the half-changed file and its hot journal.
#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

bool run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    sqlite3_free(error);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rvx_interrupted_write DATABASE SQL\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[1], &db) != SQLITE_OK) return 1;
    if (!run(db, "BEGIN IMMEDIATE") || !run(db, argv[2])) return 1;
    // Writes the changed pages out of the cache into the file, inside the transaction.
    if (sqlite3_db_cacheflush(db) != SQLITE_OK) return 1;
    std::fflush(nullptr);
    kill(getpid(), SIGKILL);
    pause();
    return 1;
}
