#include "link/monitor_log_file.h"
