#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "gtk_shell/backlog.h"

namespace tessaron::gtk {

/// Hands messages to one page, in order. A lone message leaves at once; those that come while the page is busy go
/// together in the next call.
class Outbox : public std::enable_shared_from_this<Outbox> {
public:
    explicit Outbox(WebKitWebView* view) : view_(view) {}

    void send(Message message);

private:
    void deliver_waiting();

    WebKitWebView* view_;
    std::vector<Message> waiting_;
    std::vector<Message> under_way_;
};

}  // namespace tessaron::gtk
