#include "gtk_shell/outbox.h"

namespace tessaron::gtk {
namespace {

/// The script's arguments: `batch`, the messages as the text of one JSON array, and `output`, the texts of the batches
/// of output by their keys. A batch of output stands in the array as {output: pane id, size: its bytes, at: its key}.
/// The caller owns them.
GVariant* batch_arguments(const std::vector<Message>& messages) {
    std::string batch;
    GVariantBuilder output;
    g_variant_builder_init(&output, G_VARIANT_TYPE_VARDICT);
    for (const Message& message : messages) {
        batch += batch.empty() ? '[' : ',';
        if (message->output.empty()) {
            batch += message->json;
            continue;
        }
        const std::string key = std::to_string(&message - messages.data());
        fmt::format_to(std::back_inserter(batch), R"({{"output":{},"size":{},"at":"{}"}})", message->json,
                       message->output.size(), key);
        g_variant_builder_add(&output, "{sv}", key.c_str(), g_variant_new_string(message->output.c_str()));
    }
    batch += ']';
    std::array entries{g_variant_new("{sv}", "batch", g_variant_new_string(batch.c_str())),
                       g_variant_new("{sv}", "output", g_variant_builder_end(&output))};
    return g_variant_ref_sink(g_variant_new_array(nullptr, entries.data(), entries.size()));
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
    GVariant* arguments = batch_arguments(under_way_);
    webkit_web_view_call_async_javascript_function(view_, "window.__TESSARON__?.deliver(batch, output)", -1, arguments,
                                                   nullptr, nullptr, nullptr, on_taken,
                                                   new std::weak_ptr(weak_from_this()));
    g_variant_unref(arguments);
}

}  // namespace tessaron::gtk
