#pragma once

#include "services/session.h"

// The session's sign-in state, for a test to set up or look at: written here, it signals nothing.
SignInState& signInState();
