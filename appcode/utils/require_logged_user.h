#pragma once
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "appcode/utils/main_app.h"

namespace rvx {

// Wraps func so that it runs only while a user is logged in (read anew at every call from the
// running application's account record; a missing record counts as logged out). Otherwise the
// not-logged-in box opens and func does not run. The wrapper takes func's arguments and gives its
// result: nothing for a void func, else std::optional of the result (empty when it did not run).
template <typename F>
auto require_logged_user(F func) {
    return [func = std::move(func)]<typename... A>(A&&... args) {
        using R = std::invoke_result_t<const F&, A&&...>;
        MainApp* app = MainApp::get_running_app();
        const bool logged_in = app && app->is_user_logged_in();
        if constexpr (std::is_void_v<R>) {
            if (logged_in) {
                std::invoke(func, std::forward<A>(args)...);
            } else if (app) {
                app->show_not_logged_in();
            }
        } else {
            if (logged_in) return std::optional<R>(std::invoke(func, std::forward<A>(args)...));
            if (app) app->show_not_logged_in();
            return std::optional<R>();
        }
    };
}

}  // namespace rvx
