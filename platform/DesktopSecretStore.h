// The desktop's secret store (the Secret Service over the session bus, through libsecret).
#pragma once

#include <memory>

#include "platform/SecretStore.h"

// The desktop's store when a session bus runs and a secret service answers on it; otherwise
// nullptr, and the caller keeps secrets for the run only (SessionSecretStore).
std::unique_ptr<ISecretStore> OpenDesktopSecretStore();

// The desktop's store where there is one, else the session store.
ISecretStore& PasswordStore();
