/*
 * Keeps secrets for this run in a map in process memory behind one mutex, so any thread may store,
 * look up or forget; storing under an existing key replaces the secret, and Store never reports
 * failure.
 */
#include <map>
#include <mutex>

#include "platform/SecretStore.h"

namespace {

class CSessionSecretStore final : public ISecretStore {
public:
    bool Store(const std::string& key, const std::string& secret) override {
        std::lock_guard lock(m_mutex);
        m_secrets[key] = secret;
        return true;
    }
    std::optional<std::string> Lookup(const std::string& key) override {
        std::lock_guard lock(m_mutex);
        const auto it = m_secrets.find(key);
        return it == m_secrets.end() ? std::nullopt : std::optional(it->second);
    }
    void Forget(const std::string& key) override {
        std::lock_guard lock(m_mutex);
        m_secrets.erase(key);
    }
    bool IsPersistent() const override { return false; }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_secrets;
};

}  // namespace

ISecretStore& SessionSecretStore() {
    // A function-local static, built on the first call and shared by every caller until the
    // process ends.
    static CSessionSecretStore store;
    return store;
}
