#pragma once
// A running application on a real database file whose web requests go to a real loopback server,
// with a recording waiting popup in place of the toolkit's.
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "appcode/api.h"
#include "appcode/utils/network/request.h"
#include "queries/db_fixture.h"
#include "support/loopback_server.h"

namespace rvx::test {

class FakeWaitingPopup : public QObject, public WaitingPopupView {
public:
    explicit FakeWaitingPopup(QObject* waited_for) : request(waited_for) {}
    void show_outcome(const QString& shown, const QString& button) override {
        loader = false;
        text = shown;
        ok_text = button;
        ++outcomes;
    }
    void close_at_once() override { closed = true; }
    // Its button, a touch outside, any dismissal: the request is cancelled at once.
    void press_button() {
        if (auto* r = dynamic_cast<CancellableRequest*>(request.data())) r->cancel();
        closed = true;
    }

    QPointer<QObject> request;
    bool loader = true;
    QString text = "Plase wait";
    QString ok_text = "Abort";
    bool closed = false;
    int outcomes = 0;
};

class ApiTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        start();
        app->_init_online_account();
        waiting_popups.emplace(*app, [this](QObject* request) {
            popups.push_back(std::make_unique<FakeWaitingPopup>(request));
            return popups.back().get();
        });
        use_server(http);
    }
    void TearDown() override {
        app.reset();
        DbTest::TearDown();
    }

    void use_server(const LoopbackServer& server, QList<QSslCertificate> ca = {}) {
        settings_guard.reset();
        settings_guard.emplace(ServerApiSettings{server.base_url(), std::move(ca)});
    }
    ApiRequest* current() const { return qobject_cast<ApiRequest*>(app->current_request.data()); }
    // Runs events until the latest request's outcome was handled.
    bool wait_done(int timeout_ms = 10000) const {
        return wait_until([this] { return current() && current()->is_done(); }, timeout_ms);
    }
    FakeWaitingPopup& popup() { return *popups.back(); }
    void log_in(const QString& owner = "anna", const QString& token = "0f8fad5b-d9cb-469f-a165-70867728950e") {
        UserQueries().update_token(owner, QUuid::fromString(token));
        app->_init_online_account();
    }

    LoopbackServer http;
    std::optional<ScopedServerApiSettings> settings_guard;
    std::vector<std::unique_ptr<FakeWaitingPopup>> popups;
    std::optional<ScopedWaitingPopupFactory> waiting_popups;
};

}  // namespace rvx::test
