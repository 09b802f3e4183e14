// The command layer moved to the platform; this name stays for the shell.
#pragma once

#include "platform/shell_commands_qt.h"
