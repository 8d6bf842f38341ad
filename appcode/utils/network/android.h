#pragma once
#include <functional>
#include <memory>
#include <string>

#include "appcode/utils/scoped_hook.h"

namespace rvx {

// The Android host application's classes that the network query walks, as its class bridge hands
// them over (android.net.NetworkInfo, android.net.ConnectivityManager, the host activity). A call
// the host refuses (no permission to read the network state) throws.
class AndroidNetworkInfo {
public:
    virtual ~AndroidNetworkInfo() = default;
    virtual bool isConnected() = 0;
};

class AndroidConnectivityManager {
public:
    virtual ~AndroidConnectivityManager() = default;
    // nullptr when there is no active network.
    virtual std::shared_ptr<AndroidNetworkInfo> getActiveNetworkInfo() = 0;
};

class AndroidActivity {
public:
    static constexpr const char* CONNECTIVITY_SERVICE = "connectivity";  // Context.CONNECTIVITY_SERVICE

    virtual ~AndroidActivity() = default;
    // The system service of that name; nullptr when the activity offers none.
    virtual std::shared_ptr<AndroidConnectivityManager> getSystemService(const std::string& name) = 0;

    using Provider = std::function<std::shared_ptr<AndroidActivity>()>;
    // The host's current activity; where no host has installed its provider, the stand-in.
    static std::shared_ptr<AndroidActivity> current();

private:
    static Provider exchange_provider(Provider provider);

public:
    // Installs the host's bridge while alive; an empty provider means the stand-in.
    using ScopedProvider = ScopedHook<Provider, &AndroidActivity::exchange_provider>;
};

using ScopedAndroidActivityProvider = AndroidActivity::ScopedProvider;

// The activity where no Android host exists: it offers no system service, so the query fails.
class AndroidActivityStandIn : public AndroidActivity {
public:
    std::shared_ptr<AndroidConnectivityManager> getSystemService(const std::string&) override { return nullptr; }
};

// Whether Android reports an active, connected network: current activity, its connectivity
// service, the active network's information, connected. A query that fails (no permission to
// read the network state, no activity or service) counts as no network.
bool is_network_enabled_android();

}  // namespace rvx
