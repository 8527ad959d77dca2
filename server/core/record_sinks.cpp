#include "record_sinks.h"
