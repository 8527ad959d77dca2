#pragma once
#include "shell/default_instance.h"

class FormRetryAfterError;

// The retry window as a default instance: loaded by the first prompt, unloaded by an answer.
DefaultInstance<FormRetryAfterError>& RetryWindow();
