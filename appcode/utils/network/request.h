#pragma once
// The two sides of a web request that the toolkit's waiting popup meets: the request it may
// cancel, and what the web API client writes into the popup. Both are capabilities of QObjects,
// found with dynamic_cast (MainApp::current_request is a CancellableRequest).
#include <QString>

namespace rvx {

class CancellableRequest {
public:
    virtual ~CancellableRequest() = default;
    // Ends the exchange at once; from then on no handler of the request runs. Once the outcome
    // was handled it changes nothing. May be called any number of times.
    virtual void cancel() = 0;
    // True once the outcome was handled or the request was cancelled.
    virtual bool is_done() const = 0;
};

// What the web API client needs of its waiting popup. The popup opens showing the loader, the
// translated "Plase wait" and a button "Abort"; pressing its button, a touch outside it or any
// other dismissal cancels its request first (at once, before any fade), then closes it.
class WaitingPopupView {
public:
    virtual ~WaitingPopupView() = default;
    // The outcome: the loader removed, text shown, the button captioned ok_text.
    virtual void show_outcome(const QString& text, const QString& ok_text) = 0;
    // Closes the popup at once, without fade and without message.
    virtual void close_at_once() = 0;
};

}  // namespace rvx
