#include "gtk_shell/outbox.h"

namespace tessaron::gtk {
namespace {

/// The script's arguments: `batch`, the messages as the text of one JSON array. The caller owns them.
GVariant* batch_argument(const std::vector<Message>& messages) {
    std::string batch;
    for (const Message& message : messages) batch.append(batch.empty() ? "[" : ",").append(*message);
    batch += ']';
    GVariant* entry = g_variant_new("{sv}", "batch", g_variant_new_string(batch.c_str()));
    return g_variant_ref_sink(g_variant_new_array(nullptr, &entry, 1));
}

}  // namespace

void Outbox::send(Message message) {
    waiting_.push_back(std::move(message));
    if (under_way_.empty()) deliver_waiting();
}

void Outbox::deliver_waiting() {
    under_way_ = std::exchange(waiting_, {});
    if (under_way_.empty()) return;
    // The outcome does not matter: only a page that is going away fails to take its messages.
    const auto on_taken = [](GObject*, GAsyncResult*, gpointer data) {
        const std::unique_ptr<std::weak_ptr<Outbox>> outbox(static_cast<std::weak_ptr<Outbox>*>(data));
        if (const auto self = outbox->lock()) self->deliver_waiting();
    };
    GVariant* arguments = batch_argument(under_way_);
    webkit_web_view_call_async_javascript_function(view_, "window.__TESSARON__?.deliver(batch)", -1, arguments, nullptr,
                                                   nullptr, nullptr, on_taken, new std::weak_ptr(weak_from_this()));
    g_variant_unref(arguments);
}

}  // namespace tessaron::gtk
