// Where secrets such as upload passwords are kept: the desktop's secret store where one answers,
// else the program's memory for this run only. A secret is never written to a file by the
// program itself.
#pragma once

#include <memory>
#include <optional>
#include <string>

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Keeps `secret` under `key`; false when it could not be kept.
    virtual bool Store(const std::string& key, const std::string& secret) = 0;
    virtual std::optional<std::string> Lookup(const std::string& key) = 0;
    virtual void Forget(const std::string& key) = 0;
    // True when secrets outlive the program (the desktop's store).
    virtual bool IsPersistent() const = 0;
};

// A store in memory, shared by everything in the process, gone when the program ends.
ISecretStore& SessionSecretStore();
