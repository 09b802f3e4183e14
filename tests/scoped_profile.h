// Installs a profile as the program's for a scope: the fallback comes back
// after it, also when an assertion ends the test early.
#pragma once

#include "platform/profile.h"

class ScopedAppProfile {
public:
    explicit ScopedAppProfile(Profile* profile) { SetAppProfile(profile); }
    ~ScopedAppProfile() { SetAppProfile(nullptr); }
    ScopedAppProfile(const ScopedAppProfile&) = delete;
    ScopedAppProfile& operator=(const ScopedAppProfile&) = delete;
};
