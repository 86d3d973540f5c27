/*
 * Keeps passwords in the desktop's Secret Service through libsecret's synchronous password calls,
 * and finds each item by its one string attribute "account", which holds the key.
 * OpenDesktopSecretStore hands out a store only after it sees a session bus and a service answers
 * on it. PasswordStore makes that decision once per process with std::call_once and falls back to
 * the session store when it fails.
 */
#include "platform/DesktopSecretStore.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace {

const SecretSchema* Schema() {
    // The schema has one string attribute; the entry with a null name ends the attribute list.
    static const SecretSchema schema = {
        "org.quillo.Password",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

// Without a session bus libsecret would try to start one for the X display; a program without a
// desktop session keeps its secrets in memory instead.
bool HasSessionBus() {
    // A non-empty bus address counts as a running bus without connecting to it; otherwise the
    // socket "bus" under the runtime folder is looked for.
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    return runtime && *runtime &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

class CDesktopSecretStore final : public ISecretStore {
public:
    bool Store(const std::string& key, const std::string& secret) override {
        GError* error = nullptr;
        const std::string label = "Quillo: " + key;
        // Stored in the default collection, labelled with the key after a fixed prefix; a reported
        // error counts as failure whatever ok says.
        const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT,
                                                       label.c_str(), secret.c_str(), nullptr,
                                                       &error, "account", key.c_str(), nullptr);
        if (error != nullptr) {
            g_error_free(error);
            return false;
        }
        return ok != FALSE;
    }
    std::optional<std::string> Lookup(const std::string& key) override {
        GError* error = nullptr;
        gchar* found =
            secret_password_lookup_sync(Schema(), nullptr, &error, "account", key.c_str(), nullptr);
        // The error is freed and then treated like no match, so both give nullopt.
        if (error != nullptr) {
            g_error_free(error);
        }
        if (found == nullptr) {
            return std::nullopt;
        }
        // The secret is copied before libsecret's own free releases it.
        std::string secret(found);
        secret_password_free(found);
        return secret;
    }
    void Forget(const std::string& key) override {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "account", key.c_str(), nullptr);
        if (error != nullptr) {
            g_error_free(error);
        }
    }
    bool IsPersistent() const override { return true; }
};

}  // namespace

std::unique_ptr<ISecretStore> OpenDesktopSecretStore() {
    if (!HasSessionBus()) {
        return nullptr;
    }
    GError* error = nullptr;
    // The service is only probed to see that one answers; the reference is dropped at once.
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    if (service == nullptr) {
        return nullptr;
    }
    g_object_unref(service);
    return std::make_unique<CDesktopSecretStore>();
}

ISecretStore& PasswordStore() {
    static std::once_flag once;
    static std::unique_ptr<ISecretStore> desktop;
    std::call_once(once, [] { desktop = OpenDesktopSecretStore(); });
    // desktop is set once and never reset, so every caller gets the same store for the rest of the
    // run.
    return desktop ? *desktop : SessionSecretStore();
}
