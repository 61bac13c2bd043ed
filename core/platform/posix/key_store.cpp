// The Secret Service, spoken directly. Its client library prompts for a locked keyring, cannot be stopped while it
// does, and looks for the bus only in the environment. Here a prompt that the service offers is never taken up.
#include "platform/key_store.h"

#include "platform/posix/session_bus.h"
#include "platform/wipe.h"

namespace tessaron::platform {
namespace {

using namespace posix;

constexpr const char* service_name = "org.freedesktop.secrets";
constexpr const char* service_object = "/org/freedesktop/secrets";
// Stands in a reply where there is no object to name, as when no default collection is set or an
// item cannot be created without a prompt.
constexpr std::string_view no_object = "/";
/// Its items vanish at log-out.
constexpr std::string_view session_collection = "/org/freedesktop/secrets/collection/session";

// The last string is the type of the reply. OpenSession, for one, answers with a variant and the
// path of the session, so the path is member 1.
constexpr BusMethod open_session{"org.freedesktop.Secret.Service", "OpenSession", "(vo)"};
constexpr BusMethod read_alias{"org.freedesktop.Secret.Service", "ReadAlias", "(o)"};
constexpr BusMethod search_items{"org.freedesktop.Secret.Service", "SearchItems", "(aoao)"};
constexpr BusMethod create_item{"org.freedesktop.Secret.Collection", "CreateItem", "(oo)"};
constexpr BusMethod get_secret{"org.freedesktop.Secret.Item", "GetSecret", "((oayays))"};
constexpr BusMethod delete_item{"org.freedesktop.Secret.Item", "Delete", "(o)"};
constexpr BusMethod get_property{"org.freedesktop.DBus.Properties", "Get", "(v)"};

template <class T>
using Outcome = std::expected<T, KeyStoreError>;

Variant member(const Variant& container, gsize index) {
    return Variant(g_variant_get_child_value(container.get(), index));
}

// GLib's string belongs to the child variant, which lasts until the end of this statement; the
// returned string is a copy.
std::string text_member(const Variant& container, gsize index) {
    return g_variant_get_string(member(container, index).get(), nullptr);
}

// Used both to create an item and to search for it, so the two must agree on every attribute. The
// result is a floating reference, which the enclosing variant takes over.
GVariant* attributes_of(const std::string& ticket) {
    return g_variant_new_parsed("{'application': 'tessaron', 'ticket': %s}", ticket.c_str());
}

/// The secret travels over the user's own local socket; whoever can listen there can as well ask the service for it.
Outcome<std::string> start_session(const BusClient& bus) {
    const Variant reply = bus.call(service_object, open_session, g_variant_new_parsed("('plain', <''>)"));
    if (!reply) return std::unexpected(KeyStoreError::unavailable);
    return text_member(reply, 1);
}

// Finds the collection behind the "default" alias and makes sure that it can be written to without
// a prompt. The session collection is refused, because a ticket into it would be worthless after
// log-out.
Outcome<std::string> unlocked_default_collection(const BusClient& bus) {
    const Variant alias = bus.call(service_object, read_alias, g_variant_new("(s)", "default"));
    if (!alias) return std::unexpected(KeyStoreError::unavailable);
    std::string collection = text_member(alias, 0);
    if (collection == no_object || collection == session_collection) return std::unexpected(KeyStoreError::refused);

    const Variant locked = bus.call(collection, get_property, g_variant_new("(ss)", create_item.interface, "Locked"));
    if (!locked) return std::unexpected(KeyStoreError::unavailable);
    // Get wraps the property in a variant, so false arrives as (<false>,). Anything else, even a
    // value of another type, counts as locked.
    const Variant unlocked(g_variant_ref_sink(g_variant_new_parsed("(<false>,)")));
    if (g_variant_equal(locked.get(), unlocked.get()) == FALSE) return std::unexpected(KeyStoreError::locked);
    return collection;
}

// Turns a ticket into the path of its item. The ticket must be a UUID, the form in which
// protect_secret issues it; other text is refused before the bus is asked.
Outcome<std::string> find_item(const BusClient& bus, const std::string& ticket) {
    if (g_uuid_string_is_valid(ticket.c_str()) == FALSE) return std::unexpected(KeyStoreError::refused);
    const Variant found = bus.call(service_object, search_items, g_variant_new("(@a{ss})", attributes_of(ticket)));
    if (!found) return std::unexpected(KeyStoreError::unavailable);
    // The reply holds two lists, first the unlocked matches and then the locked ones. An unlocked
    // match wins; a match found only in the second list is reported as locked.
    if (const Variant open = member(found, 0); g_variant_n_children(open.get()) > 0) return text_member(open, 0);
    if (g_variant_n_children(member(found, 1).get()) > 0) return std::unexpected(KeyStoreError::locked);
    // Some services cannot search what is locked.
    const auto collection = unlocked_default_collection(bus);
    // With nothing found in an open default collection the item is gone, hence refused. Otherwise
    // the collection's own error, such as locked, explains the miss better.
    return std::unexpected(collection ? KeyStoreError::refused : collection.error());
}

/// In base64, since several services keep nothing but text.
GVariant* secret_value(const std::string& session, std::string_view secret) {
    char* text = g_base64_encode(reinterpret_cast<const guchar*>(secret.data()), secret.size());
    // GLib calls this when the last reference to the bytes goes, so the encoded secret is wiped
    // before its memory is freed. The length has to be measured before the wipe, since it is found
    // by the terminating zero.
    const GDestroyNotify wipe_and_free = [](void* data) {
        wipe(data, std::string_view(static_cast<char*>(data)).size());
        g_free(data);
    };
    GVariant* bytes = g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, text, std::string_view(text).size(), TRUE,
                                              wipe_and_free, text);
    // The order is session, parameters, value, content type, as in the (oayays) that GetSecret
    // returns; secret_from relies on the value being member 2.
    return g_variant_new_parsed("(%o, @ay [], %@ay, 'text/plain')", session.c_str(), bytes);
}

std::string secret_from(const Variant& value) {
    const Variant bytes = member(value, 2);
    gsize size = 0;
    const auto* text = static_cast<const char*>(g_variant_get_fixed_array(bytes.get(), &size, 1));
    // Decoding may write up to three bytes for each four characters and three more, so this is
    // always enough. The 8 characters "c2VjcmV0" get 11 bytes, of which 6 are kept for "secret".
    std::string secret(size + 3, '\0');
    gint state = 0;
    guint saved = 0;
    secret.resize(g_base64_decode_step(text, size, reinterpret_cast<guchar*>(secret.data()), &state, &saved));
    return secret;
}

}  // namespace

