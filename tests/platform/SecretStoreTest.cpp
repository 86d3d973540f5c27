/*
 * Checks the desktop secret store through a secret service on the session bus: a password with
 * spaces and non-ASCII letters is stored, replaced, looked up by exact account and forgotten.
 * Without a session bus, OpenDesktopSecretStore gives null and PasswordStore gives a store kept
 * only for the run, whose entries SessionSecretStore also sees.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/DesktopSecretStore.h"

namespace {

// Run inside a private session bus with a key ring daemon (see CMakeLists.txt).
TEST(DesktopSecretStore, KeepsFindsAndForgetsAPassword) {
    const auto store = OpenDesktopSecretStore();
    ASSERT_NE(store, nullptr) << "no secret service on the test's session bus";
    EXPECT_TRUE(store->IsPersistent());
    const std::string account = "sftp://demo@127.0.0.1:2222";
    ASSERT_TRUE(store->Store(account, "pa ss#wörd"));
    EXPECT_EQ(store->Lookup(account), "pa ss#wörd");
    EXPECT_EQ(store->Lookup("sftp://other@127.0.0.1:2222"), std::nullopt);
    ASSERT_TRUE(store->Store(account, "changed"));
    EXPECT_EQ(store->Lookup(account), "changed");
    store->Forget(account);
    EXPECT_EQ(store->Lookup(account), std::nullopt);
}

TEST(DesktopSecretStore, WithoutASessionBusPasswordsLastForTheRunOnly) {
    // Removing the bus address and pointing the runtime folder nowhere leaves no bus to find.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
    EXPECT_EQ(OpenDesktopSecretStore(), nullptr);
    ISecretStore& store = PasswordStore();
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_TRUE(store.Store("ftp://a@h:21", "x"));
    EXPECT_EQ(SessionSecretStore().Lookup("ftp://a@h:21"), "x");
}

}  // namespace
