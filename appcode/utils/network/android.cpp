/*
 * Finds out whether Android has a connected network by going from the activity to its connectivity
 * service and on to the active network. query_network throws when the activity or service is
 * absent, and is_network_enabled_android turns every exception into false.
 */
#include "appcode/utils/network/android.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "appcode/utils/misc.h"

namespace rvx {
namespace {

std::mutex g_provider_mutex;
AndroidActivity::Provider g_provider;

bool query_network() {
    const std::shared_ptr<AndroidActivity> activity = AndroidActivity::current();
    if (!activity) throw std::runtime_error("no activity");
    const std::shared_ptr<AndroidConnectivityManager> manager =
        activity->getSystemService(AndroidActivity::CONNECTIVITY_SERVICE);
    if (!manager) throw std::runtime_error("no connectivity service");
    const std::shared_ptr<AndroidNetworkInfo> network = manager->getActiveNetworkInfo();
    // No active network is an ordinary false, not a failed query, so nothing is printed for it.
    return network && network->isConnected();
}

}  // namespace

std::shared_ptr<AndroidActivity> AndroidActivity::current() {
    // The provider is copied under the lock but called after its release, so one that installs
    // another provider does not deadlock.
    Provider provider;
    {
        std::lock_guard<std::mutex> lock(g_provider_mutex);
        provider = g_provider;
    }
    if (provider) return provider();
    static const auto stand_in = std::make_shared<AndroidActivityStandIn>();
    return stand_in;
}

AndroidActivity::Provider AndroidActivity::exchange_provider(Provider provider) {
    std::lock_guard<std::mutex> lock(g_provider_mutex);
    return std::exchange(g_provider, std::move(provider));
}

bool is_network_enabled_android() {
    try {
        return query_network();
    } catch (const std::exception& e) {
        debug_print("network state query failed:", e.what());
    } catch (...) {
        debug_print("network state query failed");
    }
    return false;
}

}  // namespace rvx
