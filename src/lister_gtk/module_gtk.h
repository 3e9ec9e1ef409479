#pragma once
#include "settings/config_file_posix.h"

// The module's configuration files, found at the first view (a test may set
// them before).
ConfigFiles& moduleConfigFiles();
