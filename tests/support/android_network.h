/*
 * Stands in for the chain of Android objects that a connectivity query walks: activity, then
 * connectivity manager, then network info. While the fake lives, its provider hands out activities
 * that refer back to it, so the state a test sets decides the answer and the requested service
 * names are collected in one place.
 */
#pragma once
// A host activity for the Android network query, installed as the current activity while alive.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "appcode/utils/network/android.h"

namespace rvx::test {

class FakeAndroidNetwork {
public:
    enum class State { no_network, not_connected, connected, query_fails };
    State state = State::connected;
    std::vector<std::string> services_asked;  // every getSystemService, in order

    // The provider's lambda keeps this pointer, so the object has to stay at one address.
    explicit FakeAndroidNetwork(State initial = State::connected)
        : state(initial), provider_([this] { return std::make_shared<Activity>(*this); }) {}

private:
    struct Info : AndroidNetworkInfo {
        explicit Info(bool connected) : connected(connected) {}
        bool isConnected() override { return connected; }
        bool connected;
    };
    struct Manager : AndroidConnectivityManager {
        explicit Manager(FakeAndroidNetwork& owner) : owner(owner) {}
        std::shared_ptr<AndroidNetworkInfo> getActiveNetworkInfo() override {
            // Read at the time of the query, so a test may change state even after a manager was
            // handed out.
            switch (owner.state) {
            case State::no_network: return nullptr;
            case State::not_connected: return std::make_shared<Info>(false);
            case State::connected: return std::make_shared<Info>(true);
            case State::query_fails: break;
            }
            throw std::runtime_error("SecurityException: ACCESS_NETWORK_STATE not granted");
        }
        FakeAndroidNetwork& owner;
    };
    struct Activity : AndroidActivity {
        explicit Activity(FakeAndroidNetwork& owner) : owner(owner) {}
        std::shared_ptr<AndroidConnectivityManager> getSystemService(const std::string& name) override {
            // Recorded before the name is checked, so requests answered with null are listed too.
            owner.services_asked.push_back(name);
            if (name != CONNECTIVITY_SERVICE) return nullptr;
            return std::make_shared<Manager>(owner);
        }
        FakeAndroidNetwork& owner;
    };

    // Declared last and so destroyed first, before the members its activities use.
    ScopedAndroidActivityProvider provider_;
};

}  // namespace rvx::test