KeyStoreKind key_store_kind() {
    return KeyStoreKind::secret_service;
}

// Stores the secret under a fresh random ticket and returns that ticket, the only key by which the
// other two functions find it again. The default collection is checked first, so nothing is sent
// to one that is locked.
Outcome<std::string> protect_secret(std::string_view secret, std::string_view label, std::chrono::milliseconds limit) {
    const BusClient bus(service_name, limit);
    const auto session = start_session(bus);
    if (!session) return session;
    const auto collection = unlocked_default_collection(bus);
    if (!collection) return collection;

    std::string ticket = GlibText(g_uuid_string_random()).get();
    // D-Bus strings must be valid UTF-8, so bad bytes in the label are replaced rather than
    // failing the call.
    const GlibText valid_label(g_utf8_make_valid(label.data(), static_cast<gssize>(label.size())));
    // The final false tells the service not to replace an existing item with the same attributes.
    GVariant* item = g_variant_new_parsed(
        "({'org.freedesktop.Secret.Item.Label': <%s>, 'org.freedesktop.Secret.Item.Attributes': <%*>}, %*, false)",
        valid_label.get(), attributes_of(ticket), secret_value(*session, secret));
    const Variant created = bus.call(*collection, create_item, item);
    // A "/" in place of the item means that the service wants a prompt first, which counts as a
    // refusal.
    if (!created || text_member(created, 0) == no_object) return std::unexpected(KeyStoreError::refused);
    return ticket;
}

Outcome<std::string> recover_secret(std::string_view ticket, std::chrono::milliseconds limit) {
    const BusClient bus(service_name, limit);
    const auto session = start_session(bus);
    if (!session) return session;
    const auto item = find_item(bus, std::string(ticket));
    if (!item) return item;
    // The service hands out a secret only within a session, and this one was opened on the same
    // connection.
    const Variant reply = bus.call(*item, get_secret, g_variant_new("(o)", session->c_str()));
    if (!reply) return std::unexpected(KeyStoreError::unavailable);
    return secret_from(member(reply, 0));
}

void discard_secret(std::string_view ticket, std::chrono::milliseconds limit) {
    const BusClient bus(service_name, limit);
    // No session is needed, as no secret travels. A failed search or deletion is not reported to
    // the caller.
    if (const auto item = find_item(bus, std::string(ticket))) bus.call(*item, delete_item, nullptr);
}

}  // namespace tessaron::platform
